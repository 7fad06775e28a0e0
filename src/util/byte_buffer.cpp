#include "util/byte_buffer.h"

#include <sys/mman.h>

namespace lumora {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A fresh mapping is faulted in one small page at a time, which costs more than decoding
// into it; huge pages take a few hundred faults off each megabyte. Only advice: where the
// system has no huge pages, nothing changes.
void prefer_huge_pages(std::uint8_t* data, std::size_t size) {
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

ByteBuffer::ByteBuffer(std::size_t capacity) {
  if (capacity == 0) return;
  data_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
  if (capacity >= 2 * kHugePage) prefer_huge_pages(data_.get(), capacity);
}

}  // namespace lumora
