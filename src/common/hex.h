#pragma once
// Hexadecimal digits: reading one and the upper-case set for writing.

namespace common {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace common
