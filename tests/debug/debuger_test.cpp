/*
 * Covers the debugger's run and step switches, its numbered breakpoints, the memory breakpoints
 * and the CPU history. A check can hit only with breakpoints switched on and run mode set, and a
 * hit clears run mode, so loops set it again before each check. Because SetStepMode also clears
 * run mode, step mode has to be set first. The shortcuts that spare the debugger from asking each
 * breakpoint are compared with direct calls to Hit over random registers; the seeds are fixed, so
 * a failure repeats.
 */
#include "debug/debuger.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "support/logCapture.h"

namespace {

TEST(DebuggerModes, NewDebuggerIsOff) {
  auto d = debug::NewDebugger();
  EXPECT_FALSE(d->StepMode());
  EXPECT_FALSE(d->RunMode());
  EXPECT_FALSE(d->DoStep());
  EXPECT_FALSE(d->BreakpointsEnabled());
}

TEST(DebuggerModes, StepRequestIsTakenOnce) {
  debug::Debugger d;
  d.SetDoStep(true);
  // Reading the request also clears it, so a caller has to act on the value it got and cannot ask
  // twice.
  EXPECT_TRUE(d.DoStep());
  EXPECT_FALSE(d.DoStep());
}

TEST(DebuggerModes, StepModeClearsRunMode) {
  debug::Debugger d;
  d.SetRunMode(true);
  d.SetStepMode(true);
  EXPECT_TRUE(d.StepMode());
  EXPECT_FALSE(d.RunMode());
  d.SetRunMode(true);
  // Switching step mode off clears run mode just as switching it on does.
  d.SetStepMode(false);
  EXPECT_FALSE(d.RunMode());
}

TEST(DebuggerModes, RunModeRestartsInstructionCount) {
  debug::Debugger d;
  // Two calls beforehand move the count off zero, so the 0 after SetRunMode proves a restart.
  // RunInst returns the count as it was before the call.
  d.RunInst();
  d.RunInst();
  d.SetRunMode(true);
  EXPECT_EQ(d.RunInst(), 0u);
  EXPECT_EQ(d.RunInst(), 1u);
  EXPECT_EQ(d.RunInst(), 2u);
  d.SetRunMode(false);  // switching off keeps the count
  EXPECT_EQ(d.RunInst(), 3u);
}

}  // namespace

namespace {

using testsupport::LogCapture;

TEST(DebuggerBreakpoints, TableOperations) {
  debug::Debugger d;
  // A false result means the text was accepted.
  EXPECT_FALSE(d.SetBreakpoint(3, "PC=100h"));
  EXPECT_FALSE(d.BreakpointEnabled(3));
  d.SetBreakpointEnabled(3, true);
  d.SetBreakpointPassCount(3, 7);
  EXPECT_TRUE(d.BreakpointEnabled(3));
  EXPECT_EQ(d.Breakpoint(3)->PassCount(), 7);
  EXPECT_EQ(d.BPExpression(3), "PC=100h");

  // A refused text leaves the stored breakpoint in force.
  auto err = d.SetBreakpoint(3, "PC=12345h");
  EXPECT_TRUE(err);
  EXPECT_EQ(d.BPExpression(3), "PC=100h");
  EXPECT_TRUE(d.BreakpointEnabled(3));

  // Setting the number again replaces it with a fresh, disabled one.
  EXPECT_FALSE(d.SetBreakpoint(3, "SP>=10"));
  EXPECT_FALSE(d.BreakpointEnabled(3));
  EXPECT_EQ(d.Breakpoint(3)->PassCount(), 0);

  // Numbers without a breakpoint change nothing.
  d.SetBreakpointEnabled(9, true);
  d.SetBreakpointPassCount(9, 1);
  EXPECT_FALSE(d.BreakpointEnabled(9));
  EXPECT_EQ(d.BPExpression(9), "");
  EXPECT_EQ(d.Breakpoint(9), nullptr);

  EXPECT_FALSE(d.SetBreakpoint(1, "A=0"));
  EXPECT_FALSE(d.SetBreakpoint(2, "A=0"));
  ASSERT_EQ(d.Breakpoints().size(), 3u);
  // The numbers were entered as 3, 1, 2, and the list comes back in ascending order.
  EXPECT_EQ(d.Breakpoints()[0].first, 1);
  EXPECT_EQ(d.Breakpoints()[2].first, 3);
}

TEST(DebuggerBreakpoints, CheckOnlyWhileRunningWithBreakpointsOn) {
  debug::Debugger d;
  ASSERT_FALSE(d.SetBreakpoint(1, "PC=0h"));
  d.SetBreakpointEnabled(1, true);
  // PC is 0 in a fresh context, so "PC=0h" holds throughout and the switches alone decide the
  // result.
  debug::breakpoint::Context ctx;
  EXPECT_FALSE(d.CheckBreakpoints(ctx).hit);
  d.SetBreakpointsEnabled(true);
  EXPECT_FALSE(d.CheckBreakpoints(ctx).hit);  // not running
  // Step mode goes first; in the other order it would clear run mode again and the check could not
  // hit.
  d.SetStepMode(true);
  d.SetRunMode(true);
  auto c = d.CheckBreakpoints(ctx);
  EXPECT_TRUE(c.hit);
  EXPECT_EQ(c.number, 1);
  EXPECT_FALSE(d.RunMode());
}

TEST(DebuggerBreakpoints, PassCountsAndWalkOrder) {
  debug::Debugger d;
  d.SetBreakpointsEnabled(true);
  // Entered in descending order, so a walk in order of entry would reach 5 first and fail the
  // checks below.
  for (uint16_t n : {5, 2}) {
    ASSERT_FALSE(d.SetBreakpoint(n, "A=0"));
    d.SetBreakpointEnabled(n, true);
  }
  // The pass count is how many times a condition may hold before it stops the machine: with 1, the
  // first check only counts and the second fires.
  d.SetBreakpointPassCount(2, 1);
  d.SetBreakpointPassCount(5, 3);
  debug::breakpoint::Context ctx;
  d.SetRunMode(true);
  // 2 counts its one pass, 5 its first; then 2 fires and 5 is not reached.
  EXPECT_FALSE(d.CheckBreakpoints(ctx).hit);
  EXPECT_EQ(d.Breakpoint(2)->Pass(), 1);
  EXPECT_EQ(d.Breakpoint(5)->Pass(), 1);
  auto c = d.CheckBreakpoints(ctx);
  EXPECT_TRUE(c.hit);
  EXPECT_EQ(c.number, 2);
  // Firing puts the counter back to 0, so the wait starts over.
  EXPECT_EQ(d.Breakpoint(2)->Pass(), 0);
  EXPECT_EQ(d.Breakpoint(5)->Pass(), 1);
}

// The walk answers from probes computed once per step for PC, SP and table-form conditions, and asks the
// others; either way the first enabled breakpoint that holds, in ascending number, stops the machine.
// The second set is all table-form conditions (every comparison, constants past FFFFh, pairs, words and
// flags), which the walk answers from one combined table (the flag); the third has too many probes for it.
using WalkSet = std::pair<bool, std::vector<std::pair<uint16_t, const char*>>>;
class WalkAgrees : public testing::TestWithParam<WalkSet> {};

// PC<10000H holds for each 16-bit PC and SP>=1FFFFH for none. Cut to 16 bits the constants would
// be 0 and FFFFh, and both answers could change, which the comparison with Hit would catch.
INSTANTIATE_TEST_SUITE_P(DebuggerBreakpoints, WalkAgrees,
                         testing::Values(WalkSet{false,
                                                 {{9, "PC=0100h"},
                                                  {3, "SP>=65520"},
                                                  {4, "A=0FFH AND NOT ZF"},
                                                  {7, "A+B > 1F0H"},
                                                  {5, "PEEK(HL) = 0 AND CF"},
                                                  {6, "HL<3 OR B<>0 AND NOT CF"},
                                                  {8, "A=1"}}},
                                         WalkSet{true,
                                                 {{2, "HL<=2 AND SP<>0FFE4H"},
                                                  {3, "PC>0100h AND A<1 AND ZF"},
                                                  {4, "SP<0FFE1H OR L>3 AND NOT CF"},
                                                  {5, "A<>0FFH AND PC<10000H"},
                                                  {6, "SP>=1FFFFH OR HL=3"},
                                                  {8, "A=1"}}},
                                         WalkSet{false,
                                                 {{2, "HL<=2 AND SP<>0FFE4H AND NOT SF"},
                                                  {3, "PC>0100h AND A<1 AND ZF"},
                                                  {4, "SP<0FFE1H OR L>3 AND NOT CF"},
                                                  {5, "A<>0FFH AND PC<10000H AND L>=4"},
                                                  {6, "SP>=1FFFFH OR HL=3 AND B<>0"},
                                                  {7, "SP=0FFE3H"}}}));

TEST_P(WalkAgrees, WithEachBreakpoint) {
  debug::Debugger d;
  d.SetBreakpointsEnabled(true);
  d.SetStepMode(true);
  for (const auto& [n, text] : GetParam().second) {
    ASSERT_FALSE(d.SetBreakpoint(n, text)) << text;
    d.SetBreakpointEnabled(n, true);
  }
  // In the first two sets number 8 is "A=1", a condition met often, so a walk that forgot to skip
  // disabled breakpoints would show up. The third set has no number 8, and there the call changes
  // nothing.
  d.SetBreakpointEnabled(8, false);
  // Makes sure the intended path is the one under test; the loop below would also pass if the
  // debugger quietly fell back to the slower walk.
  ASSERT_EQ(d.Plan().ProbesDecide(), GetParam().first);
  std::mt19937 rng(7);
  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    debug::breakpoint::Context ctx;
    // Values cluster around the constants in the sets. A uniformly random byte would be FFh once
    // in 256 rounds; here A is FFh in about a third of them.
    ctx.a = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng() % 2),
    ctx.b = static_cast<uint8_t>(rng() % 2 ? 0 : rng());
    ctx.f = static_cast<uint8_t>(rng());
    ctx.h = static_cast<uint8_t>(rng() % 4 ? 0 : rng()), ctx.l = static_cast<uint8_t>(rng() % 5);
    // Seven times in eight PC is 0100h or 0101h, the two sides of PC>0100h.
    ctx.pc = static_cast<uint16_t>(rng() % 8 ? 0x0100 + rng() % 2 : rng());
    // Seven times in eight SP lies in FFE0h to FFFFh, the range that holds FFE1h, FFE3h, FFE4h and
    // 65520, which is FFF0h.
    ctx.sp = static_cast<uint16_t>(rng() % 8 ? 0xFFE0 + rng() % 0x20 : rng());
    // 0 can stand for no hit because no set uses it as a number; the check reports the same 0 when
    // nothing stops.
    uint16_t expected = 0;
    // The reference answer: ask each breakpoint in ascending order and take the first that holds.
    // This equals the expected stop only because no pass counts are set.
    for (const auto& [n, bp] : d.Breakpoints()) {
      if (bp.Hit(ctx)) {
        expected = n;
        break;
      }
    }
    d.SetRunMode(true);
    if (d.Plan().ProbesDecide()) {
      // Where the table decides, its answer must be exact in both directions, unlike the guards in
      // the next test, which may err towards true.
      ASSERT_EQ(d.Plan().MayHold(ctx), expected != 0) << i;
    }
    const debug::BreakpointCheck c = d.CheckBreakpoints(ctx);
    ASSERT_EQ(c.hit, expected != 0) << i;
    ASSERT_EQ(c.number, expected) << i;
    hits += c.hit;
  }
  // Bounds on both sides, so the comparison has really seen stops and steps without one.
  EXPECT_GT(hits, 1000);
  EXPECT_LT(hits, 3900);
}

// The guards rule a step out from a few of each breakpoint's probes, however many breakpoints there
// are: a context where some breakpoint holds is never ruled out, and with the constants rarely met most
// contexts where none holds are. A condition that holds with all its probes failing, or one that is not
// table-form, leaves the set without guards.
TEST(DebuggerBreakpoints, GuardsNeverRuleOutAHoldingBreakpoint) {
  // Builds n breakpoints by cycling through six shapes, with constants that shift with k. k = 0
  // gives "A=080H AND NOT ZF", k = 1 "HL>=4010H" and k = 4 "PC=0204h", whose small h selects the
  // plain PC form.
  auto many = [](int n) {
    std::vector<std::string> set;
    for (int k = 0; k < n; ++k) {
      switch (k % 6) {
        case 0: set.push_back(fmt::format("A={:03X}H AND NOT ZF", 0x80 + k)); break;
        case 1: set.push_back(fmt::format("HL>={:04X}H", 0x4000 + 16 * k)); break;
        case 2: set.push_back(fmt::format("B={} OR CF", 1 + k)); break;
        case 3: set.push_back(fmt::format("SP<={:04X}H", 0xFFD0 - k)); break;
        case 4: set.push_back(fmt::format("PC={:04X}h", 0x0200 + k)); break;
        default: set.push_back(fmt::format("DE>{:04X}H AND C={}", 0x1000 + k, k)); break;
      }
    }
    return set;
  };
  struct Case {
    std::vector<std::string> set;
    bool guarded;
  };
  // The fifth row shows why a set may have no guards: with A=0 and B=0 both comparisons fail, yet
  // the negated condition holds, so failing probes rule nothing out.
  const Case cases[] = {
      {many(4), true},
      {many(24), true},
      {many(70), true},
      {{"A=1", "SP>=0FFF0H"}, true},  // an SP breakpoint and a single probe
      {{"A=1", "NOT (A=5 AND B=3)"}, false},
      {{"A=1", "PEEK(HL) = 0"}, false},
  };
  for (const Case& t : cases) {
    debug::Debugger d;
    d.SetBreakpointsEnabled(true);
    d.SetStepMode(true);
    for (size_t n = 0; n < t.set.size(); ++n) {
      ASSERT_FALSE(d.SetBreakpoint(static_cast<uint16_t>(n + 1), t.set[n])) << t.set[n];
      d.SetBreakpointEnabled(static_cast<uint16_t>(n + 1), true);
    }
    ASSERT_EQ(d.Plan().GuardsDecide(), t.guarded) << t.set.size() << " from " << t.set[0];
    // Without guards there is no answer to compare, so only the refusal above is tested.
    if (!t.guarded) continue;
    std::mt19937 rng(11);
    int held = 0, ruledOut = 0;
    for (int i = 0; i < 6000; ++i) {
      debug::breakpoint::Context ctx;
      // Three times in four A is 0 to 7, away from the generated constants, and otherwise 80h to
      // CFh, which covers them up to C2h at k = 66. The other registers are also skewed so that
      // many contexts miss.
      ctx.a = static_cast<uint8_t>(rng() % 4 ? rng() % 8 : 0x80 + rng() % 80);
      ctx.b = static_cast<uint8_t>(rng() % 3 ? 0 : rng() % 80);
      ctx.c = static_cast<uint8_t>(rng() % 80);
      ctx.d = static_cast<uint8_t>(rng() % 3 ? 0 : 0x10), ctx.e = static_cast<uint8_t>(rng());
      ctx.f = static_cast<uint8_t>(rng());
      ctx.h = static_cast<uint8_t>(rng() % 4 ? 0 : 0x40 + rng() % 8), ctx.l = static_cast<uint8_t>(rng());
      ctx.pc = static_cast<uint16_t>(rng() % 4 ? 0x0100 : 0x0200 + rng() % 80);
      ctx.sp = static_cast<uint16_t>(rng() % 4 ? 0xFFF8 : 0xFF80 + rng() % 0x80);
      bool holds = false;
      // Only whether some breakpoint holds matters here, not which one, so the order of asking is
      // irrelevant.
      for (const auto& [n, bp] : d.Breakpoints()) holds = holds || bp.Hit(ctx);
      const bool may = d.Plan().GuardsMayHold(ctx);
      // Tested in one direction only: a guard may say "perhaps" when nothing holds, but ruling out
      // a step where something holds would lose a stop.
      if (holds) {
        ASSERT_TRUE(may) << i;
      }
      held += holds;
      ruledOut += !may;
    }
    // Guards that ruled nothing out would pass the assertion in the loop; the second bound rejects
    // them, and the first shows that holding contexts really came up.
    EXPECT_GT(held, 100) << t.set.size();
    EXPECT_GT(ruledOut, 1000) << t.set.size();
  }
}

TEST(DebuggerMemBreakpoints, Ranges) {
  debug::Debugger d;
  d.SetMemBreakpoint(0xFFFF, 1, 1);
  EXPECT_EQ(d.MemBreakpoint(0xFFFF), 1);
  d.SetMemBreakpoint(0xFFF0, 2, 0x20);  // runs past FFFFh: stops there, no wrap
  EXPECT_EQ(d.MemBreakpoint(0xFFF0), 2);
  EXPECT_EQ(d.MemBreakpoint(0xFFFF), 2);
  EXPECT_EQ(d.MemBreakpoint(0x0000), 0);
  // A length of 0 marks nothing, not even the start address.
  d.SetMemBreakpoint(0x1000, 3, 0);
  EXPECT_EQ(d.MemBreakpoint(0x1000), 0);
  d.SetMemBreakpoint(0x1000, 3, 2);
  EXPECT_EQ(d.MemBreakpoint(0x1001), 3);
  EXPECT_EQ(d.MemBreakpoint(0x1002), 0);
  // Kind 0 clears, but only within its range: 1000h is emptied while 1001h keeps the 3 set just
  // before.
  d.SetMemBreakpoint(0x1000, 0, 1);
  EXPECT_EQ(d.MemBreakpoint(0x1000), 0);
  EXPECT_EQ(d.MemBreakpoint(0x1001), 3);
  d.ClearMemBreakpoints();
  EXPECT_EQ(d.MemBreakpoint(0x1001), 0);
  EXPECT_EQ(d.MemBreakpoint(0xFFFF), 0);
}

TEST(DebuggerMemBreakpoints, MatchAgainstAccessLog) {
  struct Case {
    uint8_t stored;
    uint8_t access;
    bool hit;
  };
  // Kinds act as bits: an access hits when it shares a bit with the stored value. 1 and 2 share
  // none, while 3 matches either.
  const Case cases[] = {{1, 1, true}, {1, 2, false}, {2, 1, false}, {2, 2, true}, {3, 1, true}, {3, 2, true}};
  for (const auto& c : cases) {
    debug::Debugger d;
    d.SetStepMode(true);
    d.SetRunMode(true);
    d.SetMemBreakpoint(0x2000, c.stored, 1);
    z80::core::MemAccessLog log;
    // A decoy of the other kind (3 - 1 = 2, 3 - 2 = 1) at an address without a breakpoint; the
    // check has to pass over it and go on to the next entry.
    log.add(0x1FFF, 3 - c.access);
    log.add(0x2000, c.access);
    // This refused check must also leave run mode on, since RunMode is compared further down for
    // the cases that miss.
    EXPECT_FALSE(d.CheckMemBreakpoints(log).hit) << "breakpoints off";
    d.SetBreakpointsEnabled(true);
    auto m = d.CheckMemBreakpoints(log);
    EXPECT_EQ(m.hit, c.hit) << int(c.stored) << " " << int(c.access);
    EXPECT_EQ(d.RunMode(), !c.hit);
    if (c.hit) {
      EXPECT_EQ(m.address, 0x2000);
      // The kind reported is that of the access, not the stored value: 3 stored and 1 accessed
      // gives 1.
      EXPECT_EQ(m.kind, c.access);
    }
  }
}

// PC serves as a label, so a test can tell which snapshot sits at an index.
z80::CPU withPC(uint16_t pc) {
  z80::CPU s;
  s.PC = pc;
  return s;
}

TEST(DebuggerHistory, SizesAndOrder) {
  debug::Debugger d;
  // Saving takes effect only when history is enabled, started and has a maximum above 0; until
  // then snapshots are dropped without an error.
  d.SaveHistory(withPC(1));  // not enabled
  d.SetCpuHistoryEnabled(true);
  d.SetCpuHistoryStarted(true);
  d.SaveHistory(withPC(1));  // maximum 0
  EXPECT_EQ(d.CpuHistorySize(), 0);

  d.SetCpuHistoryMaxSize(3);
  for (uint16_t pc = 1; pc <= 200; ++pc) d.SaveHistory(withPC(pc));
  ASSERT_EQ(d.CpuHistorySize(), 3);
  // Index 0 is the newest. Of 200 snapshots with room for 3, those with PC 200, 199 and 198
  // remain.
  EXPECT_EQ(d.CpuHistory(0)->PC, 200);
  EXPECT_EQ(d.CpuHistory(2)->PC, 198);

  d.SetCpuHistoryMaxSize(100);
  for (uint16_t pc = 201; pc <= 300; ++pc) d.SaveHistory(withPC(pc));
  ASSERT_EQ(d.CpuHistorySize(), 100);
  EXPECT_EQ(d.CpuHistory(0)->PC, 300);
  // A hundred new snapshots fill the larger history completely, so 198 to 200 from before have
  // dropped out.
  EXPECT_EQ(d.CpuHistory(99)->PC, 201);

  // A smaller maximum takes effect at the next insertion.
  d.SetCpuHistoryMaxSize(2);
  EXPECT_EQ(d.CpuHistorySize(), 100);
  // One insertion trims all the surplus at once, from 100 entries to 2, not one entry at a time.
  d.SaveHistory(withPC(301));
  ASSERT_EQ(d.CpuHistorySize(), 2);
  EXPECT_EQ(d.CpuHistory(0)->PC, 301);
  EXPECT_EQ(d.CpuHistory(1)->PC, 300);

  d.SetCpuHistoryStarted(false);
  d.SaveHistory(withPC(302));
  // Stopping keeps what was recorded: 302 is ignored and 301 is still the newest.
  EXPECT_EQ(d.CpuHistory(0)->PC, 301);

  d.CpuHistoryClear();
  EXPECT_EQ(d.CpuHistorySize(), 0);
}

TEST(DebuggerHistory, RefusedSizesAndIndexes) {
  debug::Debugger d;
  LogCapture log;
  d.SetCpuHistoryMaxSize(5);
  // The values just outside the accepted range. Each leaves the earlier 5 in force and logs
  // exactly one error.
  for (int64_t bad : {int64_t{-1}, int64_t{1'000'001}}) {
    log.lines.clear();
    d.SetCpuHistoryMaxSize(bad);
    EXPECT_EQ(d.CpuHistoryMaxSize(), 5);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("[E]"));
    EXPECT_TRUE(log.Contains("CPU history max size must be positive and up to 1M"));
  }
  d.SetCpuHistoryMaxSize(1'000'000);
  EXPECT_EQ(d.CpuHistoryMaxSize(), 1'000'000);

  log.lines.clear();
  // An empty history has its own warning, even for index 0, instead of the out-of-range message.
  EXPECT_FALSE(d.CpuHistory(0));
  EXPECT_TRUE(log.Contains("[W]"));
  EXPECT_TRUE(log.Contains("CPU history is empty"));

  d.SetCpuHistoryEnabled(true);
  d.SetCpuHistoryStarted(true);
  for (int i = 0; i < 3; ++i) d.SaveHistory(withPC(0));
  // With three entries the valid indexes are 0 to 2, so 3 is the first one too far. The range in
  // the message follows the entries held, not the maximum of a million.
  for (int64_t bad : {int64_t{-1}, int64_t{3}}) {
    log.lines.clear();
    EXPECT_FALSE(d.CpuHistory(bad));
    EXPECT_TRUE(log.Contains(fmt::format("CPU history index {} out of range [0:2]", bad)));
  }
}

}  // namespace
