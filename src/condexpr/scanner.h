#pragma once
// The tokenizer of the condition language. It works on code points of UTF-8 text and keeps line and
// column (counting from 1, columns in characters) for error messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace condexpr {

// Token codes: the classes below, or the code point of a single-character token.
enum Token : int32_t {
  kEOF = -1,
  kIdent = -2,
  kInt = -3,
  kFloat = -4,
  kChar = -5,
  kString = -6,
  kRawString = -7,
  kComment = -8,
};

// "EOF", "Ident", ... for a class; the character in double quotes, escaped, for any other token.
std::string TokenString(int32_t tok);

struct Position {
  int line = 1;
  int column = 1;
};

class Scanner {
 public:
  explicit Scanner(std::string_view theSrc) : src(theSrc) {}

  int32_t Scan();
  std::string_view TokenText() const { return src.substr(tokStart, tokEnd - tokStart); }
  Position TokenPos() const { return tokPos; }
  // Just after the last character read (by Scan or Next).
  Position Pos() const { return end; }

  // The next raw character (kEOF at the end), without and with consuming it.
  int32_t Peek() const;
  int32_t Next();

 private:
  int32_t peekAt(size_t offset, size_t& width) const;
  void advance();  // consumes the character at the read position
  bool at(char c) const { return off < src.size() && src[off] == c; }
  void skipDigits(bool hex);
  void scanNumber();
  void scanQuoted(char quote);

  std::string_view src;
  size_t off = 0;  // read position
  Position pos;    // of the character at off
  size_t tokStart = 0, tokEnd = 0;
  Position tokPos;
  Position end;
  int32_t tok = kEOF;
};

}  // namespace condexpr
