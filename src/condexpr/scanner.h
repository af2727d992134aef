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
  explicit Scanner(std::string_view src) : src_(src) {}

  int32_t Scan();
  std::string_view TokenText() const { return src_.substr(tokStart_, tokEnd_ - tokStart_); }
  Position TokenPos() const { return tokPos_; }
  // Just after the last character read (by Scan or Next).
  Position Pos() const { return end_; }

  // The next raw character (kEOF at the end), without and with consuming it.
  int32_t Peek() const;
  int32_t Next();

 private:
  int32_t peekAt(size_t offset, size_t& width) const;
  void advance();  // consumes the character at the read position
  bool at(char c) const { return off_ < src_.size() && src_[off_] == c; }
  void skipDigits(bool hex);
  void scanNumber();
  void scanQuoted(char quote);

  std::string_view src_;
  size_t off_ = 0;  // read position
  Position pos_;    // of the character at off_
  size_t tokStart_ = 0, tokEnd_ = 0;
  Position tokPos_;
  Position end_;
  int32_t tok_ = kEOF;
};

}  // namespace condexpr
