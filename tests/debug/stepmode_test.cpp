// The step-mode path of the computer's Do: Step and Run states, breakpoint checks, pass counts, memory
// breakpoints and the CPU history, on a computer built over two small ROM images.

#include "debug/stepmode.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "debug/debuger.h"
#include "ruzoz240/computer.h"
#include "support/logCapture.h"

namespace {

using ruzoz240::DoResult;

class StepMode : public ::testing::Test {
 protected:
  StepMode() {
    computer = ruzoz240::NewComputer({std::vector<uint8_t>(0x2000), std::vector<uint8_t>(0x2000)});
    dbg.Attach(*computer);
  }

  // Puts the program at 0100h (the rest NOPs) and starts there with SP = 8000h, all registers 0.
  void Load(std::vector<uint8_t> program) {
    program.resize(0x100, 0x00);
    computer->SetRamBytes(program);
    z80::CPU s;
    s.PC = 0x100;
    s.SP = 0x8000;
    computer->SetCPUState(s);
    ASSERT_EQ(computer->MemRead(0x100), program[0]);
  }
  uint16_t PC() const { return computer->GetCPUState().PC; }
  void Run() {
    dbg.SetStepMode(true);
    dbg.SetRunMode(true);
  }
  // Breakpoint n, enabled, with breakpoints on.
  void Set(uint16_t n, const char* text) {
    ASSERT_FALSE(dbg.SetBreakpoint(n, text));
    dbg.SetBreakpointEnabled(n, true);
    dbg.SetBreakpointsEnabled(true);
  }

  debug::Debugger dbg;
  std::unique_ptr<ruzoz240::ComputerType> computer;
};

// The computer's step is handed to the debugger exactly while step mode is on; "Off", "Step" and "Run"
// name the states.
TEST_F(StepMode, StateAndHookFollowTheModes) {
  auto hooked = [&] { return computer->Hook().step != nullptr; };
  EXPECT_EQ(dbg.State(), "Off");
  EXPECT_FALSE(hooked());
  dbg.SetStepMode(true);
  EXPECT_EQ(dbg.State(), "Step");
  EXPECT_TRUE(hooked());
  EXPECT_EQ(computer->Hook().context, &dbg);
  dbg.SetRunMode(true);
  EXPECT_EQ(dbg.State(), "Run");
  EXPECT_TRUE(hooked());
  dbg.SetStepMode(false);
  EXPECT_EQ(dbg.State(), "Off");
  EXPECT_FALSE(hooked());

  // Attached while in step mode, the debugger takes the steps at once.
  debug::Debugger other;
  other.SetStepMode(true);
  other.Attach(*computer);
  EXPECT_EQ(computer->Hook().context, &other);
  EXPECT_EQ(computer->Do(), (DoResult{0, 0, 0}));  // the Step state: no step requested
  other.SetStepMode(false);
  EXPECT_FALSE(hooked());
}

TEST_F(StepMode, OffStateIgnoresBreakpoints) {
  Load({});
  Set(1, "PC=100h");
  dbg.SetRunMode(true);  // no effect while step mode is off
  for (int i = 0; i < 3; ++i) EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  EXPECT_EQ(PC(), 0x103);
}

TEST_F(StepMode, StepStateRunsOneInstructionPerRequest) {
  Load({});
  Set(1, "PC=101h");
  dbg.SetStepMode(true);
  EXPECT_EQ(computer->Do(), (DoResult{0, 0, 0}));
  EXPECT_EQ(PC(), 0x100);
  EXPECT_EQ(computer->Cycles(), 0u);
  for (int i = 0; i < 3; ++i) {  // single steps never stop at numbered breakpoints
    dbg.SetDoStep(true);
    EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  }
  EXPECT_EQ(computer->Do(), (DoResult{0, 0, 0}));
  EXPECT_EQ(PC(), 0x103);
  EXPECT_EQ(computer->Cycles(), 12u);
}

TEST_F(StepMode, FirstStepAfterRunIsNotChecked) {
  Load({});
  Set(1, "PC=100h");
  Set(2, "PC=101h");
  Run();
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // leaves 0100h
  EXPECT_EQ(computer->Do(), (DoResult{0, 2, 0}));  // stops before 0101h
  EXPECT_EQ(PC(), 0x101);
  EXPECT_FALSE(dbg.RunMode());
  EXPECT_TRUE(dbg.StepMode());
  EXPECT_EQ(computer->Cycles(), 4u);
  // Run again: the breakpoint at the current instruction does not hold the machine.
  dbg.SetRunMode(true);
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  EXPECT_EQ(PC(), 0x102);
}

TEST_F(StepMode, PCBreakpointsStopWhereTheyPointAndLogTheHit) {
  Load({});
  Set(1, "PC=105h");
  Set(2, "PC=103h");
  Set(3, "PC=104h");
  dbg.SetBreakpointEnabled(2, false);  // a disabled one no longer marks its address
  testsupport::LogCapture log;
  Run();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0})) << i;
  EXPECT_EQ(computer->Do(), (DoResult{0, 3, 0}));
  EXPECT_EQ(PC(), 0x104);
  EXPECT_TRUE(log.Has("D", "Breakpoint Hit PC=0104"));
  dbg.SetBreakpointEnabled(3, false);
  Run();
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // not checked
  EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
  EXPECT_EQ(PC(), 0x105);
  EXPECT_TRUE(log.Has("D", "Breakpoint Hit PC=0105"));
  // A condition beside them: every step is checked again, and the PC breakpoints still fire.
  Load({});
  Set(4, "B=1");
  Run();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0})) << i;
  EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
}

// Conditions on flags, bytes, pairs and words: the Run state sees each register as the processor holds it
// at the step.
TEST_F(StepMode, ConditionsStopOnTheStepWhereTheyHold) {
  struct Case {
    const char* text;
    std::vector<uint8_t> program;
    uint16_t stopPC;
  };
  const Case cases[] = {
      {"ZF AND A=0", {0x3E, 0x01, 0x3D}, 0x103},         // LD A,1; DEC A
      {"CF AND SP=8000H", {0x00, 0x37}, 0x102},          // NOP; SCF
      {"C>2 AND NOT ZF", {0x00, 0x0E, 0x03}, 0x103},     // NOP; LD C,3
      {"HL=1234H OR IX>=2", {0x21, 0x34, 0x12}, 0x103},  // LD HL,1234h
      {"AF=0C181H", {0x3E, 0xC0, 0x3C, 0x37}, 0x104},    // LD A,0C0h; INC A; SCF
  };
  for (const auto& c : cases) {
    Load(c.program);
    Set(1, c.text);
    Run();
    DoResult r{};
    for (int i = 0; i < 8 && r.value == 0; ++i) r = computer->Do();
    EXPECT_EQ(r, (DoResult{0, 1, 0})) << c.text;
    EXPECT_EQ(PC(), c.stopPC) << c.text;
  }
}

TEST_F(StepMode, PassCountTwoStopsOnTheFourthDo) {
  Load({});
  Set(1, "A=0");
  dbg.SetBreakpointPassCount(1, 2);
  for (int round = 0; round < 2; ++round) {
    const uint16_t start = PC();
    Run();
    EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // not checked
    EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // pass 1
    EXPECT_EQ(dbg.Breakpoint(1)->Pass(), 1);
    EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // pass 2
    EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
    EXPECT_EQ(PC(), start + 3);
    EXPECT_EQ(dbg.Breakpoint(1)->Pass(), 0);
    EXPECT_FALSE(dbg.RunMode());
  }
}

TEST_F(StepMode, TwoBreakpointsTrueAtOnceFireOne) {
  Load({});
  Set(1, "A=0");
  Set(2, "B=0");
  dbg.SetBreakpointPassCount(2, 5);
  Run();
  computer->Do();
  EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
  EXPECT_EQ(dbg.Breakpoint(2)->Pass(), 0);  // the walk never reached it
}

TEST_F(StepMode, StepRequestWhileRunningWaitsForTheStop) {
  Load({});
  Set(1, "PC=103h");
  Run();
  dbg.SetDoStep(true);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));  // the pending request
  EXPECT_EQ(computer->Do(), (DoResult{0, 0, 0}));
  EXPECT_EQ(PC(), 0x104);
}

TEST_F(StepMode, MemoryBreakpoints) {
  struct Case {
    const char* what;
    std::vector<uint8_t> program;
    uint16_t addr;
    uint8_t kind;
    DoResult want;
  };
  const std::vector<uint8_t> load = {0x3A, 0x00, 0x20};   // LD A,(2000h): 13 T-states
  const std::vector<uint8_t> store = {0x32, 0x00, 0x20};  // LD (2000h),A
  const std::vector<uint8_t> push = {0xC5};               // PUSH BC: writes 7FFFh and 7FFEh
  const Case cases[] = {
      {"read, kind 1", load, 0x2000, 1, {13, 0x2000, 1}},
      {"read, kind 2", load, 0x2000, 2, {13, 0, 0}},
      {"read, kind 3", load, 0x2000, 3, {13, 0x2000, 1}},
      {"write, kind 2", store, 0x2000, 2, {13, 0x2000, 2}},
      {"write, kind 1", store, 0x2000, 1, {13, 0, 0}},
      {"write, kind 3", store, 0x2000, 3, {13, 0x2000, 2}},
      {"opcode fetch", load, 0x0100, 3, {13, 0, 0}},
      {"operand fetch", load, 0x0101, 3, {13, 0, 0}},
      {"second byte of a push", push, 0x7FFE, 2, {11, 0x7FFE, 2}},
  };
  for (bool running : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (running ? " (Run)" : " (Step)"));
      Load(c.program);
      dbg.ClearMemBreakpoints();
      dbg.SetMemBreakpoint(c.addr, c.kind, 1);
      dbg.SetBreakpointsEnabled(true);
      dbg.SetStepMode(true);
      if (running) dbg.SetRunMode(true);
      dbg.SetDoStep(true);
      const uint64_t before = computer->Cycles();
      EXPECT_EQ(computer->Do(), c.want);
      const bool hit = c.want.kind != 0;
      // A hit reports the T-states but leaves the counters behind.
      EXPECT_EQ(computer->Cycles(), before + (hit ? 0 : c.want.tstates));
      EXPECT_EQ(dbg.RunMode(), running && !hit);
      EXPECT_TRUE(dbg.StepMode());
    }
  }
  // With breakpoints off nothing matches.
  Load(load);
  dbg.SetMemBreakpoint(0x2000, 3, 1);
  dbg.SetBreakpointsEnabled(false);
  dbg.SetDoStep(true);
  EXPECT_EQ(computer->Do(), (DoResult{13, 0, 0}));
}

TEST_F(StepMode, HistoryHoldsTheStatesBeforeEachStep) {
  for (int64_t size : {1, 3}) {
    Load({});
    dbg.CpuHistoryClear();
    dbg.SetCpuHistoryEnabled(true);
    dbg.SetCpuHistoryStarted(true);
    dbg.SetCpuHistoryMaxSize(size);
    dbg.SetStepMode(true);
    for (int i = 0; i < 10; ++i) {
      dbg.SetDoStep(true);
      computer->Do();
    }
    ASSERT_EQ(dbg.CpuHistorySize(), size);
    for (int64_t i = 0; i < size; ++i) EXPECT_EQ(dbg.CpuHistory(i)->PC, 0x109 - i);
  }
  // A breakpoint stop executes nothing and records nothing.
  Set(1, "A=0");
  Run();
  computer->Do();
  const int64_t n = dbg.CpuHistorySize();
  const uint16_t newest = dbg.CpuHistory(0)->PC;
  EXPECT_EQ(computer->Do(), (DoResult{0, 1, 0}));
  EXPECT_EQ(dbg.CpuHistorySize(), n);
  EXPECT_EQ(dbg.CpuHistory(0)->PC, newest);
}

TEST_F(StepMode, HistoryWhileConditionsAreChecked) {
  Load({});
  Set(1, "A=1");  // never holds, but needs the full state at every checked step
  dbg.SetCpuHistoryEnabled(true);
  dbg.SetCpuHistoryStarted(true);
  dbg.SetCpuHistoryMaxSize(10);
  Run();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  ASSERT_EQ(dbg.CpuHistorySize(), 4);
  for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(dbg.CpuHistory(i)->PC, 0x103 - i);
}

TEST_F(StepMode, ContextReadsRegistersAndMemory) {
  Load({0x34, 0x12});
  z80::CPU s = computer->GetCPUState();
  s.B = 0x12;
  s.C = 0x34;
  s.Flags.Z = true;
  s.Flags.C = true;
  s.AAlt = 0x77;
  computer->SetCPUState(s);
  const condexpr::Context ctx = debug::getContext(*computer);
  struct Case {
    const char* text;
    bool want;
  };
  const Case cases[] = {
      {"BC=1234H AND ZF AND CF AND NOT SF", true},
      {"AF=41H", true},
      {"PEEKW(PC)=1234H", true},
      {"PEEK(101H)=12H AND PC=100H", true},
  };
  for (const auto& c : cases) {
    auto bp = debug::breakpoint::NewBreakpoint(c.text);
    ASSERT_TRUE(bp) << c.text;
    bp->SetEnabled(true);
    EXPECT_EQ(bp->Hit(ctx), c.want) << c.text;
  }
  EXPECT_EQ(ctx.aAlt, 0x77);
}

}  // namespace
