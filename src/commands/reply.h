#pragma once
// What a command answers: JSON text (written by the command, byte for byte as it is to
// reach the front end), or raw bytes (only compile_payload).

#include <cstdint>
#include <string>
#include <vector>

namespace lumora {

struct Reply {
  enum class Kind { json_text, raw_bytes };
  Kind kind = Kind::json_text;
  std::string body;  // JSON text, or the raw bytes

  static Reply from_json_text(std::string text) { return {Kind::json_text, std::move(text)}; }
  static Reply null() { return {Kind::json_text, "null"}; }
  static Reply from_bytes(std::string bytes) { return {Kind::raw_bytes, std::move(bytes)}; }
};

// The single answer of a call: success (Reply) or an error text.
struct Answer {
  bool ok = true;
  Reply reply;        // when ok
  std::string error;  // when not ok
};

}  // namespace lumora
