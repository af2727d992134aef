#pragma once
// Values of the condition language: unsigned numbers of several widths, truth values, texts, "no value"
// and the built-in memory functions. A value is a small plain record; texts point into the compiled tree
// that owns them, so evaluating never allocates.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace condexpr {

// Error is not a kind of the language: a node gives it (with the message in its error argument) when the
// evaluation failed.
enum class Kind : uint8_t { Nil, Uint8, Uint16, Uint64, Uint, Bool, String, Func, Error };

// Sixteen bytes, trivially copyable: nodes hand values back in registers.
struct Value {
  uint64_t u = 0;  // the number, the truth value (0 or 1), the function's id, or the text's address
  Kind kind = Kind::Nil;

  static Value Nil() { return {}; }
  static Value U8(uint8_t v) { return {v, Kind::Uint8}; }
  static Value U16(uint16_t v) { return {v, Kind::Uint16}; }
  static Value U64(uint64_t v) { return {v, Kind::Uint64}; }
  static Value Number(uint64_t v) { return {v, Kind::Uint}; }
  static Value Boolean(bool v) { return {v ? 1u : 0u, Kind::Bool}; }
  // The text must outlive the value: texts live in the compiled tree's constants.
  static Value Text(const std::string* t) { return {reinterpret_cast<uintptr_t>(t), Kind::String}; }
  static Value Function(uint64_t id) { return {id, Kind::Func}; }
  static Value Failed() { return {0, Kind::Error}; }

  bool failed() const { return kind == Kind::Error; }
  std::string_view text() const { return *reinterpret_cast<const std::string*>(static_cast<uintptr_t>(u)); }
};

inline bool IsNumber(Kind k) {
  return k >= Kind::Uint8 && k <= Kind::Uint;
}

// The kind's name in messages: "uint8", "uint16", "uint64", "uint", "bool", "string", "<nil>", "func".
std::string_view KindName(Kind k);
// The value's default text form: numbers in decimal, "true"/"false", the text itself, "<nil>".
std::string ToText(const Value& v);

// Reads an unsigned integer literal. base 0: prefixed notation (decimal, 0x/0X, 0o/0O or a leading 0,
// 0b/0B, "_" between digits); base 16: plain hexadecimal digits. bits limits the value.
common::Result<uint64_t> ParseUint(std::string_view text, int base, int bits);

bool convertToUintSlow(const Value& v, uint64_t& out);
inline bool convertToUint(const Value& v, uint64_t& out) {
  if (IsNumber(v.kind)) {
    out = v.u;
    return true;
  }
  return convertToUintSlow(v, out);
}

bool convertToBool(const Value& v, bool& out);

}  // namespace condexpr
