/*
 * Gives values their text form, reads unsigned integer literals, and converts values to numbers or
 * truth values. convertToBool settles truth values, nil and the spelled-out words itself and
 * passes the rest to convertToUint, which takes numbers directly and leaves texts to ParseUint by
 * way of convertToUintSlow. A conversion that fails returns false and leaves its output untouched.
 */
#include "condexpr/value.h"

#include <fmt/format.h>

#include "common/text.h"

namespace condexpr {

std::string_view KindName(Kind k) {
  switch (k) {
    case Kind::Nil: return "<nil>";
    case Kind::Uint8: return "uint8";
    case Kind::Uint16: return "uint16";
    case Kind::Uint64: return "uint64";
    case Kind::Uint: return "uint";
    case Kind::Bool: return "bool";
    case Kind::String: return "string";
    case Kind::Func: return "func";
    case Kind::Error: return "<error>";
  }
  return "<nil>";
}

std::string ToText(const Value& v) {
  switch (v.kind) {
    case Kind::Nil: return "<nil>";
    case Kind::Bool: return v.u ? "true" : "false";
    case Kind::String: return std::string(v.text());
    case Kind::Func: return "func";
    default: return fmt::format("{}", v.u);
  }
}

namespace {

// "_" may only stand between digits, or between a base prefix and a digit.
bool underscoreOK(std::string_view s) {
  char saw = '^';  // '^' start, '0' digit or prefix, '_' underscore, '!' other
  size_t i = 0;
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0') {
    char c = static_cast<char>(s[1] | 0x20);
    if (c == 'x' || c == 'b' || c == 'o') {
      hex = c == 'x';
      i = 2;
      // Counting the prefix as a digit lets "0x_1f" pass, while "0x1__f" fails at the second
      // underscore.
      saw = '0';
    }
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    bool digit = (c >= '0' && c <= '9') || (hex && ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'));
    if (digit) {
      saw = '0';
    } else if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
    } else {
      if (saw == '_') return false;
      saw = '!';
    }
  }
  return saw != '_';
}

}  // namespace

common::Result<uint64_t> ParseUint(std::string_view text, int base, int bits) {
  auto syntax = [&] { return common::fail(fmt::format("parsing \"{}\": invalid syntax", common::Excerpt(text))); };
  std::string_view s = text;
  if (s.empty()) return syntax();
  bool prefixed = base == 0;
  if (prefixed) {
    base = 10;
    if (s[0] == '0') {
      // A prefix counts only with something after it: "0x" alone takes the octal branch, where 'x'
      // is refused as a digit.
      char c = s.size() >= 3 ? static_cast<char>(s[1] | 0x20) : 0;
      if (c == 'x') {
        base = 16;
        s.remove_prefix(2);
      } else if (c == 'b') {
        base = 2;
        s.remove_prefix(2);
      } else if (c == 'o') {
        base = 8;
        s.remove_prefix(2);
      } else {
        base = 8;
        // "017" gives 15. A lone "0" leaves nothing to loop over and gives 0.
        s.remove_prefix(1);
      }
    }
  }
  // Shifting a 64-bit number by 64 is undefined, so that width is handled apart; 16 bits give
  // 65535.
  const uint64_t maxVal = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  uint64_t n = 0;
  bool underscores = false;
  for (char c : s) {
    unsigned d;
    if (c == '_' && prefixed) {
      underscores = true;
      continue;
    } else if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      d = static_cast<unsigned>((c | 0x20) - 'a' + 10);
    } else {
      return syntax();
    }
    if (d >= static_cast<unsigned>(base)) return syntax();
    // Tested before multiplying, so n cannot wrap. With 16 bits, "10000" in base 16 reaches n =
    // 4096 before its last digit; (65535 - 0) / 16 is 4095, so it is refused.
    if (n > (maxVal - d) / static_cast<unsigned>(base)) {
      return common::fail(fmt::format("parsing \"{}\": value out of range", common::Excerpt(text)));
    }
    n = n * static_cast<unsigned>(base) + d;
  }
  // Checks the whole text, because an underscore right after the prefix is allowed.
  if (underscores && !underscoreOK(text)) return syntax();
  return n;
}

bool convertToUintSlow(const Value& v, uint64_t& out) {
  if (v.kind != Kind::String) return false;
  // Texts are held to 32 bits although a value has 64: "4294967296" does not convert.
  auto r = ParseUint(v.text(), 0, 32);
  if (!r) return false;
  out = *r;
  return true;
}

bool convertToBool(const Value& v, bool& out) {
  switch (v.kind) {
    case Kind::Bool: out = v.u != 0; return true;
    case Kind::Nil: out = false; return true;
    case Kind::String: {
      if (v.text() == "false" || v.text() == "FALSE") {
        out = false;
        return true;
      }
      if (v.text() == "true" || v.text() == "TRUE") {
        out = true;
        return true;
      }
      break;
    }
    default: break;
  }
  // Other texts are tried as numbers: "0" is false, "0x10" is true, and "True" fails because it is
  // neither a listed spelling nor a number.
  uint64_t n;
  if (!convertToUint(v, n)) return false;
  out = n != 0;
  return true;
}

}  // namespace condexpr
