/*
 * Checks how command text becomes numbers and how a command line is taken apart. The number tests
 * walk tables of texts, comparing first whether a text converts, then either the value or the kind
 * of error. A failure is one of two kinds, malformed text or a number too large for its type, and
 * the range flag tells them apart. The framing test covers the step before that, splitting a line
 * into word, parameters and fields.
 */
#include "remote/numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace remote;

struct NumCase {
  const char* text;
  std::optional<int64_t> value;  // nullopt: does not convert
  // Looked at only when the conversion fails: true for well-formed digits whose value does not
  // fit, false for bad syntax.
  bool range = false;
};

TEST(Numbers, Decimal) {
  const NumCase cases[] = {
      {"0", 0},
      {"+12", 12},
      {"-12", -12},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt, true},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"0x10", std::nullopt},
      {"1_000", std::nullopt},
      {" 1", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = ParseDecimal(c.text);
    EXPECT_EQ(r.has_value(), c.value.has_value()) << c.text;
    if (r && c.value) {
      EXPECT_EQ(*r, *c.value) << c.text;
    }
    if (!r) {
      EXPECT_EQ(r.error().range, c.range) << c.text;
    }
  }
}

TEST(Numbers, PrefixedAndAddress) {
  struct Case {
    const char* text;
    // Chooses the parser: true for ParseAddress, false for ParsePrefixed with 16 bits. C000H
    // appears under both, since only the address form takes the H suffix.
    bool address;
    std::optional<int64_t> value;
    bool range = false;
  };
  // A leading zero means octal, so 017 is 1 * 8 + 7 = 15 and 08 is bad syntax. An underscore may
  // stand between digits or right after a prefix, but not doubled, first, last or in the H form.
  const Case cases[] = {
      {"256", false, 256},
      {"0x100", false, 256},
      {"0X1_00", false, 256},
      {"0x_10", false, 16},
      {"0o17", false, 15},
      {"017", false, 15},
      {"0b101", false, 5},
      {"0", false, 0},
      {"1__0", false, std::nullopt},
      {"_1", false, std::nullopt},
      {"1_", false, std::nullopt},
      {"0x", false, std::nullopt},
      {"08", false, std::nullopt},
      {"-1", false, std::nullopt},
      {"C000H", false, std::nullopt},
      {"65536", false, std::nullopt, true},
      {"0xFFFF", false, 0xFFFF},
      {"C000H", true, 0xC000},
      {"c000h", true, 0xC000},
      {" 8000h ", true, 0x8000},
      {"100", true, 100},
      {"0x10", true, 16},
      {"H", true, std::nullopt},
      {"10000H", true, std::nullopt, true},
      {"1_0H", true, std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = c.address ? ParseAddress(c.text) : ParsePrefixed(c.text, 16);
    EXPECT_EQ(r.has_value(), c.value.has_value()) << c.text;
    if (r && c.value) {
      EXPECT_EQ(static_cast<int64_t>(*r), *c.value) << c.text;
    }
    if (!r) {
      EXPECT_EQ(r.error().range, c.range) << c.text;
    }
  }
  EXPECT_EQ(ParsePrefixedSigned("-0x10", 32).value_or(0), -16);
  // 80000000h is 2^31, one more than a signed 32-bit number holds.
  EXPECT_FALSE(ParsePrefixedSigned("0x80000000", 32));
  EXPECT_EQ(ParseDecimal("x").error().message(), "parsing \"x\": invalid syntax");
}

TEST(Framing, SplitCommand) {
  struct Case {
    const char* line;
    const char* word;
    const char* params;
  };
  // A one-letter word is not split from what follows, so "x 12" stays whole while "ab 12" divides.
  // Blanks around the parameters are dropped.
  const Case cases[] = {
      {"about", "about", ""},
      {"get-version   ", "get-version", ""},
      {"read-memory  0 4 ", "read-memory", "0 4"},
      {"x 12", "x 12", ""},
      {"ab 12", "ab", "12"},
      {"set-breakpoint 1 PC=0100h", "set-breakpoint", "1 PC=0100h"},
  };
  for (const auto& c : cases) {
    auto cl = SplitCommand(c.line);
    EXPECT_EQ(cl.word, c.word) << c.line;
    EXPECT_EQ(cl.params, c.params) << c.line;
  }
  auto f = SplitFields("a  b");
  // Stops the test here on a wrong count, because f[1] is read next.
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1], "");
  // Empty text still gives one field, an empty one, so a count of fields alone does not show that
  // a parameter is present.
  EXPECT_EQ(SplitFields("").size(), 1u);
}

}  // namespace
