#pragma once
// Comparing and quoting texts. Quoting outside input (a path, a parameter, a value from a file) in error texts and log
// lines: at most a bounded part of it, so a hostile or careless input of megabytes is not echoed whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr size_t kQuoteLimit = 100;

// Whether two texts are the same but for the case of ASCII letters (file name extensions, JSON keys).
constexpr bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The text itself when it is short; otherwise its first `limit` bytes (never cutting a UTF-8 sequence)
// followed by "…".
std::string Excerpt(std::string_view text, size_t limit = kQuoteLimit);

}  // namespace common
