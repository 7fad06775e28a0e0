#include "verifier/script_syntax.h"

#include <JavaScriptCore/JavaScript.h>
#include <fmt/format.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace lumora::verifier {

namespace {

struct StringRelease {
  void operator()(OpaqueJSString* text) const { JSStringRelease(text); }
};
using JsString = std::unique_ptr<OpaqueJSString, StringRelease>;

// A context group (one engine instance) per thread: contexts of one group must not be used
// from two threads at once without the engine's lock, and a group of its own keeps
// concurrent verifications from waiting on each other.
class ThreadContext {
 public:
  ThreadContext() : group_(JSContextGroupCreate()), context_(JSGlobalContextCreateInGroup(group_, nullptr)) {}
  ~ThreadContext() {
    JSGlobalContextRelease(context_);
    JSContextGroupRelease(group_);
  }
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;
  JSContextRef get() const { return context_; }

 private:
  JSContextGroupRef group_;
  JSGlobalContextRef context_;
};

JSContextRef thread_context() {
  thread_local ThreadContext context;
  return context.get();
}

JsString script_string(std::string_view script) {
  // UTF-16 with its length, so that a NUL does not end the text; invalid UTF-8 becomes U+FFFD.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(script.data(), static_cast<std::int32_t>(script.size())));
  static_assert(sizeof(JSChar) == sizeof(char16_t));
  return JsString(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.getBuffer()),
                                               static_cast<std::size_t>(text.length())));
}

std::string utf8(const JsString& text) {
  if (!text) return {};
  std::string out(JSStringGetMaximumUTF8CStringSize(text.get()), '\0');
  const std::size_t written = JSStringGetUTF8CString(text.get(), out.data(), out.size());
  out.resize(written == 0 ? 0 : written - 1);
  return out;
}

std::string value_text(JSContextRef context, JSValueRef value) {
  return utf8(JsString(JSValueToStringCopy(context, value, nullptr)));
}

// "SyntaxError: Unexpected token ';' at line 2": the error's own text and where it stopped.
std::string describe_error(JSContextRef context, JSValueRef error) {
  std::string text = value_text(context, error);
  if (text.empty()) text = "SyntaxError";
  const JSObjectRef object = JSValueToObject(context, error, nullptr);
  if (object == nullptr) return text;
  const JsString line_name(JSStringCreateWithUTF8CString("line"));
  const JSValueRef line = JSObjectGetProperty(context, object, line_name.get(), nullptr);
  if (line != nullptr && JSValueIsNumber(context, line)) {
    const double number = JSValueToNumber(context, line, nullptr);
    if (std::isfinite(number) && number >= 1) text += fmt::format(" at line {}", static_cast<std::uint64_t>(number));
  }
  return text;
}

}  // namespace

std::optional<std::string> check_script_syntax(std::string_view script) {
  const JSContextRef context = thread_context();
  const JsString source = script_string(script);
  JSValueRef error = nullptr;
  if (JSCheckScriptSyntax(context, source.get(), nullptr, 1, &error)) return std::nullopt;
  if (error == nullptr) return std::string("SyntaxError");
  return describe_error(context, error);
}

}  // namespace lumora::verifier
