#pragma once
// One error value for the whole back end: a plain text for the user.
// Every fallible function returns Result<T>; nothing throws across a layer.

#include <expected>
#include <string>
#include <utility>

namespace lumora {

template <class T>
using Result = std::expected<T, std::string>;

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string text) {
  return std::unexpected<std::string>(std::move(text));
}

}  // namespace lumora

// Evaluates a Result-returning expression; on error returns that error from the enclosing function.
#define LUMORA_CONCAT_INNER(a, b) a##b
#define LUMORA_CONCAT(a, b) LUMORA_CONCAT_INNER(a, b)
#define LUMORA_TRY_IMPL(tmp, decl, expr)                            \
  auto tmp = (expr);                                                \
  if (!tmp) return ::lumora::fail(std::move(tmp).error());          \
  decl = std::move(*tmp)
// LUMORA_TRY(auto value, expression);
#define LUMORA_TRY(decl, expr) LUMORA_TRY_IMPL(LUMORA_CONCAT(lumora_try_, __LINE__), decl, expr)
// LUMORA_CHECK(status_expression);
#define LUMORA_CHECK(expr)                                                    \
  do {                                                                        \
    if (auto lumora_check_ = (expr); !lumora_check_)                          \
      return ::lumora::fail(std::move(lumora_check_).error());                \
  } while (false)
