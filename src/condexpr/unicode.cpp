/*
 * Turns UTF-8 bytes into code points and back, and answers questions of class and case about them.
 * ASCII is settled by plain comparisons, so those answers do not depend on a locale; most others
 * come from one shared locale object. The routines that walk a text move by the width Decode
 * reports, which is at least 1, so malformed input cannot stall them.
 */
#include "condexpr/unicode.h"

#include <locale.h>
#include <wctype.h>

namespace condexpr::unicode {

namespace {
// The classes come from the C library's UTF-8 locale; without one, only ASCII is classified.
locale_t utf8Locale() {
  // Built once, on the first call, and kept for the life of the process. It can be null, so
  // callers test it before using the *_l functions.
  static const locale_t kLocale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(0));
    return l;
  }();
  return kLocale;
}
}  // namespace

// pos must be below s.size(), since the first byte is read without a check.
int32_t Decode(std::string_view s, size_t pos, size_t& width) {
  const auto b0 = static_cast<uint8_t>(s[pos]);
  width = 1;
  if (b0 < 0x80) return b0;
  size_t n;
  int32_t r;
  int32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, r = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, r = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, r = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacement;
  }
  if (pos + n > s.size()) return kReplacement;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<uint8_t>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    r = r << 6 | (b & 0x3F);
  }
  // min refuses overlong forms: C0 80 yields 0, below 0x80. width is still 1 here, so decoding
  // resumes at the very next byte.
  if (r < min || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) return kReplacement;
  width = n;
  return r;
}

void Append(std::string& out, int32_t r) {
  // Substituting before encoding keeps surrogates, negative and too large values out of the text.
  if (r < 0 || r > 0x10FFFF || (r >= 0xD800 && r <= 0xDFFF)) r = kReplacement;
  const auto u = static_cast<uint32_t>(r);
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | u >> 6));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | u >> 12));
    out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | u >> 18));
    out.push_back(static_cast<char>(0x80 | (u >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

bool IsLetter(int32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z');
  locale_t l = utf8Locale();
  return l != static_cast<locale_t>(0) && iswalpha_l(static_cast<wint_t>(r), l);
}

bool IsSpace(int32_t r) {
  if (r < 0x80) return r == ' ' || (r >= '\t' && r <= '\r');
  // Answered before the locale is asked, so both count even without one.
  if (r == 0x85 || r == 0xA0) return true;
  locale_t l = utf8Locale();
  return l != static_cast<locale_t>(0) && iswspace_l(static_cast<wint_t>(r), l);
}

bool IsPrint(int32_t r) {
  if (r < 0x80) return r >= 0x20 && r < 0x7F;
  if (r == kReplacement) return true;
  locale_t l = utf8Locale();
  return l != static_cast<locale_t>(0) && iswprint_l(static_cast<wint_t>(r), l);
}

int32_t ToUpper(int32_t r) {
  if (r < 0x80) return (r >= 'a' && r <= 'z') ? r - 32 : r;
  locale_t l = utf8Locale();
  if (l == static_cast<locale_t>(0)) return r;
  return static_cast<int32_t>(towupper_l(static_cast<wint_t>(r), l));
}

std::string ToUpper(std::string_view s) {
  std::string out;
  // Only a first guess: an invalid byte grows to the three bytes of U+FFFD.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t w;
    int32_t r = Decode(s, i, w);
    Append(out, ToUpper(r));
    i += w;
  }
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    size_t w;
    if (!IsSpace(Decode(s, b, w))) break;
    b += w;
  }
  size_t e = s.size();
  while (e > b) {
    // Step back to the start of the last code point.
    size_t start = e - 1;
    while (start > b && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80 && e - start < 4) --start;
    size_t w;
    int32_t r = Decode(s, start, w);
    if (start + w != e) {  // a stray continuation byte: not white space
      break;
    }
    if (!IsSpace(r)) break;
    e = start;
  }
  // A view into s, so s must outlive it. For nothing but white space b reaches the end, the second
  // loop does not run and the view is empty.
  return s.substr(b, e - b);
}

}  // namespace condexpr::unicode
