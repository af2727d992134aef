/*
 * Feeds short texts to the condexpr scanner and compares what comes out, first the class and text
 * of each token, then the line and column it reports.
 */
#include "condexpr/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens(const std::string& src) {
  condexpr::Scanner s(src);
  std::vector<std::string> out;
  for (int32_t t = s.Scan(); t != condexpr::kEOF; t = s.Scan()) {
    out.push_back(condexpr::TokenString(t) + " " + std::string(s.TokenText()));
  }
  return out;
}

TEST(Scanner, TokenClasses) {
  using V = std::vector<std::string>;
  EXPECT_EQ(tokens("_a1 0x1F 0b_1 017 1e5 0x1p4 .5 3."),
            (V{"Ident _a1", "Int 0x1F", "Int 0b_1", "Int 017", "Float 1e5", "Float 0x1p4", "Float .5", "Float 3."}));
  EXPECT_EQ(tokens("'a' \"b\\\"c\" `r\nx`"), (V{"Char 'a'", "String \"b\\\"c\"", "RawString `r\nx`"}));
  // An unterminated literal runs to the end of its line.
  EXPECT_EQ(tokens("\"ab\ncd"), (V{"String \"ab", "Ident cd"}));
  // Both comment forms give no token; a lone slash is named by its own quoted character.
  EXPECT_EQ(tokens("a/*x*/b//y\n/"), (V{"Ident a", "Ident b", "\"/\" /"}));
  // G is no hex digit, so it ends the number and starts an identifier.
  EXPECT_EQ(tokens("0x1G 08"), (V{"Int 0x1", "Ident G", "Int 08"}));
}

TEST(Scanner, PositionsCountCharacters) {
  condexpr::Scanner s("жж\n  AB");
  EXPECT_EQ(s.Scan(), condexpr::kIdent);
  EXPECT_EQ(s.Scan(), condexpr::kIdent);
  EXPECT_EQ(s.TokenPos().line, 2);
  EXPECT_EQ(s.TokenPos().column, 3);
  EXPECT_EQ(s.Pos().column, 5);
  EXPECT_EQ(condexpr::TokenString('\n'), "\"\\n\"");
  EXPECT_EQ(condexpr::TokenString(1), "\"\\x01\"");
}

}  // namespace
