/*
 * Keeps the breakpoint tables and the CPU history, and decides when a running machine stops.
 * Numbered breakpoints live in a vector sorted by number, which the binary searches and the
 * ascending walk rely on; a change to an entry's condition or enabled state must be followed by a
 * rebuild of the plan. Checks pass through the plan when the context has the registers it reads,
 * and otherwise through each breakpoint in turn. Both routes end in stopsAt, which counts passes
 * and switches run mode off.
 */
#include "debug/debuger.h"

#include <algorithm>

#include "logger/logger.h"

namespace debug {

std::unique_ptr<Debugger> NewDebugger() {
  return std::make_unique<Debugger>();
}

// The pointer is good only until the next insertion, which may move the entries.
breakpoint::Table::value_type* Debugger::find(uint16_t number) {
  auto it = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), number,
                             [](const auto& e, uint16_t n) { return e.first < n; });
  return it != breakpoints_.end() && it->first == number ? &*it : nullptr;
}

const breakpoint::Table::value_type* Debugger::find(uint16_t number) const {
  return const_cast<Debugger*>(this)->find(number);
}

common::Error Debugger::SetBreakpoint(uint16_t number, std::string_view exp) {
  // Compiled before the table is touched, so a refused text changes nothing.
  auto bp = breakpoint::NewBreakpoint(exp);
  if (!bp) return bp.error();
  if (auto* e = find(number)) {
    e->second = std::move(*bp);
  } else {
    auto it = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), number,
                               [](const auto& e, uint16_t n) { return e.first < n; });
    breakpoints_.emplace(it, number, std::move(*bp));
  }
  // Needed after a replacement too: the new breakpoint starts disabled, and the old one's probes
  // must go.
  plan_.Build(breakpoints_);
  return {};
}

void Debugger::SetBreakpointEnabled(uint16_t number, bool enabled) {
  if (auto* e = find(number)) {
    e->second.SetEnabled(enabled);
    plan_.Build(breakpoints_);
  }
}

bool Debugger::BreakpointEnabled(uint16_t number) const {
  const auto* e = find(number);
  return e != nullptr && e->second.Enabled();
}

// No rebuild here, as the plan holds no pass counts; stopsAt reads them from the breakpoint
// itself.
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
  if (!breakpointsEnabled_ || !runMode_) return {};
  // A register the probes read is missing: each breakpoint answers for itself (and says so).
  if ((ctx.present & plan_.ProbeNeeds()) != plan_.ProbeNeeds()) [[unlikely]]
    return checkEach(ctx);
  const auto* stop = plan_.FirstStop(breakpoints_, ctx, [this](breakpoint::Breakpoint& bp) { return stopsAt(bp); });
  return stop != nullptr ? BreakpointCheck{true, stop->first} : BreakpointCheck{};
}

BreakpointCheck Debugger::checkEach(const breakpoint::Context& ctx) {
  for (auto& [number, bp] : breakpoints_) {
    if (bp.Hit(ctx) && stopsAt(bp)) return {true, number};
  }
  return {};
}

// With a pass count of 2, the first two hits raise the counter to 1 and 2 and let the machine run
// on; the third resets it and stops. The reset makes the count start over after the next run.
bool Debugger::stopsAt(breakpoint::Breakpoint& bp) {
  if (bp.Pass() < bp.PassCount()) {
    bp.IncPass();
    return false;
  }
  bp.SetPass(0);
  runMode_ = false;
  return true;
}

void Debugger::SetMemBreakpoint(uint16_t address, uint8_t typ, uint16_t size) {
  // Computed in 32 bits so that the end can be 10000h: address FFF0h with size 20h covers 16
  // entries and does not wrap to 0.
  const uint32_t end = std::min<uint32_t>(uint32_t{address} + size, 0x10000);
  for (uint32_t a = address; a < end; ++a) {
    // Adds 1, 0 or -1 as the entry becomes set, keeps its state or is cleared, so overlapping
    // ranges are not counted twice.
    memBreakpointCount_ += (typ != 0) - (memBreakpoints_[a] != 0);
    memBreakpoints_[a] = typ;
  }
}

// The first match in log order wins, and the result carries the kind of the access, not the kind
// set for the address.
MemBreakpointCheck Debugger::matchMemBreakpoints(const z80::core::MemAccessLog& accessMap) {
  for (const auto& access : accessMap) {
    const uint8_t kind = memBreakpoints_[access.addr];
    if (kind == 0) continue;
    if (kind == 3 || kind == access.kind) {
      runMode_ = false;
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
  cpuHistoryMaxSize_ = size;
}

void Debugger::SaveHistory(const z80::CPU& state) {
  if (!RecordsHistory()) return;
  const auto max = static_cast<size_t>(cpuHistoryMaxSize_);
  // Make room: a shrunk maximum drops the oldest entries now.
  while (historyCount_ >= max) {
    historyStart_ = (historyStart_ + 1) % history_.size();
    --historyCount_;
  }
  if (historyCount_ == history_.size()) {
    // Doubles from 64, capped at the maximum: with a maximum of 100 the ring grows to 64, then
    // 100. The count is below max here, so the new size is larger than the old.
    const size_t cap = std::min(max, std::max<size_t>(64, history_.size() * 2));
    std::vector<z80::CPU> grown;
    grown.reserve(cap);
    // Copied oldest first, which unrolls the ring and allows the start to return to 0.
    for (size_t i = 0; i < historyCount_; ++i) grown.push_back(history_[(historyStart_ + i) % history_.size()]);
    grown.resize(cap);
    history_ = std::move(grown);
    historyStart_ = 0;
  }
  history_[(historyStart_ + historyCount_) % history_.size()] = state;
  ++historyCount_;
}

std::optional<z80::CPU> Debugger::CpuHistory(int64_t index) const {
  if (historyCount_ == 0) {
    LOG_W("CPU history is empty");
    return std::nullopt;
  }
  if (index < 0 || index >= static_cast<int64_t>(historyCount_)) {
    LOG_W("CPU history index {} out of range [0:{}]", index, historyCount_ - 1);
    return std::nullopt;
  }
  // Index 0 is the newest: with 3 entries it becomes chronological position 2.
  const size_t chrono = historyCount_ - 1 - static_cast<size_t>(index);
  return history_[(historyStart_ + chrono) % history_.size()];
}

void Debugger::CpuHistoryClear() {
  history_.clear();
  history_.shrink_to_fit();
  // The start must go back to 0 with the ring empty, since SaveHistory allocates anew and writes
  // relative to it.
  historyStart_ = 0;
  historyCount_ = 0;
}

}  // namespace debug
