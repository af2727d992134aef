#pragma once
// Hexadecimal digits: reading one, and writing bytes as upper-case digits.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace common {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of each character as a hexadecimal digit, -1 for the others: one look-up per character where
// texts of 131,072 digits are read.
inline constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                  : int8_t{-1};
  }
  return t;
}();

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
constexpr int HexDigit(char c) {
  return kHexValues[static_cast<uint8_t>(c)];
}

// Two upper-case hexadecimal digits for each byte, run together.
inline std::string HexText(std::span<const uint8_t> bytes) {
  std::string text(2 * bytes.size(), '0');
  char* out = text.data();
  const char* digits = kHexDigits;  // through a pointer: a nibble needs no bounds check
  for (uint8_t b : bytes) {
    *out++ = digits[b >> 4];
    *out++ = digits[b & 0x0F];
  }
  return text;
}

}  // namespace common
