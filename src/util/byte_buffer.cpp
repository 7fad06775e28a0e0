/*
 * Allocates without zeroing and advises huge pages; capacity zero allocates nothing.
 */
#include "util/byte_buffer.h"

#include "util/huge_pages.h"

namespace lumora {

ByteBuffer::ByteBuffer(std::size_t capacity) {
  if (capacity == 0) return;
  data_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  prefer_huge_pages(data_.get(), capacity);
}

}  // namespace lumora
