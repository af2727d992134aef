#pragma once
// The debugger: execution modes, the numbered and memory breakpoint tables and the CPU history.
// Every access happens under the machine lock (machine/machine.h); the caller holds it, so no table
// changes while the emulator walks it.
//
// States: Off (stepMode false), Step (stepMode, not runMode: one instruction per requested step) and
// Run (stepMode and runMode: every instruction, with breakpoint checks). In step mode the computer's Do
// hands its step to Step (debug/stepmode.cpp); the breakpoint checks of the Run state go through the plan
// of debug/breakpoint/plan.h.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "debug/breakpoint/breakpoint.h"
#include "debug/breakpoint/plan.h"
#include "ruzoz240/computer.h"
#include "z80/core/cpu.h"
#include "z80/cpu.h"

namespace debug {

struct BreakpointCheck {
  bool hit = false;
  uint16_t number = 0;
};

struct MemBreakpointCheck {
  bool hit = false;
  uint16_t address = 0;
  uint8_t kind = 0;
};

inline constexpr int64_t kCpuHistoryLimit = 1'000'000;

class Debugger {
 public:
  Debugger() = default;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // The computer whose steps the debugger takes over in step mode; its hook follows the mode from now on.
  void Attach(ruzoz240::ComputerType& theComputer) {
    computer = &theComputer;
    installHook();
  }

  // Switching step mode on always starts in the Step state; switching it off ends run mode too.
  void SetStepMode(bool step) {
    runMode = false;
    stepMode = step;
    installHook();
  }
  bool StepMode() const { return stepMode; }

  // Run mode restarts the step count, so the first step after "run" is not checked.
  void SetRunMode(bool run) {
    if (run) runInst = 0;
    runMode = run;
  }
  bool RunMode() const { return runMode; }
  // "Off", "Step" or "Run".
  std::string_view State() const {
    if (!stepMode) return "Off";
    return runMode ? "Run" : "Step";
  }

  void SetDoStep(bool on) { doStep = on; }
  // A requested step is taken once.
  bool DoStep() {
    if (!doStep) return false;
    doStep = false;
    return true;
  }

  uint64_t RunInst() { return runInst++; }

  void SetBreakpointsEnabled(bool enabled) {
    breakpointsEnabled = enabled;
    syncAccessLog();
  }
  bool BreakpointsEnabled() const { return breakpointsEnabled; }

  // Numbered breakpoints. A refused text leaves any breakpoint stored under the number in force; a new
  // one starts disabled with pass counter and pass count 0.
  common::Error SetBreakpoint(uint16_t number, std::string_view exp);
  void SetBreakpointEnabled(uint16_t number, bool enabled);
  bool BreakpointEnabled(uint16_t number) const;
  void SetBreakpointPassCount(uint16_t number, uint16_t count);
  std::string BPExpression(uint16_t number) const;
  // The breakpoint stored under number, or nullptr.
  const breakpoint::Breakpoint* Breakpoint(uint16_t number) const;
  // The table in ascending number.
  const breakpoint::Table& Breakpoints() const { return breakpoints; }
  // What the Run state precomputed from the table.
  const breakpoint::BreakpointPlan& Plan() const { return plan; }

  // Walks the table in ascending number; the first breakpoint that holds past its pass count stops the
  // machine (run mode off). Nothing is looked at unless breakpoints are on and the machine runs.
  BreakpointCheck CheckBreakpoints(const breakpoint::Context& ctx);

  // Memory breakpoints: kind 1 read, 2 write, 3 either, 0 none, per address. A range running past FFFFh
  // stops at FFFFh.
  void SetMemBreakpoint(uint16_t address, uint8_t typ, uint16_t size);
  void ClearMemBreakpoints() {
    memBreakpoints.fill(0);
    memBreakpointCount = 0;
    syncAccessLog();
  }
  uint8_t MemBreakpoint(uint16_t address) const { return memBreakpoints[address]; }
  MemBreakpointCheck CheckMemBreakpoints(const z80::core::MemAccessLog& accessMap) {
    if (!breakpointsEnabled || memBreakpointCount == 0) return {};
    return matchMemBreakpoints(accessMap);
  }

  // CPU history, newest first.
  void SetCpuHistoryEnabled(bool enable) { cpuHistoryEnabled = enable; }
  bool CpuHistoryEnabled() const { return cpuHistoryEnabled; }
  void SetCpuHistoryStarted(bool started) { cpuHistoryStarted = started; }
  bool CpuHistoryStarted() const { return cpuHistoryStarted; }
  // 0 to 1,000,000; anything else is refused with a level E line. A smaller maximum takes effect at the
  // next insertion.
  void SetCpuHistoryMaxSize(int64_t size);
  int64_t CpuHistoryMaxSize() const { return cpuHistoryMaxSize; }
  // Records state when history is enabled, started and allowed a positive size.
  void SaveHistory(const z80::CPU& state);
  bool RecordsHistory() const { return cpuHistoryEnabled && cpuHistoryStarted && cpuHistoryMaxSize > 0; }
  int64_t CpuHistorySize() const { return static_cast<int64_t>(historyCount); }
  // No record (and a level W line) for an index out of range.
  std::optional<z80::CPU> CpuHistory(int64_t index) const;
  void CpuHistoryClear();

  // The step-mode path of the computer's Do (debug/stepmode.cpp).
  ruzoz240::DoResult Step(ruzoz240::ComputerType& m);

 private:
  MemBreakpointCheck matchMemBreakpoints(const z80::core::MemAccessLog& accessMap);
  breakpoint::Table::value_type* find(uint16_t number);
  const breakpoint::Table::value_type* find(uint16_t number) const;

  // The hook's function: Step on the debugger that installed it.
  static ruzoz240::DoResult stepHook(void* debugger, ruzoz240::ComputerType& computer);
  void installHook() {
    if (computer != nullptr)
      computer->SetStepHook(stepMode ? ruzoz240::StepHook{&stepHook, this} : ruzoz240::StepHook{});
    syncAccessLog();
  }
  // The core's memory-access log costs every data access; only a memory breakpoint that can fire reads
  // it, so the core keeps it just while one can.
  void syncAccessLog() {
    if (computer != nullptr) computer->Cpu().SetMemAccessLog(stepMode && breakpointsEnabled && memBreakpointCount != 0);
  }

  ruzoz240::ComputerType* computer = nullptr;
  bool stepMode = false;
  bool doStep = false;
  bool runMode = false;
  uint64_t runInst = 0;
  bool breakpointsEnabled = false;

  // Would CheckBreakpoints look at any breakpoint? Lets the step skip building a context.
  bool willCheckBreakpoints() const { return breakpointsEnabled && runMode && !breakpoints.empty(); }
  BreakpointCheck checkEach(const breakpoint::Context& ctx);
  // A breakpoint that holds: counts a pass, or, with its pass count used up, stops the machine.
  bool stopsAt(breakpoint::Breakpoint& bp);

  breakpoint::Table breakpoints;
  breakpoint::BreakpointPlan plan;
  breakpoint::Context stepContext;  // refilled by each checked step instead of built afresh
  bool cpuHistoryEnabled = false;
  bool cpuHistoryStarted = false;
  int64_t cpuHistoryMaxSize = 0;
  // A ring in chronological order: the oldest entry at historyStart. It grows up to the maximum and
  // then reuses its slots, so recording allocates nothing in the steady state.
  std::vector<z80::CPU> history;
  size_t historyStart = 0;
  size_t historyCount = 0;
  std::array<uint8_t, 0x10000> memBreakpoints{};
  uint32_t memBreakpointCount = 0;  // entries not 0: with none, a step's log is not looked at
};

// The one debugger of the process, in the Off state.
std::unique_ptr<Debugger> NewDebugger();

}  // namespace debug
