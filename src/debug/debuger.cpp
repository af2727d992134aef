#include "debug/debuger.h"

#include <algorithm>

#include "logger/logger.h"

namespace debug {

std::unique_ptr<Debugger> NewDebugger() {
  return std::make_unique<Debugger>();
}

std::pair<uint16_t, breakpoint::Breakpoint>* Debugger::find(uint16_t number) {
  auto it = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), number,
                             [](const auto& e, uint16_t n) { return e.first < n; });
  return it != breakpoints_.end() && it->first == number ? &*it : nullptr;
}

const std::pair<uint16_t, breakpoint::Breakpoint>* Debugger::find(uint16_t number) const {
  return const_cast<Debugger*>(this)->find(number);
}

common::Error Debugger::SetBreakpoint(uint16_t number, std::string_view exp) {
  auto bp = breakpoint::NewBreakpoint(exp);
  if (!bp) return bp.error();
  if (auto* e = find(number)) {
    e->second = std::move(*bp);
  } else {
    auto it = std::lower_bound(breakpoints_.begin(), breakpoints_.end(), number,
                               [](const auto& e, uint16_t n) { return e.first < n; });
    breakpoints_.emplace(it, number, std::move(*bp));
  }
  updateNeeds();
  return {};
}

void Debugger::updateNeeds() {
  needsFullContext_ = std::any_of(breakpoints_.begin(), breakpoints_.end(), [](const auto& e) {
    return e.second.Enabled() && e.second.Type() != breakpoint::BreakpointType::PC;
  });
  pcMarks_.fill(0);
  for (const auto& [number, bp] : breakpoints_) {
    if (bp.Enabled() && bp.Type() == breakpoint::BreakpointType::PC)
      pcMarks_[bp.Addr() >> 6] |= uint64_t{1} << (bp.Addr() & 63);
  }
  plan_.clear();
  probes_.clear();
  probeNeeds_ = 0;
  constexpr size_t kMaxProbes = 64;
  auto registerProbe = [](uint8_t slot, uint8_t outcomes, uint16_t k) {
    const condexpr::SlotInfo info = condexpr::SlotInfoOf(slot);
    return condexpr::FlatCode::Probe{info.off, static_cast<uint8_t>(info.off + 1), 0xFF, outcomes, 0xFFFF, k};
  };
  for (size_t i = 0; i < breakpoints_.size(); ++i) {
    const breakpoint::Breakpoint& bp = breakpoints_[i].second;
    if (!bp.Enabled()) continue;
    Planned p{static_cast<uint32_t>(i), false, static_cast<uint8_t>(probes_.size()), 0, 0};
    const condexpr::FlatCode* flat = bp.Flat();
    if (bp.Type() == breakpoint::BreakpointType::PC || bp.Type() == breakpoint::BreakpointType::SP) {
      if (probes_.size() < kMaxProbes) {
        const bool pc = bp.Type() == breakpoint::BreakpointType::PC;
        const uint8_t slot = pc ? condexpr::kPC : condexpr::kSP;
        probes_.push_back(
            registerProbe(slot, pc ? condexpr::FlatCode::kOutcomeEq : condexpr::FlatCode::kOutcomeGe, bp.Addr()));
        probeNeeds_ |= uint32_t{1} << slot;
        p.tabled = true, p.count = 1, p.table = 0b10;
      }
    } else if (flat != nullptr && flat->Tabled() && probes_.size() + flat->Probes().size() <= kMaxProbes) {
      probes_.insert(probes_.end(), flat->Probes().begin(), flat->Probes().end());
      probeNeeds_ |= flat->Needs();
      p.tabled = true, p.count = static_cast<uint8_t>(flat->Probes().size()), p.table = flat->Table();
    }
    plan_.push_back(p);
  }
  buildTests();
}

namespace {

// The values v (0 to FFFFh) for which a probe holds, as v - lo < width (unsigned) and a flip.
struct Range {
  uint32_t lo, width;
  bool invert;
};

Range rangeOf(uint8_t outcomes, uint64_t k) {
  outcomes &= 0b111;
  if (k > 0xFFFF) return {0, (outcomes & 1) ? 0x10000u : 0u, false};  // every value is below k
  bool invert = false;
  if (outcomes == 0b101) invert = true, outcomes = 0b010;  // "not equal" is the gap in the middle
  if (outcomes == 0) return {0, 0, invert};
  const uint32_t bounds[] = {0, static_cast<uint32_t>(k), static_cast<uint32_t>(k) + 1, 0x10000};
  const int first = __builtin_ctz(outcomes), last = 31 - __builtin_clz(outcomes);
  return {bounds[first], bounds[last + 1] - bounds[first], invert};
}

}  // namespace

void Debugger::buildTests() {
  byteTests_.clear();
  wordTests_.clear();
  pairTests_.clear();
  invert_ = 0;
  for (size_t i = 0; i < probes_.size(); ++i) {
    const condexpr::FlatCode::Probe& p = probes_[i];
    const Range r = rangeOf(p.outcomes, p.k);
    const auto pos = static_cast<uint8_t>(i);
    invert_ |= uint64_t{r.invert} << i;
    const auto mask = static_cast<uint16_t>(p.valueMask & (0xFF | p.hiMask << 8));
    if (p.hiMask == 0 || mask <= 0xFF) {
      byteTests_.push_back({p.lo, static_cast<uint8_t>(mask), pos, r.lo, r.width});
    } else if (p.hi == p.lo + 1 && mask == 0xFFFF) {
      wordTests_.push_back({p.lo, pos, r.lo, r.width});
    } else {
      pairTests_.push_back({p.lo, p.hi, pos, mask, r.lo, r.width});
    }
  }
  anyTabled_ = probes_.size() <= kMaxAnyProbes &&
               std::all_of(plan_.begin(), plan_.end(), [](const Planned& p) { return p.tabled; });
  anyTable_.clear();
  byteRegs_.clear();
  byteTables_.clear();
  wordPairInvert_ = invert_;
  if (!anyTabled_) return;
  static_assert(kMaxAnyProbes <= 16, "the byte tables hold 16 probe bits");
  for (const ByteTest& t : byteTests_) {
    const auto at = std::find(byteRegs_.begin(), byteRegs_.end(), t.off);
    const size_t reg = static_cast<size_t>(at - byteRegs_.begin());
    if (at == byteRegs_.end()) {
      byteRegs_.push_back(t.off);
      byteTables_.resize(byteTables_.size() + 256, 0);
    }
    const bool flip = (invert_ >> t.pos) & 1;
    wordPairInvert_ &= ~(uint64_t{1} << t.pos);
    for (uint32_t v = 0; v < 256; ++v) {
      const bool holds = (((v & t.mask) - t.lo) < t.width) != flip;
      byteTables_[reg * 256 + v] |= static_cast<uint16_t>(uint32_t{holds} << t.pos);
    }
  }
  const uint32_t combos = uint32_t{1} << probes_.size();
  anyTable_.assign(std::max<uint32_t>(1, combos / 64), 0);
  for (uint32_t bits = 0; bits < combos; ++bits) {
    bool any = false;
    for (const Planned& p : plan_) any |= (p.table >> ((bits >> p.first) & ((uint64_t{1} << p.count) - 1))) & 1;
    anyTable_[bits >> 6] |= uint64_t{any} << (bits & 63);
  }
}

void Debugger::SetBreakpointEnabled(uint16_t number, bool enabled) {
  if (auto* e = find(number)) {
    e->second.SetEnabled(enabled);
    updateNeeds();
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
  if (!breakpointsEnabled_ || !runMode_) return {};
  // A register the probes read is missing: each breakpoint answers for itself (and says so).
  if ((ctx.present & probeNeeds_) != probeNeeds_) [[unlikely]]
    return checkEach(ctx);
  return checkPlanned(ctx);
}

BreakpointCheck Debugger::checkPlanned(const breakpoint::Context& ctx) {
  const uint64_t bits = probeBits(ctx.bytes());
  if (anyTabled_ && !((anyTable_[bits >> 6] >> (bits & 63)) & 1)) return {};
  for (const Planned& p : plan_) {
    auto& [number, bp] = breakpoints_[p.index];
    // A tabled answer that holds is confirmed through Hit, which also writes the breakpoint's log line.
    const bool hit =
        p.tabled ? ((p.table >> ((bits >> p.first) & ((uint64_t{1} << p.count) - 1))) & 1) && bp.Hit(ctx) : bp.Hit(ctx);
    if (hit && stopsAt(bp)) return {true, number};
  }
  return {};
}

BreakpointCheck Debugger::checkEach(const breakpoint::Context& ctx) {
  for (auto& [number, bp] : breakpoints_) {
    if (bp.Hit(ctx) && stopsAt(bp)) return {true, number};
  }
  return {};
}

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
  const uint32_t end = std::min<uint32_t>(uint32_t{address} + size, 0x10000);
  for (uint32_t a = address; a < end; ++a) {
    memBreakpointCount_ += (typ != 0) - (memBreakpoints_[a] != 0);
    memBreakpoints_[a] = typ;
  }
}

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
    const size_t cap = std::min(max, std::max<size_t>(64, history_.size() * 2));
    std::vector<z80::CPU> grown;
    grown.reserve(cap);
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
  const size_t chrono = historyCount_ - 1 - static_cast<size_t>(index);
  return history_[(historyStart_ + chrono) % history_.size()];
}

void Debugger::CpuHistoryClear() {
  history_.clear();
  history_.shrink_to_fit();
  historyStart_ = 0;
  historyCount_ = 0;
}

}  // namespace debug
