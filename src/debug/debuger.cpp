/*
 * Decides when the debugged machine stops and records the CPU states leading there. Numbered
 * breakpoints sit in a table sorted by number, and a plan is rebuilt from it whenever an
 * expression or enabled flag changes; checks before an instruction go through that plan. Memory
 * breakpoints are matched against the accesses of an instruction that has run. A stop of either
 * kind clears runMode.
 */
#include "debug/debuger.h"

#include <algorithm>

#include "logger/logger.h"

namespace debug {

std::unique_ptr<Debugger> NewDebugger() {
  return std::make_unique<Debugger>();
}

breakpoint::Table::value_type* Debugger::find(uint16_t number) {
  auto it = std::lower_bound(breakpoints.begin(), breakpoints.end(), number,
                             [](const auto& e, uint16_t n) { return e.first < n; });
  return it != breakpoints.end() && it->first == number ? &*it : nullptr;
}

const breakpoint::Table::value_type* Debugger::find(uint16_t number) const {
  return const_cast<Debugger*>(this)->find(number);
}

common::Error Debugger::SetBreakpoint(uint16_t number, std::string_view exp) {
  auto bp = breakpoint::NewBreakpoint(exp);
  if (!bp) return bp.error();
  if (auto* e = find(number)) {
    // The replacement is a fresh breakpoint, so the number also loses its enabled state and pass
    // count.
    e->second = std::move(*bp);
  } else {
    // Inserting at the lower bound keeps the numbers ascending, which the binary search in find
    // relies on.
    auto it = std::lower_bound(breakpoints.begin(), breakpoints.end(), number,
                               [](const auto& e, uint16_t n) { return e.first < n; });
    breakpoints.emplace(it, number, std::move(*bp));
  }
  plan.Build(breakpoints);
  return {};
}

void Debugger::SetBreakpointEnabled(uint16_t number, bool enabled) {
  if (auto* e = find(number)) {
    e->second.SetEnabled(enabled);
    plan.Build(breakpoints);
  }
}

bool Debugger::BreakpointEnabled(uint16_t number) const {
  const auto* e = find(number);
  return e != nullptr && e->second.Enabled();
}

void Debugger::SetBreakpointPassCount(uint16_t number, uint16_t count) {
  if (auto* e = find(number)) {
    e->second.SetPass(0);
    e->second.SetPassCount(count);
  }
}

std::string Debugger::BPExpression(uint16_t number) const {
  const auto* e = find(number);
  return e ? e->second.Expression() : std::string();
}

const breakpoint::Breakpoint* Debugger::Breakpoint(uint16_t number) const {
  const auto* e = find(number);
  return e ? &e->second : nullptr;
}

BreakpointCheck Debugger::CheckBreakpoints(const breakpoint::Context& ctx) {
  if (!breakpointsEnabled || !runMode) return {};
  // A register the probes read is missing: each breakpoint answers for itself (and says so).
  if ((ctx.present & plan.ProbeNeeds()) != plan.ProbeNeeds()) [[unlikely]]
    return checkEach(ctx);
  const auto* stop = plan.FirstStop(breakpoints, ctx, [this](breakpoint::Breakpoint& bp) { return stopsAt(bp); });
  return stop != nullptr ? BreakpointCheck{true, stop->first} : BreakpointCheck{};
}

BreakpointCheck Debugger::checkEach(const breakpoint::Context& ctx) {
  for (auto& [number, bp] : breakpoints) {
    // Hit comes first so that only a breakpoint that holds counts a pass; those after the one that
    // stops keep their counters.
    if (bp.Hit(ctx) && stopsAt(bp)) return {true, number};
  }
  return {};
}

// With a pass count of 2, the first two holds raise the counter to 1 and 2 and the third stops the
// machine. The counter is then 0 again, so the same cycle repeats after a resume.
bool Debugger::stopsAt(breakpoint::Breakpoint& bp) {
  if (bp.Pass() < bp.PassCount()) {
    bp.IncPass();
    return false;
  }
  bp.SetPass(0);
  runMode = false;
  return true;
}

void Debugger::SetMemBreakpoint(uint16_t address, uint8_t typ, uint16_t size) {
  // The sum and the loop counter need 32 bits: FFF0h plus size 20h is 10010h, cut to 10000h, so 16
  // addresses are set. Size 0 sets none.
  const uint32_t end = std::min<uint32_t>(uint32_t{address} + size, 0x10000);
  for (uint32_t a = address; a < end; ++a) {
    // Adds 1, 0 or -1, so the count stays equal to the nonzero entries even when a kind is
    // overwritten by another.
    memBreakpointCount += (typ != 0) - (memBreakpoints[a] != 0);
    memBreakpoints[a] = typ;
  }
  syncAccessLog();
}

MemBreakpointCheck Debugger::matchMemBreakpoints(const z80::core::MemAccessLog& accessMap) {
  for (const auto& access : accessMap) {
    const uint8_t kind = memBreakpoints[access.addr];
    if (kind == 0) continue;
    if (kind == 3 || kind == access.kind) {
      runMode = false;
      return {true, access.addr, access.kind};
    }
  }
  return {};
}

void Debugger::SetCpuHistoryMaxSize(int64_t size) {
  if (size < 0 || size > kCpuHistoryLimit) {
    LOG_E("CPU history max size must be positive and up to 1M");
    return;
  }
  cpuHistoryMaxSize = size;
}

void Debugger::SaveHistory(const z80::CPU& state) {
  if (!RecordsHistory()) return;
  const auto max = static_cast<size_t>(cpuHistoryMaxSize);
  // Make room: a shrunk maximum drops the oldest entries now.
  while (historyCount >= max) {
    historyStart = (historyStart + 1) % history.size();
    --historyCount;
  }
  if (historyCount == history.size()) {
    // Doubles from 64 up to the maximum: with a maximum of 100 the sizes are 64, then 100. Copying
    // oldest first lets historyStart go back to 0.
    const size_t cap = std::min(max, std::max<size_t>(64, history.size() * 2));
    std::vector<z80::CPU> grown;
    grown.reserve(cap);
    for (size_t i = 0; i < historyCount; ++i) grown.push_back(history[(historyStart + i) % history.size()]);
    grown.resize(cap);
    history = std::move(grown);
    historyStart = 0;
  }
  history[(historyStart + historyCount) % history.size()] = state;
  ++historyCount;
}

std::optional<z80::CPU> Debugger::CpuHistory(int64_t index) const {
  if (historyCount == 0) {
    LOG_W("CPU history is empty");
    return std::nullopt;
  }
  if (index < 0 || index >= static_cast<int64_t>(historyCount)) {
    LOG_W("CPU history index {} out of range [0:{}]", index, historyCount - 1);
    return std::nullopt;
  }
  // Index 0 is the newest: with 5 entries it gives offset 4 from historyStart, and index 4 gives
  // offset 0, the oldest.
  const size_t chrono = historyCount - 1 - static_cast<size_t>(index);
  return history[(historyStart + chrono) % history.size()];
}

void Debugger::CpuHistoryClear() {
  history.clear();
  history.shrink_to_fit();
  historyStart = 0;
  historyCount = 0;
}

}  // namespace debug
