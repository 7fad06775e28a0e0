#pragma once
// The JavaScript syntax check of author scripts, by JavaScriptCore's parser.
//
// The text is parsed as a classic script (not a module), so modern syntax up to the
// engine's level (classes with private fields, optional chaining, async/await, BigInt, a
// leading hashbang line) passes and import/export declarations are refused. Nothing runs.
//
// Thread-safe: each calling thread parses in a JavaScript context of its own, made on its
// first call and kept until the thread ends.

#include <optional>
#include <string>
#include <string_view>

namespace lumora::verifier {

// None when `script` parses; else the parser's error as "SyntaxError: {message} at line {n}".
// Invalid UTF-8 is read as U+FFFD; NUL characters are part of the text.
std::optional<std::string> check_script_syntax(std::string_view script);

}  // namespace lumora::verifier
