#pragma once
// The flat form of a condition: a short postfix program over 64-bit slots, for conditions made only of
// registers, flags, number and truth-value constants and operators whose operand kinds are fixed when the
// condition is compiled. It answers exactly as Evaluable::Test does, or declines (a register the context
// lacks, a division by zero), and then the general evaluator must answer.

#include <cstdint>
#include <optional>
#include <vector>

#include "condexpr/context.h"

namespace condexpr {

class Evaluable;

class FlatCode {
 public:
  enum Op : uint8_t {
    kConst,
    kReg,      // b[lo] | (b[hi] & mask) << 8: a byte register (mask 0), a word or a pair
    kFlag,     // (b[lo] & mask) != 0
    kFlagNot,  // (b[lo] & mask) == 0
    // A register (as kReg) compared with k, in one step.
    kRegEq,
    kRegNe,
    kRegLt,
    kRegLe,
    kRegGt,
    kRegGe,
    // Two operands off the stack, the result back on it.
    kAdd,
    kSub,
    kMul,
    kDiv,
    kMod,
    kXor,
    kAnd,
    kOr,
    kShl,
    kShr,
    kEq,
    kNe,
    kLt,
    kLe,
    kGt,
    kGe,
    // One operand.
    kNeg,
    kCpl,
    kNot,
  };
  struct Ins {
    Op op;
    uint8_t lo = 0, hi = 0, mask = 0;
    uint64_t k = 0;
  };
  static constexpr int kMaxStack = 16;

  // The flat form of the tree, or nothing when some part of it may behave other than a fixed-kind
  // operation on registers and constants.
  static std::optional<FlatCode> From(const Evaluable& e);

  // As Evaluable::Test on a successful evaluation; false when this form cannot decide.
  bool Test(const Context& c, bool& out) const {
    if ((c.present & needs) != needs) [[unlikely]]
      return false;
    if (!tabled) return run(c.bytes(), out);
    // Each test a bit of the index, without a branch; the table holds the answer for every combination.
    const uint8_t* b = c.bytes();
    uint32_t index = 0;
    for (size_t i = 0; i < tests.size(); ++i) index |= tests[i].Holds(b) << i;
    out = (table >> index) & 1;
    return true;
  }

  // A register (b[lo] | (b[hi] & hiMask) << 8, then & valueMask) against k: bit 0, 1 or 2 of outcomes
  // answers for below, equal and above.
  // A word register (hi == lo + 1) is read in one load: the context stored it as a word, and reading
  // its bytes apart stalls the load on some processors.
  struct Probe {
    uint8_t lo = 0, hi = 0, hiMask = 0, outcomes = 0;
    uint16_t valueMask = 0xFFFF;
    uint64_t k = 0;
    uint32_t Holds(const uint8_t* b) const {
      uint64_t v;
      if (hi == lo + 1) {
        uint16_t w;
        __builtin_memcpy(&w, b + lo, sizeof w);
        v = w;
      } else {
        v = static_cast<uint64_t>((b[lo] | (b[hi] & hiMask) << 8) & valueMask);
      }
      return (outcomes >> ((v >= k) + (v > k))) & 1u;
    }
  };
  static constexpr uint8_t kOutcomeEq = 0b010, kOutcomeGe = 0b110;
  // The register slots the condition reads.
  uint32_t Needs() const { return needs; }
  const std::vector<Ins>& Code() const { return code; }
  // Whether the condition is a truth table over its register tests (the fastest form): bit i of the
  // table's index is the outcome of Probes()[i].
  bool Tabled() const { return tabled; }
  const std::vector<Probe>& Probes() const { return tests; }
  uint64_t Table() const { return table; }

 private:
  friend class FlatBuilder;
  bool run(const uint8_t* b, bool& out) const;
  // Turns a program of register tests joined by truth-value operators into tests and table.
  void tabulate();

  static constexpr size_t kMaxTests = 6;

  std::vector<Probe> tests;
  uint64_t table = 0;
  bool tabled = false;
  std::vector<Ins> code;
  uint32_t needs = 0;
};

}  // namespace condexpr
