/*
 * Turns command text into numbers and cuts command lines into words, fields and file names. The
 * number syntaxes all end in one unsigned digit loop; the signed forms strip the sign first and
 * check the signed limits afterwards. Failures come back as values that tell malformed text from a
 * number too large, and some callers act on that difference. The splitting and trimming functions
 * return views into the caller's text, so that text must outlive the results.
 */
#include "remote/numbers.h"

#include <fmt/format.h>

#include <limits>

#include "common/text.h"

namespace remote {

namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  // Above every base in use, so the caller's single test against the base also rejects signs,
  // blanks and punctuation.
  return 99;
}

std::unexpected<NumError> syntaxError(std::string_view s) {
  return std::unexpected(NumError{false, fmt::format("parsing \"{}\": invalid syntax", common::Excerpt(s))});
}

NumError rangeError(std::string_view s) {
  return NumError{true, fmt::format("parsing \"{}\": value out of range", common::Excerpt(s))};
}

// Underscores may stand only between digits, or between a base prefix and a digit.
bool underscoreOK(std::string_view s) {
  // The kind of the last character: '^' for none yet, '0' for a digit or base prefix, '_' for an
  // underscore, '!' for anything else. So "0x_1F" passes, while "_1", "1__0" and "1_" fail.
  char saw = '^';
  size_t i = 0;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (lower(s[1]) == 'b' || lower(s[1]) == 'o' || lower(s[1]) == 'x')) {
    i = 2;
    saw = '0';
    hex = lower(s[1]) == 'x';
  }
  for (; i < s.size(); ++i) {
    char c = s[i];
    if ((c >= '0' && c <= '9') || (hex && lower(c) >= 'a' && lower(c) <= 'f')) {
      saw = '0';
      continue;
    }
    if (c == '_') {
      if (saw != '0') return false;
      saw = '_';
      continue;
    }
    if (saw == '_') return false;
    saw = '!';
  }
  return saw != '_';
}

// base 0 chooses by prefix and allows underscores; the error texts name the whole original field.
NumResult<uint64_t> parseUint(std::string_view s, int base, int bits, std::string_view original) {
  if (s.empty()) return syntaxError(original);
  const bool base0 = base == 0;
  // Keeps the prefix, which the underscore check needs in order to accept "0x_1F".
  std::string_view s0 = s;
  if (base0) {
    base = 10;
    if (s[0] == '0') {
      if (s.size() >= 3 && lower(s[1]) == 'b') {
        base = 2;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && lower(s[1]) == 'o') {
        base = 8;
        s.remove_prefix(2);
      } else if (s.size() >= 3 && lower(s[1]) == 'x') {
        base = 16;
        s.remove_prefix(2);
      } else {
        // A lone "0" leaves no digits and gives 0; "010" gives 8. A bare "0x" also lands here and
        // fails on the x, which is no octal digit.
        base = 8;
        s.remove_prefix(1);
      }
    }
  }
  const uint64_t maxVal = bits >= 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
  uint64_t n = 0;
  bool overflow = false;
  bool underscores = false;
  for (char c : s) {
    if (c == '_' && base0) {
      underscores = true;
      continue;
    }
    int d = digitValue(c);
    if (d >= base) return syntaxError(original);
    // Scanning goes on after an overflow so that a later bad character is still reported as a
    // syntax error rather than a range error.
    if (overflow) continue;
    // Tests n * base + d > maxVal without computing a product that could itself overflow. For 8
    // bits in decimal, n = 25 with d = 5 passes (250 / 10 = 25) and gives 255; d = 6 fails (249 /
    // 10 = 24).
    if (n > (maxVal - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      overflow = true;
      continue;
    }
    n = n * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (underscores && !underscoreOK(s0)) return syntaxError(original);
  if (overflow) return std::unexpected(rangeError(original));
  return n;
}

NumResult<int64_t> parseInt(std::string_view s, int base, int bits) {
  if (s.empty()) return syntaxError(s);
  std::string_view digits = s;
  bool neg = false;
  if (digits[0] == '+' || digits[0] == '-') {
    neg = digits[0] == '-';
    digits.remove_prefix(1);
  }
  auto u = parseUint(digits, base, 64, s);
  if (!u) {
    if (!u.error().range) return std::unexpected(u.error());
    return std::unexpected(rangeError(s));
  }
  // The negative side reaches one further: at 16 bits the cutoff is 32768, so "-32768" is accepted
  // and "32768" is not.
  const uint64_t cutoff = uint64_t{1} << (bits - 1);
  if (!neg && *u >= cutoff) return std::unexpected(rangeError(s));
  if (neg && *u > cutoff) return std::unexpected(rangeError(s));
  // Negated while unsigned, since the lowest value has no positive counterpart in the signed type.
  if (neg) return static_cast<int64_t>(0 - *u);
  return static_cast<int64_t>(*u);
}

}  // namespace

NumResult<int64_t> ParseDecimal(std::string_view s) {
  return parseInt(s, 10, 64);
}

NumResult<uint64_t> ParsePrefixed(std::string_view s, int bits) {
  return parseUint(s, 0, bits, s);
}

NumResult<int64_t> ParsePrefixedSigned(std::string_view s, int bits) {
  return parseInt(s, 0, bits);
}

NumResult<uint64_t> ParseUnsignedDecimal(std::string_view s, int bits) {
  return parseUint(s, 10, bits, s);
}

NumResult<uint64_t> ParseDecimalOrAddress(std::string_view s, int bits) {
  if (auto d = ParseDecimal(s)) {
    // The width test guards the shift, which is undefined at 64. At 8 bits, 255 >> 8 is 0 and
    // passes; 256 >> 8 is 1 and is refused.
    if (*d < 0 || (bits < 64 && static_cast<uint64_t>(*d) >> bits)) return std::unexpected(NumError{true, "range"});
    return static_cast<uint64_t>(*d);
  }
  return ParseAddress(s, bits);
}

NumResult<uint64_t> ParseAddress(std::string_view s, int bits) {
  std::string up(Trim(s));
  for (char& c : up) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  std::string_view t = Trim(up);
  // "c000h" becomes C000 in base 16, 49152. A prefix together with the H, as in "0x10H", fails
  // because X is not a hex digit.
  if (!t.empty() && t.back() == 'H') {
    t.remove_suffix(1);
    return parseUint(t, 16, bits, t);
  }
  return parseUint(t, 0, bits, t);
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kSpace);
  return s.substr(b, e - b + 1);
}

bool IsBlank(std::string_view s) {
  return Trim(s).empty();
}

CommandLine SplitCommand(std::string_view trimmed) {
  size_t blank = trimmed.find(' ');
  if (blank == std::string_view::npos || blank < 2) return {trimmed, {}};
  return {trimmed.substr(0, blank), Trim(trimmed.substr(blank + 1))};
}

std::vector<std::string_view> SplitFields(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::optional<LeadingPath> QuotedLeadingPath(std::string_view params) {
  if (!params.starts_with('"')) return std::nullopt;
  // A quote followed by anything but a blank or the end belongs to the name: "a"b" x gives the
  // path a"b and the rest x.
  for (size_t close = params.find('"', 1); close != std::string_view::npos; close = params.find('"', close + 1)) {
    if (close + 1 == params.size()) return LeadingPath{params.substr(1, close - 1), {}};
    if (params[close + 1] == ' ') return LeadingPath{params.substr(1, close - 1), params.substr(close + 2)};
  }
  return std::nullopt;
}

std::string_view WholePath(std::string_view params) {
  params = Trim(params);
  // A quoted name with more text after it does not count as one name, so the text is returned with
  // its quotes.
  if (auto q = QuotedLeadingPath(params); q && q->rest.empty() && params.ends_with('"')) return q->path;
  return params;
}

}  // namespace remote
