#pragma once
// An owned run of bytes, allocated once for an upper bound of what will be written and
// never moved or regrown. Pages of the bound that are never written cost no memory, and a
// block of the same bound is found again by the allocator for the next call. Move-only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lumora {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Room for `capacity` bytes, none of them written yet; throws std::bad_alloc.
  explicit ByteBuffer(std::size_t capacity);

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  const std::uint8_t* begin() const { return data_.get(); }
  const std::uint8_t* end() const { return data_.get() + size_; }
  std::span<const std::uint8_t> span() const { return {data_.get(), size_}; }

  // REQUIRES: the first `size` bytes are written and size <= the capacity.
  void set_size(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

}  // namespace lumora
