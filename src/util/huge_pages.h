#pragma once
// A fresh mapping is faulted in one small page at a time, which on some systems costs more
// than filling it; huge pages take a few hundred faults off each megabyte. Only advice: where
// the system has no huge pages, nothing changes.

#include <cstddef>
#include <string>

namespace lumora {

// Advises huge pages for the whole 2 MiB pages inside [data, data + size).
void prefer_huge_pages(void* data, std::size_t size);

// Gives `text` room for `capacity` characters, in huge pages when that is large.
void reserve_in_huge_pages(std::string& text, std::size_t capacity);

}  // namespace lumora
