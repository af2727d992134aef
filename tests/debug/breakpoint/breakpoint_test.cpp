/*
 * Follows a breakpoint from the text a user types to its answer for a set of registers.
 * patchExpression turns assembler-style conditions into the evaluator's syntax; NewBreakpoint
 * recognises a plain PC or SP form, takes other text as a condition, or refuses it; Hit then
 * answers, but only once the breakpoint is enabled. Logging and standard output are part of the
 * behaviour checked, so both are captured.
 */
#include "debug/breakpoint/breakpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/logger.h"
#include "support/logCapture.h"

namespace {

using debug::breakpoint::Context;
using debug::breakpoint::NewBreakpoint;

using testsupport::LogCapture;

TEST(Breakpoint, PatchExpression) {
  // In "BAHH" the first round turns "BAH" into "0xBA", giving "0xBAH"; the second finds "BAH"
  // again inside that, giving "0x0xBA".
  const std::pair<const char*, const char*> cases[] = {
      {"a=0ffh and zf", "A==0x0FF && ZF"},
      {"B<>0 OR NOT CF", "B!=0 || ! CF"},
      {"HL>=4000H", "HL>=0x4000"},
      {"SP<=0FFF0H", "SP<=0x0FFF0"},
      {"A=10", "A==10"},
      {"A = 5", "A == 5"},
      {"A>=5 AND A<=5 AND A==5 AND A!=5", "A>=5 && A<=5 && A==5 && A!=5"},
      {"C=1", "C==1"},
      {"=A=", "=A="},  // "=" at the very start or the very end is kept
      {"A=B=C", "A==B==C"},
      {"BAHH", "0x0xBA"},  // each round searches the new text again from the start
      {"pc=peekw(sp-2) and sp>=100", "PC==PEEKW(SP-2) && SP>=100"},
      {"ANDA AND", "ANDA AND"},
      {"\xff", "\xEF\xBF\xBD"},  // invalid bytes become U+FFFD
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(debug::breakpoint::patchExpression(in), want) << in;
}

TEST(Breakpoint, PCAndSPForms) {
  struct Case {
    const char* text;
    // 0 is the PC form, 1 the SP form, 2 a general condition. The PC form needs capital "PC" and a
    // small "h"; other spellings become conditions. SP takes a number without suffix, where a
    // leading 0 means octal: 0100 is 40h.
    int type;
    uint16_t addr;
  };
  const Case accepted[] = {
      {"  PC=0038h \t", 0, 0x0038}, {"PC=FFFFh", 0, 0xFFFF}, {"PC=100h", 0, 0x0100}, {"SP>=1000", 1, 1000},
      {"SP>=0100", 1, 0x40},        {"SP>=FF00h", 2, 0},     {"PC=1234H", 2, 0},     {"pc=1234h", 2, 0},
  };
  for (const auto& c : accepted) {
    auto bp = NewBreakpoint(c.text);
    ASSERT_TRUE(bp) << c.text << ": " << bp.error().message();
    EXPECT_EQ(static_cast<int>(bp->Type()), c.type) << c.text;
    // A condition has no address to compare; the 0 in those rows is a filler.
    if (c.type != 2) {
      EXPECT_EQ(bp->Addr(), c.addr) << c.text;
    }
    EXPECT_FALSE(bp->Enabled());
    EXPECT_EQ(bp->Pass(), 0);
    EXPECT_EQ(bp->PassCount(), 0);
  }
  EXPECT_EQ(NewBreakpoint("  PC=0038h \t")->Expression(), "PC=0038h");

  // Text with the shape of a PC or SP form is refused when its number is bad and is not retried as
  // a condition. Parser messages quote the patched text, as in A'==1 for A'=1.
  const std::pair<const char*, const char*> refused[] = {
      {"PC=12345h", "parsing \"12345\": value out of range"},
      {"SP>=FF00", "parsing \"FF00\": invalid syntax"},
      {"SP>=99999", "parsing \"99999\": value out of range"},
      {"A'=1", "parsing error: A'==1\t:1:2 - 1:6 unexpected Char while scanning operator"},
      {"A=", "parsing error: A=\t:1:2 - 1:3 unexpected \"=\" while scanning operator"},
  };
  LogCapture log;
  for (const auto& [text, msg] : refused) {
    auto bp = NewBreakpoint(text);
    ASSERT_FALSE(bp) << text;
    EXPECT_EQ(bp.error().message(), msg) << text;
  }
  EXPECT_TRUE(log.Contains("[E]")) << "a refused condition logs Illegal expression";
  // The log joins its label and the error without a space, and this match depends on that.
  EXPECT_TRUE(log.Contains("Illegal expressionparsing error: A'==1"));
  EXPECT_TRUE(log.Contains("Original Expression: 'A'=1'"));
  EXPECT_TRUE(log.Contains(" Patched Expression: 'A'==1'"));
}

TEST(Breakpoint, Hit) {
  struct Case {
    const char* text;
    Context ctx;
    bool want;
  };
  Context pc100;
  pc100.pc = 0x100;
  Context sp;
  sp.sp = 1000;
  Context below;
  below.sp = 999;
  Context regs;
  regs.a = 0xFF;
  regs.c = 1;
  regs.f = 0x00;
  Context zf;
  zf.a = 0xFF;
  // Bit 6 of F is the Z80 zero flag.
  zf.f = 0x40;
  // Capital TRUE evaluates as false in these rows: alone it does not hold, and ZF==TRUE holds with
  // F at 0 but not at 40h. A bare "A" holds because FFh is not zero.
  const Case cases[] = {
      {"PC=100h", pc100, true},
      {"PC=101h", pc100, false},
      {"pc=100h", pc100, true},
      {"PC=100H", pc100, true},
      {"SP>=1000", sp, true},
      {"SP>=1000", below, false},
      {"a=0ffh and not zf", regs, true},
      {"a=0ffh and not zf", zf, false},
      {"C=1", regs, true},
      {"ZF==TRUE", regs, true},
      {"ZF==TRUE", zf, false},
      {"TRUE", zf, false},
      {"A", regs, true},
      {"HL>=4000H", regs, false},
  };
  for (const auto& c : cases) {
    auto bp = NewBreakpoint(c.text);
    ASSERT_TRUE(bp) << c.text;
    // Must come before SetEnabled: it shows that a condition which holds stays silent while
    // disabled.
    EXPECT_FALSE(bp->Hit(c.ctx)) << "disabled: " << c.text;
    bp->SetEnabled(true);
    EXPECT_EQ(bp->Hit(c.ctx), c.want) << c.text;
  }
}

TEST(Breakpoint, HitLogsOnlyForPCAndSPForms) {
  Context ctx;
  ctx.pc = 0x38;
  LogCapture log;
  auto pc = NewBreakpoint("PC=38h");
  pc->SetEnabled(true);
  EXPECT_TRUE(pc->Hit(ctx));
  EXPECT_TRUE(log.Contains("[D]"));
  EXPECT_TRUE(log.Contains("Breakpoint Hit PC=0038"));
  // The small letters make this a condition, so the same comparison goes through the evaluator and
  // logs nothing.
  auto cond = NewBreakpoint("pc=38h");
  cond->SetEnabled(true);
  log.lines.clear();
  EXPECT_TRUE(cond->Hit(ctx));
  EXPECT_TRUE(log.lines.empty());
}

TEST(Breakpoint, FailingConditionWritesOneLineAndNeverHolds) {
  // This parses, so the breakpoint is created; adding a number to a truth value fails only when it
  // is evaluated.
  auto bp = NewBreakpoint("ZF+1");
  ASSERT_TRUE(bp);
  Context ctx;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(bp->Hit(ctx));  // disabled: nothing evaluated, nothing written
  bp->SetEnabled(true);
  EXPECT_FALSE(bp->Hit(ctx));
  // The failure is not remembered: a second evaluation writes its line again, which makes two
  // lines for two enabled calls.
  EXPECT_FALSE(bp->Hit(ctx));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "invalid operation (bool) + (uint64)\ninvalid operation (bool) + (uint64)\n");
}

TEST(Breakpoint, MissingRegisterReadsAsZero) {
  Context ctx;
  ctx.pc = 0x100;
  // Only the presence bit is cleared and pc still holds 100h, so a result of 0 proves that the
  // mask is consulted before the value.
  ctx.present &= ~(uint32_t{1} << condexpr::kPC);
  LogCapture log;
  EXPECT_EQ(debug::breakpoint::getUint16(condexpr::kPC, ctx), 0);
  EXPECT_TRUE(log.Contains("Variable PC not found in context!"));
}

}  // namespace
