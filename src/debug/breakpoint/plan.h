#pragma once
// What the Run state precomputes from the breakpoint table, so that a step where no breakpoint holds
// costs a few loads instead of a walk over every condition. Rebuilt whenever the table changes.
//
// A breakpoint's condition is answered in one of three ways, and all three give the same answer:
// - the tree (Evaluable::Test): the general evaluator, with every conversion of the language and its
//   error messages. It is the reference for the other two.
// - the flat form (condexpr::FlatCode): a short postfix program, made only from a tree whose operand
//   kinds are all known when the condition is compiled. Each instruction is the operation the tree's node
//   takes for those kinds, so the results agree; where the tree could fail or give no value (a register
//   the context lacks, a division by zero) the flat form declines and the tree answers.
//   Breakpoint::Hit tries it first.
// - the probe tables (here): a flat form that is a truth table over register-against-constant tests
//   (probes) is answered by computing its probes and reading its table. The table is the flat program run
//   over every combination of probe outcomes, so reading it is running the program. The plan gathers the
//   probes of every enabled breakpoint (a PC or SP breakpoint is one probe) so that each is computed once
//   a step and, when every enabled breakpoint is tabled, folds their tables into one that says whether
//   any may hold: then the common step, where none does, is one lookup.
// - the guards (here): each tabled breakpoint cannot hold while all of a few of its probes fail (for
//   "A=5 AND NOT ZF" the probe A=5, for "B=1 OR CF" both of its probes). Over every enabled breakpoint
//   those probes become one table per register they read, saying for each value of the register whether
//   some guard probe holds, so a step where none does is ruled out with one lookup per register however
//   many breakpoints there are. Wherever every enabled breakpoint has guard probes they answer first;
//   otherwise the folded table does, when it is in reach (few enough probes).
// The probes only ever rule breakpoints out. A breakpoint whose table says it holds is confirmed through
// Hit, which also writes the hit's log line, and a context that lacks a register the probes read is not
// given to the plan at all: every breakpoint then answers through Hit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "condexpr/flat.h"
#include "debug/breakpoint/breakpoint.h"

namespace debug::breakpoint {

// The numbered breakpoints, sorted by number.
using Table = std::vector<std::pair<uint16_t, Breakpoint>>;

class BreakpointPlan {
 public:
  // Rebuilds the plan from the table: after a breakpoint is set, enabled or disabled.
  void Build(const Table& table);

  // False while every enabled breakpoint is a PC breakpoint: then a context holding only PC will do.
  bool NeedsFullContext() const { return needsFullContext; }
  // While every enabled breakpoint is a PC breakpoint: does one of them name this address? Where none
  // does, no breakpoint holds.
  bool PCMarked(uint16_t pc) const { return (pcMarks[pc >> 6] >> (pc & 63)) & 1; }
  // True when every enabled breakpoint is answered by the probes, so that MayHold can rule them all out.
  bool ProbesDecide() const { return anyTabled; }
  // The register slots the probes read.
  uint32_t ProbeNeeds() const { return probeNeeds; }
  // With ProbesDecide, on a context holding the ProbeNeeds registers: false when no enabled breakpoint
  // holds; true when one may (FirstStop then decides, on a full context).
  bool MayHold(const Context& ctx) const {
    const uint8_t* b = ctx.bytes();
    // The byte probes come from tables, one lookup per register (all flag probes share F's).
    uint64_t bits = wordPairBits(b) ^ wordPairInvert;
    for (size_t i = 0; i < byteRegs.size(); ++i) bits |= byteTables[i * 256 + b[byteRegs[i]]];
    return (anyTable[bits >> 6] >> (bits & 63)) & 1;
  }

  // True when every enabled breakpoint has guard probes, so that GuardsMayHold can rule them all out,
  // for any number of breakpoints.
  bool GuardsDecide() const { return guarded; }
  // The register slots the guard probes read.
  uint32_t GuardNeeds() const { return guardNeeds; }
  // With GuardsDecide, on a context holding the GuardNeeds registers: false when no enabled breakpoint
  // holds; true when one may (it need not: FirstStop then decides, on a full context).
  bool GuardsMayHold(const Context& ctx) const { return guardsHold(ctx.bytes()); }

  // Walks the enabled breakpoints of table, the one the plan was built from, in ascending number, and
  // gives the first that holds for ctx and for which stops(breakpoint) is true, or nullptr. stops sees
  // every breakpoint that holds up to that one (it counts their passes). ctx holds the ProbeNeeds
  // registers.
  template <class Stops>
  std::pair<uint16_t, Breakpoint>* FirstStop(Table& table, const Context& ctx, Stops&& stops) const {
    const uint64_t bits = probeBits(ctx.bytes());
    if (anyTabled && !((anyTable[bits >> 6] >> (bits & 63)) & 1)) return nullptr;
    for (const Planned& p : plan) {
      auto& entry = table[p.index];
      Breakpoint& bp = entry.second;
      const bool hit = p.tabled ? ((p.table >> ((bits >> p.first) & ((uint64_t{1} << p.count) - 1))) & 1) && bp.Hit(ctx)
                                : bp.Hit(ctx);
      if (hit && stops(bp)) return &entry;
    }
    return nullptr;
  }

 private:
  void buildTests();

  bool needsFullContext = false;
  std::array<uint64_t, 0x10000 / 64> pcMarks{};  // the enabled PC breakpoints' addresses
  // The enabled breakpoints in ascending number. One whose test is a truth table over register probes
  // (PC and SP breakpoints, most conditions) reads its answer from the bits of probes, all computed
  // in one pass; the others are asked through Hit.
  struct Planned {
    uint32_t index;  // into the table
    bool tabled;
    uint8_t first, count;  // its probes
    uint64_t table;
  };
  std::vector<Planned> plan;
  static constexpr size_t kMaxProbes = 64;
  std::vector<condexpr::FlatCode::Probe> probes;
  uint32_t probeNeeds = 0;  // register slots the probes read
  // probes again, sorted by how the value is read so each loop is free of branches. Every test becomes
  // "v - lo < width" (unsigned), bit pos of the probe bits, then flipped where invert says.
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
  std::vector<ByteTest> byteTests;
  std::vector<WordTest> wordTests;
  std::vector<PairTest> pairTests;
  uint64_t invert = 0;
  // With every enabled breakpoint tabled and few probes: bit i says whether some breakpoint's table
  // holds for probe bits i, so a step where none holds costs one lookup.
  bool anyTabled = false;
  std::vector<uint64_t> anyTable;
  static constexpr size_t kMaxAnyProbes = 12;
  // With anyTabled: for each byte register the probes read, the probe bits (flips applied) for each of
  // its 256 values; there are at most kMaxAnyProbes bits.
  std::vector<uint8_t> byteRegs;
  std::vector<uint16_t> byteTables;
  uint64_t wordPairInvert = 0;

  // With every enabled breakpoint guarded: for each register the
  // guard probes read, a bit for each of its values, set where some guard probe holds. A byte register
  // is keyed by its byte; a word or a pair by b[lo] | b[hi] << 8.
  // Byte registers: guardByteOffs[i] and its 256 entries at guardBytes[i * 256], each 0 or 1. Words and
  // pairs: guardWordOffs[i] (lo, hi) and its 65,536 bits at guardWords[i * 1024].
  bool guarded = false;
  uint32_t guardNeeds = 0;
  std::vector<uint8_t> guardByteOffs, guardBytes;
  std::vector<std::pair<uint8_t, uint8_t>> guardWordOffs;
  std::vector<uint64_t> guardWords;
  void buildGuards(const Table& table);
  // Up to kFixedGuards byte registers and as many words or pairs are looked up in straight-line code,
  // one instantiation for each count of each (a loop's branches between two instructions would cost the
  // core's dispatch more than the lookups themselves); fixedShape picks it, or is kNoFixedShape.
  static constexpr size_t kFixedGuards = 4;
  static constexpr uint8_t kNoFixedShape = 0xFF;
  uint8_t fixedShape = kNoFixedShape;
  std::array<const uint8_t*, kFixedGuards> fixedByteTables{};
  std::array<uint8_t, kFixedGuards> fixedByteOffs{};
  std::array<const uint64_t*, kFixedGuards> fixedWordTables{};
  std::array<uint8_t, kFixedGuards> fixedWordLo{}, fixedWordHi{};
  template <size_t Bytes, size_t Words>
  bool fixedHold(const uint8_t* b) const {
    uint32_t any = 0;
    for (size_t i = 0; i < Bytes; ++i) any |= fixedByteTables[i][b[fixedByteOffs[i]]];
    for (size_t i = 0; i < Words; ++i) {
      const uint32_t v = b[fixedWordLo[i]] | b[fixedWordHi[i]] << 8;
      any |= static_cast<uint32_t>(fixedWordTables[i][v >> 6] >> (v & 63)) & 1;
    }
    return any != 0;
  }
  bool guardsHold(const uint8_t* b) const {
    static_assert(kFixedGuards == 4, "the cases below");
    switch (fixedShape) {
#define TARVEL_GUARD_CASES(n)                  \
  case (n)*5 + 0: return fixedHold<(n), 0>(b); \
  case (n)*5 + 1: return fixedHold<(n), 1>(b); \
  case (n)*5 + 2: return fixedHold<(n), 2>(b); \
  case (n)*5 + 3: return fixedHold<(n), 3>(b); \
  case (n)*5 + 4: return fixedHold<(n), 4>(b);
      TARVEL_GUARD_CASES(0)
      TARVEL_GUARD_CASES(1)
      TARVEL_GUARD_CASES(2)
      TARVEL_GUARD_CASES(3)
      TARVEL_GUARD_CASES(4)
#undef TARVEL_GUARD_CASES
      default: break;
    }
    uint32_t any = 0;
    const uint8_t* bytes = guardBytes.data();
    for (const uint8_t off : guardByteOffs) {
      any |= bytes[b[off]];
      bytes += 256;
    }
    const uint64_t* words = guardWords.data();
    for (const auto& [lo, hi] : guardWordOffs) {
      const uint32_t v = b[lo] | b[hi] << 8;
      any |= static_cast<uint32_t>(words[v >> 6] >> (v & 63)) & 1;
      words += 1024;
    }
    return any != 0;
  }

  uint64_t probeBits(const uint8_t* b) const {
    uint64_t bits = 0;
    for (const ByteTest& t : byteTests)
      bits |= uint64_t{(static_cast<uint32_t>(b[t.off] & t.mask) - t.lo) < t.width} << t.pos;
    return (bits | wordPairBits(b)) ^ invert;
  }
  uint64_t wordPairBits(const uint8_t* b) const {
    uint64_t bits = 0;
    for (const WordTest& t : wordTests) {
      uint16_t w;
      __builtin_memcpy(&w, b + t.off, sizeof w);
      bits |= uint64_t{(uint32_t{w} - t.lo) < t.width} << t.pos;
    }
    for (const PairTest& t : pairTests) {
      const auto v = static_cast<uint32_t>((b[t.lo8] | b[t.hi8] << 8) & t.mask);
      bits |= uint64_t{(v - t.lo) < t.width} << t.pos;
    }
    return bits;
  }
};

}  // namespace debug::breakpoint
