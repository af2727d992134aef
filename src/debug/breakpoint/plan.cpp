#include "debug/breakpoint/plan.h"

#include <algorithm>
#include <optional>

namespace debug::breakpoint {

namespace {

// The values v (0 to FFFFh) for which a probe holds, as v - lo < width (unsigned) and a flip.
struct Range {
  uint32_t lo, width;
  bool invert;
};

// Outcome bits 0, 1 and 2 mean below, equal to and above k; adjacent set bits merge into one
// interval. For k = 5, 0b110 gives first = 1 and last = 2, so lo = 5 and width = 10000h - 5. A
// value of 3 then wraps to a huge number when lo is subtracted, and fails.
Range rangeOf(uint8_t outcomes, uint64_t k) {
  outcomes &= 0b111;
  if (k > 0xFFFF) return {0, (outcomes & 1) ? 0x10000u : 0u, false};  // every value is below k
  bool invert = false;
  if (outcomes == 0b101) invert = true, outcomes = 0b010;  // "not equal" is the gap in the middle
  // The bit scans below are undefined for 0, so the empty set has to leave here.
  if (outcomes == 0) return {0, 0, invert};
  const uint32_t bounds[] = {0, static_cast<uint32_t>(k), static_cast<uint32_t>(k) + 1, 0x10000};
  const int first = __builtin_ctz(outcomes), last = 31 - __builtin_clz(outcomes);
  return {bounds[first], bounds[last + 1] - bounds[first], invert};
}

// A PC or SP breakpoint as a probe of its word register (PC equal to the address, SP at or above it);
// adds the register's slot to needs.
condexpr::FlatCode::Probe registerProbe(const Breakpoint& bp, uint32_t& needs) {
  const bool pc = bp.Type() == BreakpointType::PC;
  const uint8_t slot = pc ? condexpr::kPC : condexpr::kSP;
  needs |= uint32_t{1} << slot;
  const condexpr::SlotInfo info = condexpr::SlotInfoOf(slot);
  const uint8_t outcomes = pc ? condexpr::FlatCode::kOutcomeEq : condexpr::FlatCode::kOutcomeGe;
  return condexpr::FlatCode::Probe{info.off, static_cast<uint8_t>(info.off + 1), 0xFF, outcomes, 0xFFFF, bp.Addr()};
}

}  // namespace

void BreakpointPlan::Build(const Table& table) {
  needsFullContext = std::any_of(table.begin(), table.end(), [](const auto& e) {
    return e.second.Enabled() && e.second.Type() != BreakpointType::PC;
  });
  pcMarks.fill(0);
  for (const auto& [number, bp] : table) {
    if (bp.Enabled() && bp.Type() == BreakpointType::PC) pcMarks[bp.Addr() >> 6] |= uint64_t{1} << (bp.Addr() & 63);
  }
  plan.clear();
  probes.clear();
  probeNeeds = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const Breakpoint& bp = table[i].second;
    if (!bp.Enabled()) continue;
    Planned p{static_cast<uint32_t>(i), false, static_cast<uint8_t>(probes.size()), 0, 0};
    const condexpr::FlatCode* flat = bp.Flat();
    if (bp.Type() == BreakpointType::PC || bp.Type() == BreakpointType::SP) {
      if (probes.size() < kMaxProbes) {
        probes.push_back(registerProbe(bp, probeNeeds));
        p.tabled = true, p.count = 1, p.table = 0b10;
      }
    } else if (flat != nullptr && flat->Tabled() && probes.size() + flat->Probes().size() <= kMaxProbes) {
      probes.insert(probes.end(), flat->Probes().begin(), flat->Probes().end());
      probeNeeds |= flat->Needs();
      p.tabled = true, p.count = static_cast<uint8_t>(flat->Probes().size()), p.table = flat->Table();
    }
    plan.push_back(p);
  }
  buildTests();
  buildGuards(table);
}

namespace {

// The fewest of a truth table's probes that must not all fail for it to hold: bit i of the result
// stands for probe i. Empty for a table that never holds; nothing when it holds with every probe
// failing, so that no probe can rule it out.
std::optional<uint32_t> guardProbes(uint64_t table, int count) {
  const uint32_t combos = uint32_t{1} << count;
  std::optional<uint32_t> best;
  for (uint32_t s = 0; s < combos; ++s) {
    if (best && __builtin_popcount(s) >= __builtin_popcount(*best)) continue;
    bool rulesOut = true;
    for (uint32_t x = 0; x < combos && rulesOut; ++x) rulesOut = (x & s) != 0 || !((table >> x) & 1);
    if (rulesOut) best = s;
  }
  return best;
}

}  // namespace

void BreakpointPlan::buildGuards(const Table& table) {
  guardByteOffs.clear();
  guardBytes.clear();
  guardWordOffs.clear();
  guardWords.clear();
  guarded = false;
  guardNeeds = 0;
  fixedShape = kNoFixedShape;
  // The probes of every enabled breakpoint that rule it out, with the register slots they read.
  std::vector<condexpr::FlatCode::Probe> guards;
  uint32_t needs = 0;
  for (const auto& [number, bp] : table) {
    if (!bp.Enabled()) continue;
    if (bp.Type() == BreakpointType::PC || bp.Type() == BreakpointType::SP) {
      guards.push_back(registerProbe(bp, needs));
      continue;
    }
    const condexpr::FlatCode* flat = bp.Flat();
    if (flat == nullptr || !flat->Tabled()) return;
    const auto& probes = flat->Probes();
    const std::optional<uint32_t> s = guardProbes(flat->Table(), static_cast<int>(probes.size()));
    if (!s) return;
    for (size_t i = 0; i < probes.size(); ++i) {
      if ((*s >> i) & 1) guards.push_back(probes[i]);
    }
  }
  // Only the registers the guard probes read: for "A=5 AND NOT ZF" A, without the packed flags.
  for (const condexpr::FlatCode::Probe& p : guards) {
    for (uint8_t slot = 0; slot < condexpr::kPeek; ++slot) {
      const condexpr::SlotInfo info = condexpr::SlotInfoOf(slot);
      const bool word = info.shape == condexpr::SlotShape::Word;
      const bool pair = info.shape == condexpr::SlotShape::Pair;
      auto covers = [&](uint8_t off) {
        return off == info.off || (word && off == info.off + 1) || (pair && off == info.off2);
      };
      if (info.shape != condexpr::SlotShape::None && (covers(p.lo) || (p.hiMask != 0 && covers(p.hi))))
        needs |= uint32_t{1} << slot;
    }
  }
  // Each guard probe over every value of the register it reads, on a context holding only that value.
  std::array<uint8_t, 256> scratch{};
  for (const condexpr::FlatCode::Probe& p : guards) {
    if (p.hi != p.lo + 1 && p.hiMask == 0) {
      auto at = std::find(guardByteOffs.begin(), guardByteOffs.end(), p.lo);
      const size_t n = static_cast<size_t>(at - guardByteOffs.begin());
      if (at == guardByteOffs.end()) {
        guardByteOffs.push_back(p.lo);
        guardBytes.resize(guardBytes.size() + 256, 0);
      }
      for (uint32_t v = 0; v < 256; ++v) {
        scratch[p.lo] = static_cast<uint8_t>(v);
        guardBytes[n * 256 + v] |= static_cast<uint8_t>(p.Holds(scratch.data()));
      }
      continue;
    }
    const std::pair<uint8_t, uint8_t> offs{p.lo, p.hi};
    auto at = std::find(guardWordOffs.begin(), guardWordOffs.end(), offs);
    const size_t n = static_cast<size_t>(at - guardWordOffs.begin());
    if (at == guardWordOffs.end()) {
      guardWordOffs.push_back(offs);
      guardWords.resize(guardWords.size() + 1024, 0);
    }
    uint64_t* bits = guardWords.data() + n * 1024;
    if (p.hi == p.lo + 1 || (p.hiMask == 0xFF && p.valueMask == 0xFFFF)) {
      // The value is the key: the probe holds on up to three runs of it (below, at and above k).
      auto fill = [bits](uint64_t from, uint64_t to) {  // [from, to)
        to = std::min<uint64_t>(to, 0x10000);
        for (uint64_t v = from; v < to;) {
          const uint64_t upto = std::min<uint64_t>(to, (v | 63) + 1);
          const uint64_t width = upto - v;
          bits[v >> 6] |= (width == 64 ? ~uint64_t{0} : ((uint64_t{1} << width) - 1)) << (v & 63);
          v = upto;
        }
      };
      if (p.outcomes & 1) fill(0, p.k);
      if (p.outcomes & 2) fill(p.k, p.k + 1);
      if (p.outcomes & 4) fill(p.k + 1, 0x10000);
    } else {
      for (uint32_t v = 0; v < 0x10000; ++v) {
        scratch[p.lo] = static_cast<uint8_t>(v);
        scratch[p.hi] = static_cast<uint8_t>(v >> 8);
        bits[v >> 6] |= uint64_t{p.Holds(scratch.data())} << (v & 63);
      }
    }
  }
  guardNeeds = needs;
  guarded = true;
  if (guardByteOffs.size() <= kFixedGuards && guardWordOffs.size() <= kFixedGuards) {
    fixedShape = static_cast<uint8_t>(guardByteOffs.size() * (kFixedGuards + 1) + guardWordOffs.size());
    // fixedHold reads only the first fixedShape says of each; the rest stay as they are.
    for (size_t i = 0; i < guardByteOffs.size(); ++i) {
      fixedByteTables[i] = guardBytes.data() + i * 256;
      fixedByteOffs[i] = guardByteOffs[i];
    }
    for (size_t i = 0; i < guardWordOffs.size(); ++i) {
      fixedWordTables[i] = guardWords.data() + i * 1024;
      fixedWordLo[i] = guardWordOffs[i].first;
      fixedWordHi[i] = guardWordOffs[i].second;
    }
  }
}

void BreakpointPlan::buildTests() {
  byteTests.clear();
  wordTests.clear();
  pairTests.clear();
  invert = 0;
  for (size_t i = 0; i < probes.size(); ++i) {
    const condexpr::FlatCode::Probe& p = probes[i];
    const Range r = rangeOf(p.outcomes, p.k);
    const auto pos = static_cast<uint8_t>(i);
    invert |= uint64_t{r.invert} << i;
    const auto mask = static_cast<uint16_t>(p.valueMask & (0xFF | p.hiMask << 8));
    if (p.hiMask == 0 || mask <= 0xFF) {
      byteTests.push_back({p.lo, static_cast<uint8_t>(mask), pos, r.lo, r.width});
    } else if (p.hi == p.lo + 1 && mask == 0xFFFF) {
      wordTests.push_back({p.lo, pos, r.lo, r.width});
    } else {
      pairTests.push_back({p.lo, p.hi, pos, mask, r.lo, r.width});
    }
  }
  anyTabled = probes.size() <= kMaxAnyProbes &&
              std::all_of(plan.begin(), plan.end(), [](const Planned& p) { return p.tabled; });
  anyTable.clear();
  byteRegs.clear();
  byteTables.clear();
  wordPairInvert = invert;
  if (!anyTabled) return;
  static_assert(kMaxAnyProbes <= 16, "the byte tables hold 16 probe bits");
  for (const ByteTest& t : byteTests) {
    const auto at = std::find(byteRegs.begin(), byteRegs.end(), t.off);
    const size_t reg = static_cast<size_t>(at - byteRegs.begin());
    if (at == byteRegs.end()) {
      byteRegs.push_back(t.off);
      byteTables.resize(byteTables.size() + 256, 0);
    }
    const bool flip = (invert >> t.pos) & 1;
    wordPairInvert &= ~(uint64_t{1} << t.pos);
    for (uint32_t v = 0; v < 256; ++v) {
      const bool holds = (((v & t.mask) - t.lo) < t.width) != flip;
      byteTables[reg * 256 + v] |= static_cast<uint16_t>(uint32_t{holds} << t.pos);
    }
  }
  const uint32_t combos = uint32_t{1} << probes.size();
  anyTable.assign(std::max<uint32_t>(1, combos / 64), 0);
  for (uint32_t bits = 0; bits < combos; ++bits) {
    bool any = false;
    for (const Planned& p : plan) any |= (p.table >> ((bits >> p.first) & ((uint64_t{1} << p.count) - 1))) & 1;
    anyTable[bits >> 6] |= uint64_t{any} << (bits & 63);
  }
}

}  // namespace debug::breakpoint
