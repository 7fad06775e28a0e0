/*
 * Validates and repairs UTF-8 one sequence at a time. lead_info gives a lead byte's sequence
 * length and the allowed range of its second byte, valid_prefix measures how much of one sequence
 * is well formed, and the public functions walk the text sequence by sequence on top of it.
 */
#include "util/utf8.h"


namespace lumora {

namespace {

struct LeadInfo {
  std::size_t length;  // 0: not a lead byte
  unsigned char low, high;  // allowed range of the second byte
};

LeadInfo lead_info(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Bytes of the valid prefix of the sequence that starts at text[0] (at least 1).
std::size_t valid_prefix(std::string_view text, std::size_t& full_length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const LeadInfo info = lead_info(byte(0));
  full_length = info.length;
  // A non-lead byte (length 0) and ASCII (length 1) both consume one byte; callers tell them apart
  // through full_length.
  if (info.length <= 1) return 1;
  if (text.size() < 2 || byte(1) < info.low || byte(1) > info.high) return 1;
  std::size_t n = 2;
  while (n < info.length && n < text.size() && byte(n) >= 0x80 && byte(n) <= 0xBF) ++n;
  return n;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t full = 0;
  const std::size_t n = valid_prefix(text, full);
  return full != 0 && n == full ? n : 0;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = utf8_sequence_length(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    std::size_t full = 0;
    const std::size_t n = valid_prefix(text, full);
    // Only a complete sequence is copied. Otherwise the n invalid bytes, always at least one,
    // share a single replacement, so the loop always advances.
    if (full != 0 && n == full) {
      out.append(text.substr(0, n));
    } else {
      out += "\xEF\xBF\xBD";  // one replacement per maximal invalid subpart
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace lumora
