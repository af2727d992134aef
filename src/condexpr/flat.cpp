/*
 * Turns a condition tree into a short postfix program that runs on the raw bytes of a Context with
 * a small stack of 64-bit numbers. FlatBuilder receives the nodes operands first and tracks
 * whether each stack entry is a number or a truth value, declining whatever it can't express
 * exactly. Finish then tries to reduce the program to a few tests and a table of results. When
 * From gives nothing, or run returns false, the answer has to come from the general evaluator.
 */
#include "condexpr/flat.h"

#include "condexpr/nodes.h"
#include "condexpr/operators.h"

namespace condexpr {

namespace {

// As a probe reads it: a word in one load.
uint64_t reg(const FlatCode::Ins& i, const uint8_t* b) {
  // True for a word slot, whose high byte follows its low byte; the single load relies on a
  // little-endian host.
  if (i.hi == i.lo + 1) {
    uint16_t w;
    __builtin_memcpy(&w, b + i.lo, sizeof w);
    return w;
  }
  // A byte register has mask 0, which drops the upper half; a pair has mask FFh, so low 34h and
  // high 12h give 1234h.
  return static_cast<uint64_t>(b[i.lo] | (b[i.hi] & i.mask) << 8);
}

}  // namespace

bool FlatCode::run(const uint8_t* b, bool& out) const {
  // Pushes are not checked against the array size here: the builder declines a program that would
  // need more than kMaxStack entries.
  uint64_t st[kMaxStack + 1];
  int n = 0;
  for (const Ins& i : code) {
    switch (i.op) {
      case kConst: st[n++] = i.k; break;
      case kReg: st[n++] = reg(i, b); break;
      case kFlag: st[n++] = (b[i.lo] & i.mask) != 0; break;
      case kFlagNot: st[n++] = (b[i.lo] & i.mask) == 0; break;
      case kRegEq: st[n++] = reg(i, b) == i.k; break;
      case kRegNe: st[n++] = reg(i, b) != i.k; break;
      case kRegLt: st[n++] = reg(i, b) < i.k; break;
      case kRegLe: st[n++] = reg(i, b) <= i.k; break;
      case kRegGt: st[n++] = reg(i, b) > i.k; break;
      case kRegGe: st[n++] = reg(i, b) >= i.k; break;
      // After --n, st[n] is the right operand and st[n - 1] the left one, which the result
      // replaces: 7, 3 under kSub leaves 4. Arithmetic wraps at 64 bits.
      case kAdd: --n, st[n - 1] += st[n]; break;
      case kSub: --n, st[n - 1] -= st[n]; break;
      case kMul: --n, st[n - 1] *= st[n]; break;
      case kDiv:
        if (st[--n] == 0) return false;  // the general evaluator reports the division by zero
        st[n - 1] /= st[n];
        break;
      case kMod:
        if (st[--n] == 0) return false;
        st[n - 1] %= st[n];
        break;
      case kXor: --n, st[n - 1] ^= st[n]; break;
      case kAnd: --n, st[n - 1] &= st[n]; break;
      case kOr: --n, st[n - 1] |= st[n]; break;
      // C++ leaves shifts by 64 or more undefined, so such counts give 0 explicitly.
      case kShl: --n, st[n - 1] = st[n] >= 64 ? 0 : st[n - 1] << st[n]; break;
      case kShr:
        --n;
        // The shift keeps the sign, and counts from 64 up act as 63: a value with its top bit set
        // ends as all ones, any other as 0.
        st[n - 1] = static_cast<uint64_t>(static_cast<int64_t>(st[n - 1]) >> (st[n] >= 64 ? 63 : st[n]));
        break;
      case kEq: --n, st[n - 1] = st[n - 1] == st[n]; break;
      case kNe: --n, st[n - 1] = st[n - 1] != st[n]; break;
      case kLt: --n, st[n - 1] = st[n - 1] < st[n]; break;
      case kLe: --n, st[n - 1] = st[n - 1] <= st[n]; break;
      case kGt: --n, st[n - 1] = st[n - 1] > st[n]; break;
      case kGe: --n, st[n - 1] = st[n - 1] >= st[n]; break;
      case kNeg: st[n - 1] = 0 - st[n - 1]; break;
      case kCpl: st[n - 1] = ~st[n - 1]; break;
      case kNot: st[n - 1] = st[n - 1] == 0; break;
    }
  }
  // Finish accepts only programs that leave one value, so st[0] is the result; any nonzero number
  // counts as true.
  out = st[0] != 0;
  return true;
}

void FlatCode::tabulate() {
  // Outcome bits for below / equal / above the constant.
  constexpr uint8_t kOutcomes[] = {0b010, 0b101, 0b001, 0b011, 0b100, 0b110};  // Eq Ne Lt Le Gt Ge
  std::vector<Probe> theTests;
  for (const Ins& i : code) {
    if (i.op >= kRegEq && i.op <= kRegGe) {
      theTests.push_back(Probe{i.lo, i.hi, i.mask, kOutcomes[i.op - kRegEq], 0xFFFF, i.k});
    } else if (i.op == kFlag || i.op == kFlagNot) {
      // A flag becomes a comparison of its masked bit with 0: set means above (0b100), clear means
      // equal (0b010).
      theTests.push_back(Probe{i.lo, i.lo, 0, static_cast<uint8_t>(i.op == kFlag ? 0b100 : 0b010), i.mask, 0});
    } else if (i.op != kAnd && i.op != kOr && i.op != kEq && i.op != kNe && i.op != kNot) {
      return;  // numbers in between: the program stays
    }
    // The table is one 64-bit word with a bit per combination, so kMaxTests must not exceed six
    // (2^6 = 64).
    if (theTests.size() > kMaxTests) return;
  }
  // Every value on the stack is a truth value: the program over the test outcomes gives the table.
  uint64_t theTable = 0;
  // Bit k of index is the assumed outcome of test k, in program order, and bit index of the table
  // is the result. Two tests joined by kAnd succeed only for index 3, giving table 0b1000; joined
  // by kOr they give 0b1110.
  for (uint32_t index = 0; index < (uint32_t{1} << theTests.size()); ++index) {
    uint64_t st[kMaxStack + 1];
    int n = 0;
    size_t next = 0;
    for (const Ins& i : code) {
      switch (i.op) {
        case kAnd: --n, st[n - 1] &= st[n]; break;
        case kOr: --n, st[n - 1] |= st[n]; break;
        case kEq: --n, st[n - 1] = st[n - 1] == st[n]; break;
        case kNe: --n, st[n - 1] = st[n - 1] != st[n]; break;
        case kNot: st[n - 1] = st[n - 1] == 0; break;
        default: st[n++] = (index >> next++) & 1; break;
      }
    }
    theTable |= (st[0] & 1) << index;
  }
  // Set only once the table is complete; the early returns above leave the plain program in use.
  tests = std::move(theTests);
  table = theTable;
  tabled = true;
}

bool FlatBuilder::Const(const Value& v) {
  if (IsNumber(v.kind)) return push(FlatCode::Ins{FlatCode::kConst, 0, 0, 0, v.u}, K::Number);
  // Truth values are stored as exactly 0 or 1, because kAnd, kOr and kEq work on the bits.
  if (v.kind == Kind::Bool) return push(FlatCode::Ins{FlatCode::kConst, 0, 0, 0, v.u != 0}, K::Bool);
  return false;
}

bool FlatBuilder::Reg(uint8_t slot, const SlotInfo& info) {
  if (slot >= kPeek) return false;
  // run reads registers without looking at their presence bits; needs records which ones the
  // program depends on.
  code.needs |= uint32_t{1} << slot;
  switch (info.shape) {
    case SlotShape::Byte: return push(FlatCode::Ins{FlatCode::kReg, info.off, info.off, 0, 0}, K::Number);
    case SlotShape::Word:
      return push(FlatCode::Ins{FlatCode::kReg, info.off, static_cast<uint8_t>(info.off + 1), 0xFF, 0}, K::Number);
    // For a pair, off is the high byte and off2 the low one, hence the swapped order.
    case SlotShape::Pair: return push(FlatCode::Ins{FlatCode::kReg, info.off2, info.off, 0xFF, 0}, K::Number);
    case SlotShape::Flag: return push(FlatCode::Ins{FlatCode::kFlag, info.off, 0, info.mask, 0}, K::Bool);
    default: return false;
  }
}

bool FlatBuilder::push(const FlatCode::Ins& ins, K kind) {
  code.code.push_back(ins);
  kinds.push_back(kind);
  // The instruction stays appended even when the stack is too deep; false means the whole build is
  // to be dropped.
  return kinds.size() <= FlatCode::kMaxStack;
}

bool FlatBuilder::Infix(const InfixOps& ops) {
  if (kinds.size() < 2) return false;
  const K r = kinds.back();
  kinds.pop_back();
  const K l = kinds.back();
  // Only "&&" and "||" decide early, and only on a truth value on the left; with both sides of a fixed
  // kind and no failure possible on the right (a division by zero declines), early and full evaluation
  // agree.
  if (ops.shortCircuit != nullptr && ops.shortCircuit != ops::AndShortCircuit &&
      ops.shortCircuit != ops::OrShortCircuit) {
    return false;
  }
  FlatCode::Op op;
  K result = K::Number;
  if (l == K::Number && r == K::Number) {
    // Both numbers: the general node always takes the number operation.
    const NumberOp n = ops.number;
    if (n == nullptr) return false;
    // Operations are recognised by function address, and one not listed declines. Comparisons
    // change the result kind to Bool, so a later operator treats their result as a truth value.
    if (n == ops::Add)
      op = FlatCode::kAdd;
    else if (n == ops::Sub)
      op = FlatCode::kSub;
    else if (n == ops::Mul)
      op = FlatCode::kMul;
    else if (n == ops::Div)
      op = FlatCode::kDiv;
    else if (n == ops::Mod)
      op = FlatCode::kMod;
    else if (n == ops::Xor)
      op = FlatCode::kXor;
    else if (n == ops::And)
      op = FlatCode::kAnd;
    else if (n == ops::Or)
      op = FlatCode::kOr;
    else if (n == ops::Shl)
      op = FlatCode::kShl;
    else if (n == ops::Shr)
      op = FlatCode::kShr;
    else if (n == ops::EqNumber)
      op = FlatCode::kEq, result = K::Bool;
    else if (n == ops::NeNumber)
      op = FlatCode::kNe, result = K::Bool;
    else if (n == ops::Lt)
      op = FlatCode::kLt, result = K::Bool;
    else if (n == ops::Le)
      op = FlatCode::kLe, result = K::Bool;
    else if (n == ops::Gt)
      op = FlatCode::kGt, result = K::Bool;
    else if (n == ops::Ge)
      op = FlatCode::kGe, result = K::Bool;
    else
      return false;
  } else if (l == K::Bool && r == K::Bool) {
    // Both truth values: no number operation applies to them, so the truth-value one is taken.
    const BoolOp b = ops.boolean;
    result = K::Bool;
    // The early decision must belong to the same operator, or it could give a result other than
    // the full evaluation.
    if (b == ops::LogicalAnd && ops.shortCircuit != ops::OrShortCircuit)
      op = FlatCode::kAnd;
    else if (b == ops::LogicalOr && ops.shortCircuit != ops::AndShortCircuit)
      op = FlatCode::kOr;
    else if (b == ops::EqBool && ops.shortCircuit == nullptr)
      op = FlatCode::kEq;
    else if (b == ops::NeBool && ops.shortCircuit == nullptr)
      op = FlatCode::kNe;
    else
      return false;
  } else {
    return false;  // mixed kinds go through the general conversions
  }
  kinds.back() = result;
  auto& theCode = code.code;
  // A register compared with a constant is one instruction.
  const size_t size = theCode.size();
  // PC == 1000h arrives as kReg, kConst and becomes a single kRegEq with k = 1000h. With the
  // constant on the left the order is different and the three instructions stay.
  if (result == K::Bool && op >= FlatCode::kEq && op <= FlatCode::kGe && size >= 2 &&
      theCode[size - 2].op == FlatCode::kReg && theCode[size - 1].op == FlatCode::kConst) {
    FlatCode::Ins fused = theCode[size - 2];
    // Works only while the kRegEq and kEq groups list their comparisons in the same order.
    fused.op = static_cast<FlatCode::Op>(FlatCode::kRegEq + (op - FlatCode::kEq));
    fused.k = theCode[size - 1].k;
    theCode.pop_back();
    theCode.back() = fused;
    return true;
  }
  theCode.push_back(FlatCode::Ins{op});
  return true;
}

bool FlatBuilder::Prefix(PrefixOp op) {
  if (kinds.empty()) return false;
  auto& theCode = code.code;
  if (op == ops::Not) {
    // Any number or truth value converts to a truth value.
    kinds.back() = K::Bool;
    // If the last instruction is kFlag, it is the whole operand, so inverting it in place replaces
    // a separate kNot.
    if (theCode.back().op == FlatCode::kFlag) {
      theCode.back().op = FlatCode::kFlagNot;
    } else {
      theCode.push_back(FlatCode::Ins{FlatCode::kNot});
    }
    return true;
  }
  if (kinds.back() != K::Number) return false;  // a truth value is no number
  if (op == ops::Negate) {
    theCode.push_back(FlatCode::Ins{FlatCode::kNeg});
  } else if (op == ops::Complement) {
    theCode.push_back(FlatCode::Ins{FlatCode::kCpl});
  } else {
    return false;
  }
  return true;
}

std::optional<FlatCode> FlatBuilder::Finish() {
  // Anything but one remaining value is not a complete expression.
  if (kinds.size() != 1) return std::nullopt;
  code.tabulate();
  return std::move(code);
}

std::optional<FlatCode> FlatCode::From(const Evaluable& e) {
  FlatBuilder b;
  if (!e.Flatten(b)) return std::nullopt;
  return b.Finish();
}

}  // namespace condexpr
