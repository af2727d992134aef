#pragma once
// Quoting outside input (a path, a parameter, a value from a file) in error texts and log lines: at most
// a bounded part of it, so a hostile or careless input of megabytes is not echoed whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

inline constexpr size_t kQuoteLimit = 100;

// The text itself when it is short; otherwise its first `limit` bytes (never cutting a UTF-8 sequence)
// followed by "…".
std::string Excerpt(std::string_view text, size_t limit = kQuoteLimit);

}  // namespace common
