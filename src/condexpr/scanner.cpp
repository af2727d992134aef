/*
 * Splits the text of a condition into tokens. Scan skips blanks and comments, marks where the
 * token starts, picks a reader by its first character and marks the end. All movement goes through
 * advance, which keeps the byte offset and the line and column in step. Malformed numbers and
 * unclosed literals still come out as tokens, for later steps to reject. Peek and Next give raw
 * characters to a caller that extends a token itself.
 */
#include "condexpr/scanner.h"

#include <fmt/format.h>

#include "condexpr/unicode.h"

namespace condexpr {

// Token classes give a bare name, characters a quoted and escaped one, so that an error message
// stays readable: code 1 gives "\x01".
std::string TokenString(int32_t tok) {
  switch (tok) {
    case kEOF: return "EOF";
    case kIdent: return "Ident";
    case kInt: return "Int";
    case kFloat: return "Float";
    case kChar: return "Char";
    case kString: return "String";
    case kRawString: return "RawString";
    case kComment: return "Comment";
    default: break;
  }
  std::string out = "\"";
  switch (tok) {
    case '\a': out += "\\a"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\v': out += "\\v"; break;
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    default:
      if (unicode::IsPrint(tok)) {
        unicode::Append(out, tok);
      } else if (tok < 0x80) {
        out += fmt::format("\\x{:02x}", tok);
      } else if (tok < 0x10000) {
        out += fmt::format("\\u{:04x}", tok);
      } else {
        out += fmt::format("\\U{:08x}", tok);
      }
  }
  out += '"';
  return out;
}

namespace {
bool isDecimal(int32_t c) {
  return c >= '0' && c <= '9';
}
// Setting bit 0x20 turns capital letters into small ones, so one range test covers both: 'F'
// (0x46) becomes 'f' (0x66).
bool isHex(int32_t c) {
  return isDecimal(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
bool isIdentStart(int32_t c) {
  return c == '_' || unicode::IsLetter(c);
}
bool isIdentRest(int32_t c) {
  return isIdentStart(c) || isDecimal(c);
}
}  // namespace

// The width is in bytes, as one character may take several; it is 0 at the end of the text.
int32_t Scanner::peekAt(size_t offset, size_t& width) const {
  if (offset >= src.size()) {
    width = 0;
    return kEOF;
  }
  return unicode::Decode(src, offset, width);
}

int32_t Scanner::Peek() const {
  size_t w;
  return peekAt(off, w);
}

// Does nothing at the end of the text, so callers may step without checking. The column counts
// characters, not bytes.
void Scanner::advance() {
  size_t w;
  int32_t c = peekAt(off, w);
  if (c == kEOF) return;
  off += w;
  if (c == '\n') {
    ++pos.line;
    pos.column = 1;
  } else {
    ++pos.column;
  }
}

// Moves the end position but not the marks of the last token.
int32_t Scanner::Next() {
  int32_t c = Peek();
  advance();
  end = pos;
  return c;
}

void Scanner::skipDigits(bool hex) {
  for (;;) {
    int32_t c = Peek();
    // Underscores are taken wherever they stand, even doubled.
    if (c == '_' || (hex ? isHex(c) : isDecimal(c))) {
      advance();
    } else {
      return;
    }
  }
}

// Integers and floating-point numbers. A malformed one is still a number token; reading its value fails
// later with a message that names the text.
void Scanner::scanNumber() {
  tok = kInt;
  int base = 10;
  bool implicitOctal = false;
  if (Peek() == '0') {
    advance();
    int32_t c = Peek() | 0x20;
    if (c == 'x') {
      advance();
      base = 16;
    } else if (c == 'b') {
      advance();
      base = 2;
    } else if (c == 'o') {
      advance();
      base = 8;
    } else {
      // A leading 0 with no base letter covers 0, 017 and 0.5 alike; the base stays 10 here, so 8
      // and 9 are taken too.
      implicitOctal = true;
    }
  }
  skipDigits(base == 16);
  // Numbers with a 0b or 0o prefix have no fraction or exponent: 0b1.5 ends before the point.
  const bool decimalLike = base == 10 || implicitOctal;
  if ((decimalLike || base == 16) && Peek() == '.') {
    tok = kFloat;
    advance();
    skipDigits(base == 16);
  }
  int32_t e = Peek() | 0x20;
  // Hexadecimal uses p because e is one of its digits: 0x1e3 is an integer, 1e3 a floating-point
  // number.
  if ((decimalLike && e == 'e') || (base == 16 && e == 'p')) {
    tok = kFloat;
    advance();
    if (Peek() == '+' || Peek() == '-') advance();
    skipDigits(false);
  }
}

// A quoted literal ends at its closing quote; unterminated, it runs to the end of the line (a raw string
// may span lines and runs to the end of the text). Reading its contents is left to unquoting.
void Scanner::scanQuoted(char quote) {
  advance();  // the opening quote
  for (;;) {
    int32_t c = Peek();
    if (c == kEOF) return;
    if (c == quote) {
      advance();
      return;
    }
    if (quote != '`') {
      if (c == '\n') return;
      // The character after a backslash is stepped over unseen, so an escaped quote does not close
      // the literal. A line end there still does.
      if (c == '\\') {
        advance();
        int32_t n = Peek();
        if (n == kEOF || n == '\n') return;
      }
    }
    advance();
  }
}

int32_t Scanner::Scan() {
  // White space and comments.
  for (;;) {
    int32_t c = Peek();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      advance();
    } else if (c == '/' && off + 1 < src.size() && src[off + 1] == '/') {
      while (Peek() != kEOF && Peek() != '\n') advance();
    } else if (c == '/' && off + 1 < src.size() && src[off + 1] == '*') {
      advance();
      advance();
      while (Peek() != kEOF && !(at('*') && off + 1 < src.size() && src[off + 1] == '/')) advance();
      // Passes the closing pair, or stays put when the comment ran to the end of the text.
      advance();
      advance();
    } else {
      break;
    }
  }
  tokStart = off;
  tokPos = pos;
  int32_t c = Peek();
  if (c == kEOF) {
    tok = kEOF;
  } else if (isIdentStart(c)) {
    tok = kIdent;
    while (isIdentRest(Peek())) advance();
  } else if (isDecimal(c) || (c == '.' && off + 1 < src.size() && isDecimal(src[off + 1]))) {
    // Also reached for a number that starts with its point, such as .5.
    scanNumber();
  } else if (c == '"') {
    tok = kString;
    scanQuoted('"');
  } else if (c == '\'') {
    tok = kChar;
    scanQuoted('\'');
  } else if (c == '`') {
    tok = kRawString;
    scanQuoted('`');
  } else {
    // Any other character is its own token; Parser::parseOperator joins operators of several
    // characters.
    tok = c;
    advance();
  }
  tokEnd = off;
  end = pos;
  return tok;
}

}  // namespace condexpr
