/*
 * Checks the condition language from source text to result. An expression is compiled with
 * condexpr::Full().NewEvaluable and then evaluated against a Context of register values and a
 * memory reader. Most tests go through run, which folds the value, the compile error or the
 * evaluation error into one string, so that plain tables can state any outcome. Others call the
 * evaluable directly to check constant folding and the typed Eval methods. Further tests cover
 * absent names, a null context and extreme nesting.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "condexpr/language.h"

namespace {

using condexpr::Context;
using condexpr::Value;

// A context with a few registers set and 64 KB of memory behind PEEK.
struct Fixture {
  Context ctx;
  std::array<uint8_t, 65536> mem{};
  Fixture() {
    // The values are chosen to be told apart in results: a and f combine to AF = 0x1340 = 4928,
    // and h and l to HL = 0x4000.
    ctx.a = 0x13;
    ctx.b = 0;
    ctx.c = 1;
    ctx.h = 0x40;
    ctx.l = 0x00;
    ctx.sp = 0xFFF0;
    ctx.pc = 0x1234;
    ctx.f = 0x40;  // ZF set, CF clear
    // A lambda without captures can serve as a plain function pointer, so the memory travels
    // through the void pointer. A 16-bit address spans exactly the 65536 elements and cannot index
    // outside the array.
    ctx.readMem = [](void* m, uint16_t a) { return (*static_cast<std::array<uint8_t, 65536>*>(m))[a]; };
    // This points into the fixture itself, so a copied Fixture would go on reading the memory of
    // the original.
    ctx.memOpaque = &mem;
    // Words are stored low byte first: 0x34 and 0x12 at sp - 2 read back as 0x1234, the value of
    // pc. The other pair lies across the end of memory, so a word read at 0xFFFF wraps to address
    // 0 and gives 0xABCD.
    mem[0xFFEE] = 0x34;
    mem[0xFFEF] = 0x12;
    mem[0xFFFF] = 0xCD;
    mem[0x0000] = 0xAB;
  }
};

// "kind:text" of the value, "compile: <message>" or "eval: <message>".
std::string run(const std::string& expr, const Context* ctx) {
  // Errors found here, including those from folding constants, get the "compile: " prefix. The
  // context plays no part until Eval.
  auto e = condexpr::Full().NewEvaluable(expr);
  if (!e) return "compile: " + e.error().message();
  common::Error err;
  const Value v = (*e)->Eval(ctx, err);
  // Failure is carried by the value itself; err only supplies the text.
  if (v.failed()) return "eval: " + err.message();
  return std::string(condexpr::KindName(v.kind)) + ":" + condexpr::ToText(v);
}

struct Case {
  const char* expr;
  // Holds the full output of run in the first table. The compile error table leaves out the
  // "compile: " prefix, which its loop adds.
  const char* want;
};

// Arithmetic is 64-bit and unsigned, so -A + 1 with A = 19 wraps to 2^64 - 18. Right shifts still
// copy the top bit: (0 - 16) >> 2 gives 2^64 - 4. Shift counts of 64 and more are defined, with 1
// << 64 giving 0. A name without a value yields <nil>, which equals 0 and false but is refused by
// arithmetic.
TEST(Condexpr, ValuesAndOperators) {
  Fixture f;
  // Precedence differs from C++: & and | bind tighter than == and share one level, read from the
  // left. A | 4 & 2 is therefore (0x13 | 4) & 2 = 2, where C++ would give 0x13. Only real truth
  // values short-circuit: CF && X.Y stops at false, but B && X.Y evaluates its right side and
  // fails, because B is the number 0.
  const Case cases[] = {
      // precedence and associativity
      {"1 + 2 * 3", "uint:7"},
      {"(1 + 2) * 3", "uint:9"},
      {"10 - 2 - 3", "uint:5"},
      {"100 / 10 / 5", "uint:2"},
      {"A & 0x0F == 3", "bool:true"},  // (A & 0x0F) == 3 with A = 13h
      {"A | 4 & 2", "uint:2"},         // (A | 4) & 2
      {"ZF || CF && A == 0", "bool:true"},
      {"-A + 1", "uint:18446744073709551598"},
      {"!!ZF", "bool:true"},
      // number literals
      {"0x10 + 0X10 + 0o20 + 020 + 0b10000 + 1_6", "uint:96"},
      {"4294967295", "uint64:4294967295"},
      {"-1", "uint:18446744073709551615"},
      // unsigned arithmetic
      {"B - 1 > 10", "bool:true"},
      {"A == -1", "bool:false"},
      {"7 / 2", "uint:3"},
      {"7 % 2", "uint:1"},
      {"1 << 64", "uint:0"},
      {"1 << 63", "uint:9223372036854775808"},
      {"256 >> 4", "uint:16"},
      {"(0 - 16) >> 2", "uint:18446744073709551612"},
      {"(0 - 1) >> 70", "uint:18446744073709551615"},
      {"~0 & 255", "uint:255"},
      {"~A & 255", "uint:236"},
      {"HL == 1 + 1", "bool:false"},
      {"HL == 0x4000", "bool:true"},
      // kinds of names
      {"A", "uint8:19"},
      {"SP", "uint16:65520"},
      {"AF", "uint16:4928"},
      {"ZF", "bool:true"},
      {"X", "<nil>:<nil>"},
      {"TRUE", "<nil>:<nil>"},
      {"жук", "<nil>:<nil>"},  // letters beyond ASCII form names too
      {"true", "bool:true"},
      // equality across kinds
      {"ZF == 1", "bool:true"},
      {"C == \"1\"", "bool:true"},
      {"X == 0", "bool:true"},
      {"X == false", "bool:true"},
      {"\"ABC\" == \"ABC\"", "bool:true"},
      {"\"ABC\" == 5", "bool:false"},
      {"\"ABC\" != 5", "bool:true"},
      {"ZF == \"TRUE\"", "bool:true"},
      // short-circuit only on genuine truth values
      {"CF && X.Y", "bool:false"},
      {"ZF || X.Y", "bool:true"},
      {"ZF && X", "bool:false"},
      {"B && X.Y", "eval: unknown parameter 'Y' on <nil>"},
      {"A || X.Y", "eval: unknown parameter 'Y' on <nil>"},
      {"!X", "bool:true"},
      {"!B", "bool:true"},
      {"!\"TRUE\"", "bool:false"},
      // texts
      {"'A'", "string:A"},
      {"\"AB\"", "string:AB"},
      {"`a\\n`", "string:a\\n"},
      {"\"\\x41\\u0042\\103\"", "string:ABC"},
      // comments and line breaks
      {"C /* x */ == 1", "bool:true"},
      {"C // the register\n== 1", "bool:true"},
      // memory functions
      {"PEEK(0xFFFF)", "uint8:205"},
      {"PEEKW(SP-2)", "uint16:4660"},
      {"PEEKW(0xFFFF)", "uint16:43981"},
      {"PC == PEEKW(SP - 2) && SP >= 100", "bool:true"},
      {"PEEK()", "eval: PEEK takes 1 argument but got 0"},
      {"PEEK(ZF)", "eval: PEEK address: unexpected bool expected number"},
      // evaluation errors
      {"ZF + 1", "eval: invalid operation (bool) + (uint64)"},
      {"X + 1", "eval: invalid operation (<nil>) + (uint64)"},
      {"\"A\" + C", "eval: invalid operation (string) + (uint8)"},
      {"A.B", "eval: unknown parameter 'B' on uint8"},
      {"A[1 + 1]", "eval: unknown parameter '2' on uint8"},
      {"A(1)", "eval: could not call 'A' type uint8"},
      {"X(1)", "eval: could not call 'X' type <nil>"},
      {"A.B(1)", "eval: could not call function: unknown parameter 'B' on uint8"},
      {"A / B", "eval: division by zero"},
      {"A % B", "eval: division by zero"},
      {"-X", "eval: unexpected <nil>(<nil>) expected number"},
      {"~ZF", "eval: unexpected bool expected number"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.expr, &f.ctx), c.want) << c.expr;
}

TEST(Condexpr, CompileErrors) {
  // Each message repeats the expression, then gives line:column of the start and of the position
  // just past the end, counted from 1. Columns count characters, so the two-byte ± spans 6 to 7.
  // At the end of input both positions coincide. Literals stop at 32 bits: 4294967295 is accepted
  // by the first table, one more is out of range. Folding 2 / 0 fails here, whereas A / B compiles
  // and fails only in evaluation.
  const Case cases[] = {
      {"A B", "parsing error: A B\t:1:3 - 1:4 unexpected Ident while scanning operator"},
      {"(A", "parsing error: (A\t:1:3 - 1:3 unexpected EOF while scanning parentheses expected \")\""},
      {"A ==", "parsing error: A ==\t:1:5 - 1:5 unexpected EOF while scanning extensions"},
      {"A ==\n", "parsing error: A ==\n\t:2:1 - 2:1 unexpected EOF while scanning extensions"},
      {"A ** 2", "parsing error: A ** 2\t:1:3 - 1:5 unknown operator **"},
      {"A ?? 1", "parsing error: A ?? 1\t:1:3 - 1:5 unknown operator ??"},
      {"A !~ 1", "parsing error: A !~ 1\t:1:3 - 1:5 unknown operator !~"},
      {"A ? 1", "parsing error: A ? 1\t:1:3 - 1:4 unexpected \"?\" while scanning operator"},
      {"A = 5", "parsing error: A = 5\t:1:3 - 1:4 unexpected \"=\" while scanning operator"},
      {"A in B", "parsing error: A in B\t:1:3 - 1:5 unexpected Ident while scanning operator"},
      {"2 / 0", "parsing error: 2 / 0\t:1:6 - 1:6 division by zero"},
      {"4294967296", "parsing error: 4294967296\t:1:1 - 1:11 parsing \"4294967296\": value out of range"},
      {"1.5", "parsing error: 1.5\t:1:1 - 1:4 parsing \"1.5\": invalid syntax"},
      {"08", "parsing error: 08\t:1:1 - 1:3 parsing \"08\": invalid syntax"},
      {"1__0", "parsing error: 1__0\t:1:1 - 1:5 parsing \"1__0\": invalid syntax"},
      {"'AB'", "parsing error: 'AB'\t:1:1 - 1:5 could not parse string: invalid syntax"},
      {"\"AB", "parsing error: \"AB\t:1:1 - 1:4 could not parse string: invalid syntax"},
      {"A'=1", "parsing error: A'=1\t:1:2 - 1:5 unexpected Char while scanning operator"},
      {"!\"yes\"", "parsing error: !\"yes\"\t:1:2 - 1:7 unexpected string expected bool"},
      {"-\"A\"", "parsing error: -\"A\"\t:1:2 - 1:5 unexpected A(string) expected number"},
      {"\"A\" + 1", "parsing error: \"A\" + 1\t:1:8 - 1:8 invalid operation (string) + (uint64)"},
      {"A.", "parsing error: A.\t:1:3 - 1:3 unexpected EOF while scanning field expected Ident"},
      {"A[1", "parsing error: A[1\t:1:4 - 1:4 unexpected EOF while scanning array key expected \"]\""},
      {"F(1 2)", "parsing error: F(1 2)\t:1:5 - 1:6 unexpected Int while scanning arguments expected \")\" or \",\""},
      {"F(,)", "parsing error: F(,)\t:1:3 - 1:4 unexpected \",\" while scanning extensions"},
      {"", "parsing error: \t:1:1 - 1:1 unexpected EOF while scanning extensions"},
      {"A == ±", "parsing error: A == ±\t:1:6 - 1:7 unexpected \"±\" while scanning extensions"},
  };
  // A null context is enough, since these expressions fail before evaluation.
  for (const auto& c : cases) EXPECT_EQ(run(c.expr, nullptr), std::string("compile: ") + c.want) << c.expr;
}

TEST(Condexpr, ConstantsAreFoldedAtCompileTime) {
  // Folding covers unary and binary operators, parentheses and the conversion of a text to a truth
  // value.
  for (const char* expr : {"-1", "1 + 1", "(2 * 3) == 6", "!\"TRUE\"", "'A'", "true && false"}) {
    auto e = condexpr::Full().NewEvaluable(expr);
    ASSERT_TRUE(e) << expr;
    EXPECT_TRUE((*e)->IsConst()) << expr;
  }
  auto e = condexpr::Full().NewEvaluable("A + 1");
  ASSERT_TRUE(e);
  // One operand read from the context is enough to keep the whole expression from being constant.
  EXPECT_FALSE((*e)->IsConst());
}

TEST(Condexpr, ReadingResults) {
  Fixture f;
  auto eval = [&](const char* expr) {
    auto e = condexpr::Full().NewEvaluable(expr);
    // EXPECT is needed because ASSERT's bare return does not compile in a lambda that returns a
    // value.
    EXPECT_TRUE(e) << expr;
    return std::move(*e);
  };
  // Numbers convert to truth values, nonzero being true, but a text such as "ABC" is refused
  // rather than parsed.
  EXPECT_EQ(eval("A")->EvalBool(&f.ctx).value(), true);
  EXPECT_EQ(eval("B")->EvalBool(&f.ctx).value(), false);
  EXPECT_EQ(eval("\"ABC\"")->EvalBool(&f.ctx).error().message(), "expected bool but got ABC (string)");
  // An evaluation error comes through unchanged instead of being reported as a wrong result type.
  EXPECT_EQ(eval("ZF + 1")->EvalBool(&f.ctx).error().message(), "invalid operation (bool) + (uint64)");
  EXPECT_EQ(eval("A + 1")->EvalUint(&f.ctx).value(), 20u);
  // 0 - 1 wraps to 2^64 - 1, and EvalInt reads the same bits as signed.
  EXPECT_EQ(eval("B - 1")->EvalInt(&f.ctx).value(), -1);
  // The conversion goes one way: EvalBool accepts numbers, but EvalUint does not accept a truth
  // value. EvalString, below, renders one as text.
  EXPECT_EQ(eval("ZF")->EvalUint(&f.ctx).error().message(), "expected number but got true (bool)");
  EXPECT_EQ(eval("\"x\"")->EvalString(&f.ctx).value(), "x");
  EXPECT_EQ(eval("CF")->EvalString(&f.ctx).value(), "false");
}

TEST(Condexpr, MissingNamesAndReader) {
  Fixture f;
  // Each name has its own bit in present. Clearing it hides the name even though ctx.a, ctx.f,
  // ctx.h and ctx.l keep their values, so the results below depend on the bit alone.
  f.ctx.present &= ~(uint32_t{1} << condexpr::kA | uint32_t{1} << condexpr::kZF | uint32_t{1} << condexpr::kHL);
  f.ctx.readMem = nullptr;
  EXPECT_EQ(run("A", &f.ctx), "<nil>:<nil>");
  EXPECT_EQ(run("A == 0", &f.ctx), "bool:true");
  EXPECT_EQ(run("A != 0", &f.ctx), "bool:false");
  // Equality treats a missing value as 0, but ordering demands numbers on both sides and fails.
  EXPECT_EQ(run("A > 0", &f.ctx), "eval: invalid operation (<nil>) > (uint64)");
  EXPECT_EQ(run("HL >= 0x4000", &f.ctx), "eval: invalid operation (<nil>) >= (uint64)");
  // Hiding HL leaves H readable, as the pair and its halves have separate bits.
  EXPECT_EQ(run("H == 0x40", &f.ctx), "bool:true");
  EXPECT_EQ(run("!ZF", &f.ctx), "bool:true");
  EXPECT_EQ(run("ZF || C", &f.ctx), "bool:true");  // no value and a number: both read as truth values
  EXPECT_EQ(run("C && A", &f.ctx), "bool:false");
  // Without a reader the function itself has no value, so the call fails before any address is
  // looked at.
  EXPECT_EQ(run("PEEK(0)", &f.ctx), "eval: could not call 'PEEK' type <nil>");
  EXPECT_EQ(run("A", nullptr), "<nil>:<nil>");
}

TEST(Condexpr, DeepNestingIsRefusedNotCrashing) {
  // The parentheses are never closed, so the depth limit must trigger before the missing ")" is
  // noticed. The last text has no nesting in its source, but its 50000 additions group to the left
  // and each adds a level to the tree.
  const std::string deep[] = {
      std::string(100000, '(') + "1",
      std::string(100000, '!') + "ZF",
      std::string(100000, '-') + "A",
      [] {
        std::string s = "A";
        for (int i = 0; i < 50000; ++i) s += "+A";
        return s;
      }(),
  };
  for (const auto& s : deep) {
    // Only the phrase is searched for, so the refusal may come from compiling or from evaluating.
    // The failure note is cut to 20 characters to keep the huge text out of the log.
    EXPECT_NE(run(s, nullptr).find("expression nested too deeply"), std::string::npos) << s.substr(0, 20);
  }
  // Long but shallow chains of constants fold as they go.
  std::string wide = "1";
  for (int i = 0; i < 50000; ++i) wide += "+1";
  // Each addition of constants collapses to a single value at once, so this chain, as long as the
  // refused one, never grows deep: 1 + 50000 = 50001.
  EXPECT_EQ(run(wide, nullptr), "uint:50001");
}

}  // namespace
