/*
 * Advises 2 MiB pages for large allocations and grows strings into them.
 */
#include "util/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace lumora {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void prefer_huge_pages(void* data, std::size_t size) {
  if (size < 2 * kHugePage) return;
  // Rounds the start up and the end down to 2 MiB: data at 3 MiB with size 4 MiB advises 4 MiB to
  // 6 MiB.
  const auto first = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void reserve_in_huge_pages(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  if (capacity < 2 * kHugePage) return text.reserve(capacity);
  // The fresh block is advised before the old text is copied in.
  std::string grown;
  grown.reserve(capacity);
  prefer_huge_pages(grown.data(), grown.capacity());
  grown += text;
  text.swap(grown);
}

}  // namespace lumora
