#pragma once
// The few Unicode services the condition language needs: decoding UTF-8 and character classes.

#include <cstdint>
#include <string>
#include <string_view>

namespace condexpr::unicode {

constexpr int32_t kReplacement = 0xFFFD;

// Decodes the code point at s[pos]; an invalid byte reads as U+FFFD of width 1.
int32_t Decode(std::string_view s, size_t pos, size_t& width);
void Append(std::string& out, int32_t rune);

bool IsLetter(int32_t r);
bool IsSpace(int32_t r);
bool IsPrint(int32_t r);
int32_t ToUpper(int32_t r);

// Upper-cases UTF-8 text; invalid bytes become U+FFFD.
std::string ToUpper(std::string_view s);
// Removes leading and trailing white space.
std::string_view TrimSpace(std::string_view s);

}  // namespace condexpr::unicode
