#pragma once
// One error value for the whole back end: a plain text for the user.
// Every fallible function returns Result<T>; nothing throws across a layer.

#include <concepts>
#include <expected>
#include <string>
#include <utility>

namespace lumora {

// A class rather than an alias of std::expected so that it can carry [[nodiscard]]: a
// dropped Result is a failure nobody reports.
template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
 public:
  using std::expected<T, std::string>::expected;
  using std::expected<T, std::string>::operator=;

  // Compares as the std::expected does, with another Result or with a value. Declared here
  // so that a comparison with a Result has one best match, not std::expected's
  // (reached through a conversion to the base) as well.
  template <class Other>
  friend bool operator==(const Result& a, const Other& b) {
    const std::expected<T, std::string>& base = a;
    if constexpr (std::same_as<Other, Result>) {
      return base == static_cast<const std::expected<T, std::string>&>(b);
    } else {
      return base == b;
    }
  }
};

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
