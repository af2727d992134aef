// The flat form against the general evaluator: for every expression in the table and many random
// contexts, the flat form either declines or gives exactly what Evaluable::Test gives.

#include "condexpr/flat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "condexpr/language.h"

namespace {

using condexpr::Context;
using condexpr::FlatCode;

Context randomContext(std::mt19937_64& rng) {
  Context c;
  auto byte = [&] {
    // Small values and the edges come up often, so comparisons with 0, 1 and FFh go both ways.
    const uint64_t r = rng();
    return static_cast<uint8_t>(r % 4 == 0 ? (r >> 8) % 3 : r % 4 == 1 ? 0xFF - (r >> 8) % 2 : r >> 16);
  };
  auto word = [&] { return static_cast<uint16_t>(byte() << 8 | byte()); };
  c.a = byte(), c.b = byte(), c.c = byte(), c.d = byte(), c.e = byte(), c.h = byte(), c.l = byte();
  c.f = byte();
  c.aAlt = byte(), c.bAlt = byte(), c.cAlt = byte(), c.dAlt = byte(), c.eAlt = byte(), c.hAlt = byte();
  c.lAlt = byte();
  c.pc = word(), c.sp = word(), c.ix = word(), c.iy = word();
  // Now and then a register is missing: the flat form must decline then.
  if (rng() % 8 == 0) c.present &= ~(uint32_t{1} << (rng() % condexpr::kPeek));
  return c;
}

TEST(FlatCode, AgreesWithTheGeneralEvaluator) {
  struct Case {
    const char* expr;
    bool flat;    // has a flat form
    bool tabled;  // and it is a truth table over register tests
  };
  const std::vector<Case> cases = {
      {"A==0x0FF && ! ZF", true, true},
      {"HL>=0x4000", true, true},
      {"B!=0 || CF", true, true},
      {"SP<=0x0FFF0", true, true},
      {"PC==0x1234 && (ZF || !CF) && SF != NF", true, true},
      {"IX>IY || D<E || 0x10<=IY", true, false},
      {"AF==0x1240 || BC>=DE", true, false},
      {"ZF == CF", true, true},
      {"!(A<3) && !(HL>0x7FFF)", true, true},
      {"A+B > 0x100", true, false},
      {"(A & 0x80) != 0 && (F | 1) == F", false, false},  // F is no name of the context
      {"(A & 0x80) != 0", true, false},
      {"A-B > 5", true, false},
      {"-A == 0 - A && ~HL == ~0 - HL", true, false},
      {"A*B/C > 2", true, false},
      {"HL % E == 1 || ZF", true, false},
      {"(IX << 2) >> 1 == IX*2 && (1<<63)>>63 == ~0", true, false},
      {"!A", true, false},
      {"A", true, false},
      {"A && B", false, false},      // numbers as truth values convert at evaluation
      {"ZF == 1", false, false},     // a truth value against a number
      {"ZF + 1 > 0", false, false},  // arithmetic on a truth value fails
      {"-ZF == 0", false, false},
      {"PEEK(SP) == 0", false, false},  // memory goes through the general path
      {"A == \"1\"", false, false},     // a text converts to a number at evaluation
      {"NOSUCH == 0", false, false},
      {"A == 1 || NOSUCH", false, false},
      {"1 == 1", true, false},
      {"true", true, false},
      {"A > 1 && B > 1 && C > 1 && D > 1 && E > 1 && H > 1 && L > 1", true, false},  // too many for a table
  };
  std::mt19937_64 rng(240);
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.expr);
    auto e = condexpr::Full().NewEvaluable(tc.expr);
    ASSERT_TRUE(e) << e.error().message();
    const auto flat = FlatCode::From(**e);
    ASSERT_EQ(flat.has_value(), tc.flat);
    if (!flat) continue;
    EXPECT_EQ(flat->Tabled(), tc.tabled);
    int decided = 0;
    for (int i = 0; i < 3000; ++i) {
      const Context c = randomContext(rng);
      bool general = false;
      common::Error err;
      const bool ok = (*e)->Test(&c, general, err);
      bool fast = false;
      if (!flat->Test(c, fast)) continue;
      ++decided;
      ASSERT_TRUE(ok) << "the flat form answered where the general evaluator fails: " << err.message();
      ASSERT_EQ(fast, general) << "A=" << int{c.a} << " B=" << int{c.b} << " C=" << int{c.c} << " F=" << int{c.f};
    }
    EXPECT_GT(decided, 2000);
  }
}

TEST(FlatCode, DeclinesWhatOnlyTheGeneralEvaluatorCanAnswer) {
  Context c;
  c.a = 6, c.b = 0, c.h = 0x40;
  // Division by zero is the general evaluator's error to report.
  auto div = condexpr::Full().NewEvaluable("A / B > 1 || CF");
  ASSERT_TRUE(div);
  const auto flat = FlatCode::From(**div);
  ASSERT_TRUE(flat);
  bool out = true;
  EXPECT_FALSE(flat->Test(c, out));
  c.b = 2;
  EXPECT_TRUE(flat->Test(c, out));
  EXPECT_TRUE(out);
  // A register the context lacks gives no value, which only the general evaluator handles.
  auto hl = condexpr::Full().NewEvaluable("HL >= 0x4000");
  ASSERT_TRUE(hl);
  const auto flatHL = FlatCode::From(**hl);
  ASSERT_TRUE(flatHL);
  EXPECT_TRUE(flatHL->Test(c, out));
  EXPECT_TRUE(out);
  c.present = uint32_t{1} << condexpr::kPC;
  EXPECT_FALSE(flatHL->Test(c, out));
}

}  // namespace
