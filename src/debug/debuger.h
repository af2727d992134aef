#pragma once
// The debugger: execution modes, the numbered and memory breakpoint tables and the CPU history.
// Every access happens under the machine lock (ruzoz240/machine.h); the caller holds it, so no table
// changes while the emulator walks it.
//
// States: Off (stepMode false), Step (stepMode, not runMode: one instruction per requested step) and
// Run (stepMode and runMode: every instruction, with breakpoint checks).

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

  // Switching step mode on always starts in the Step state; switching it off ends run mode too.
  void SetStepMode(bool step) {
    runMode_ = false;
    stepMode_ = step;
  }
  bool StepMode() const { return stepMode_; }

  // Run mode restarts the step count, so the first step after "run" is not checked.
  void SetRunMode(bool run) {
    if (run) runInst_ = 0;
    runMode_ = run;
  }
  bool RunMode() const { return runMode_; }

  void SetDoStep(bool on) { doStep_ = on; }
  // A requested step is taken once.
  bool DoStep() {
    if (!doStep_) return false;
    doStep_ = false;
    return true;
  }

  uint64_t RunInst() { return runInst_++; }

  void SetBreakpointsEnabled(bool enabled) { breakpointsEnabled_ = enabled; }
  bool BreakpointsEnabled() const { return breakpointsEnabled_; }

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
  const std::vector<std::pair<uint16_t, breakpoint::Breakpoint>>& Breakpoints() const { return breakpoints_; }

  // Walks the table in ascending number; the first breakpoint that holds past its pass count stops the
  // machine (run mode off). Nothing is looked at unless breakpoints are on and the machine runs.
  BreakpointCheck CheckBreakpoints(const breakpoint::Context& ctx);
  // Would CheckBreakpoints look at any breakpoint? Lets the caller skip building a context.
  bool WillCheckBreakpoints() const { return breakpointsEnabled_ && runMode_ && !breakpoints_.empty(); }
  // False while every enabled breakpoint is a PC breakpoint: then a context holding only PC will do.
  bool NeedsFullContext() const { return needsFullContext_; }
  // While every enabled breakpoint is a PC breakpoint: does one of them name this address? Where none
  // does, CheckBreakpoints would find nothing, so the caller may skip it.
  bool PCMarked(uint16_t pc) const { return (pcMarks_[pc >> 6] >> (pc & 63)) & 1; }
  // True when every enabled breakpoint is answered by the probes and MayHold can rule them all out.
  bool ProbesDecide() const { return anyTabled_; }
  // The register slots the probes read.
  uint32_t ProbeNeeds() const { return probeNeeds_; }
  // With ProbesDecide, on a context holding the ProbeNeeds registers: false when no enabled breakpoint
  // holds, so CheckBreakpoints would find nothing; true when one may (CheckBreakpoints then decides, on a
  // full context).
  bool MayHold(const breakpoint::Context& ctx) const {
    const uint8_t* b = ctx.bytes();
    // The byte probes come from tables, one lookup per register (all flag probes share F's).
    uint64_t bits = wordPairBits(b) ^ wordPairInvert_;
    for (size_t i = 0; i < byteRegs_.size(); ++i) bits |= byteTables_[i * 256 + b[byteRegs_[i]]];
    return (anyTable_[bits >> 6] >> (bits & 63)) & 1;
  }
  // A context the stepping loop refills each step instead of building one.
  breakpoint::Context& StepContext() { return stepContext_; }

  // Memory breakpoints: kind 1 read, 2 write, 3 either, 0 none, per address. A range running past FFFFh
  // stops at FFFFh.
  void SetMemBreakpoint(uint16_t address, uint8_t typ, uint16_t size);
  void ClearMemBreakpoints() {
    memBreakpoints_.fill(0);
    memBreakpointCount_ = 0;
  }
  uint8_t MemBreakpoint(uint16_t address) const { return memBreakpoints_[address]; }
  MemBreakpointCheck CheckMemBreakpoints(const z80::core::MemAccessLog& accessMap) {
    if (!breakpointsEnabled_ || memBreakpointCount_ == 0) return {};
    return matchMemBreakpoints(accessMap);
  }

  // CPU history, newest first.
  void SetCpuHistoryEnabled(bool enable) { cpuHistoryEnabled_ = enable; }
  bool CpuHistoryEnabled() const { return cpuHistoryEnabled_; }
  void SetCpuHistoryStarted(bool started) { cpuHistoryStarted_ = started; }
  bool CpuHistoryStarted() const { return cpuHistoryStarted_; }
  // 0 to 1,000,000; anything else is refused with a level E line. A smaller maximum takes effect at the
  // next insertion.
  void SetCpuHistoryMaxSize(int64_t size);
  int64_t CpuHistoryMaxSize() const { return cpuHistoryMaxSize_; }
  // Records state when history is enabled, started and allowed a positive size.
  void SaveHistory(const z80::CPU& state);
  bool RecordsHistory() const { return cpuHistoryEnabled_ && cpuHistoryStarted_ && cpuHistoryMaxSize_ > 0; }
  int64_t CpuHistorySize() const { return static_cast<int64_t>(historyCount_); }
  // No record (and a level W line) for an index out of range.
  std::optional<z80::CPU> CpuHistory(int64_t index) const;
  void CpuHistoryClear();

 private:
  MemBreakpointCheck matchMemBreakpoints(const z80::core::MemAccessLog& accessMap);
  std::pair<uint16_t, breakpoint::Breakpoint>* find(uint16_t number);
  const std::pair<uint16_t, breakpoint::Breakpoint>* find(uint16_t number) const;

  bool stepMode_ = false;
  bool doStep_ = false;
  bool runMode_ = false;
  uint64_t runInst_ = 0;
  bool breakpointsEnabled_ = false;

  // Rebuilds what the per-step walk precomputes from the table.
  void updateNeeds();
  void buildTests();
  BreakpointCheck checkPlanned(const breakpoint::Context& ctx);
  BreakpointCheck checkEach(const breakpoint::Context& ctx);
  // A breakpoint that holds: counts a pass, or, with its pass count used up, stops the machine.
  bool stopsAt(breakpoint::Breakpoint& bp);

  std::vector<std::pair<uint16_t, breakpoint::Breakpoint>> breakpoints_;  // sorted by number
  bool needsFullContext_ = false;
  std::array<uint64_t, 0x10000 / 64> pcMarks_{};  // the enabled PC breakpoints' addresses
  // The enabled breakpoints in ascending number. One whose test is a truth table over register probes
  // (PC and SP breakpoints, most conditions) reads its answer from the bits of probes_, all computed
  // in one pass; the others are asked through Hit.
  struct Planned {
    uint32_t index;  // into breakpoints_
    bool tabled;
    uint8_t first, count;  // its probes
    uint64_t table;
  };
  std::vector<Planned> plan_;
  std::vector<condexpr::FlatCode::Probe> probes_;
  uint32_t probeNeeds_ = 0;  // register slots the probes read
  // probes_ again, sorted by how the value is read so each loop is free of branches. Every test becomes
  // "v - lo < width" (unsigned), bit pos of the probe bits, then flipped where invert_ says.
  struct ByteTest {
    uint8_t off, mask, pos;
    uint32_t lo, width;
  };
  struct WordTest {
    uint8_t off, pos;
    uint32_t lo, width;
  };
  struct PairTest {
    uint8_t lo8, hi8, pos;
    uint16_t mask;
    uint32_t lo, width;
  };
  std::vector<ByteTest> byteTests_;
  std::vector<WordTest> wordTests_;
  std::vector<PairTest> pairTests_;
  uint64_t invert_ = 0;
  // With every enabled breakpoint tabled and few probes: bit i says whether some breakpoint's table
  // holds for probe bits i, so a step where none holds costs one lookup.
  bool anyTabled_ = false;
  std::vector<uint64_t> anyTable_;
  static constexpr size_t kMaxAnyProbes = 12;
  // With anyTabled_: for each byte register the probes read, the probe bits (flips applied) for each of
  // its 256 values; there are at most kMaxAnyProbes bits.
  std::vector<uint8_t> byteRegs_;
  std::vector<uint16_t> byteTables_;
  uint64_t wordPairInvert_ = 0;
  uint64_t probeBits(const uint8_t* b) const {
    uint64_t bits = 0;
    for (const ByteTest& t : byteTests_)
      bits |= uint64_t{(static_cast<uint32_t>(b[t.off] & t.mask) - t.lo) < t.width} << t.pos;
    return (bits | wordPairBits(b)) ^ invert_;
  }
  uint64_t wordPairBits(const uint8_t* b) const {
    uint64_t bits = 0;
    for (const WordTest& t : wordTests_) {
      uint16_t w;
      __builtin_memcpy(&w, b + t.off, sizeof w);
      bits |= uint64_t{(uint32_t{w} - t.lo) < t.width} << t.pos;
    }
    for (const PairTest& t : pairTests_) {
      const auto v = static_cast<uint32_t>((b[t.lo8] | b[t.hi8] << 8) & t.mask);
      bits |= uint64_t{(v - t.lo) < t.width} << t.pos;
    }
    return bits;
  }
  breakpoint::Context stepContext_;
  bool cpuHistoryEnabled_ = false;
  bool cpuHistoryStarted_ = false;
  int64_t cpuHistoryMaxSize_ = 0;
  // A ring in chronological order: the oldest entry at historyStart_. It grows up to the maximum and
  // then reuses its slots, so recording allocates nothing in the steady state.
  std::vector<z80::CPU> history_;
  size_t historyStart_ = 0;
  size_t historyCount_ = 0;
  std::array<uint8_t, 0x10000> memBreakpoints_{};
  uint32_t memBreakpointCount_ = 0;  // entries not 0: with none, a step's log is not looked at
};

// The one debugger of the process, in the Off state.
std::unique_ptr<Debugger> NewDebugger();

}  // namespace debug
