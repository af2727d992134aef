// What the operators of the condition language compute (numbers are unsigned 64-bit and wrap), and the
// fused nodes that do the common breakpoint tests in one step.

#include <fmt/format.h>

#include "common/text.h"
#include "condexpr/operators.h"

namespace condexpr::ops {

namespace {
// Shared by Div and Mod, so both report a zero divisor in the same words.
common::Error divisionByZero() {
  return common::Error("division by zero");
}
}  // namespace

// The sum is taken modulo 2^64: 2^64 - 1 plus 1 gives 0, with no error.
Value Add(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a + b);
}
// A larger right side wraps instead of going negative: 3 - 5 gives 2^64 - 2, which Gt then finds
// greater than 0.
Value Sub(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a - b);
}
Value Mul(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a * b);
}
// The zero test must come before the division, which C++ leaves undefined for a zero divisor.
// Failure is told twice, by err and by the Failed value, and evaluators such as LogicNode look at
// the value to stop.
Value Div(uint64_t a, uint64_t b, common::Error& err) {
  if (b == 0) {
    err = divisionByZero();
    return Value::Failed();
  }
  return Value::Number(a / b);
}
// A zero divisor fails as in Div; otherwise the result lies in 0 to b - 1.
Value Mod(uint64_t a, uint64_t b, common::Error& err) {
  if (b == 0) {
    err = divisionByZero();
    return Value::Failed();
  }
  return Value::Number(a % b);
}
Value Gt(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a > b);
}
Value Ge(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a >= b);
}
Value Lt(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a < b);
}
Value Le(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a <= b);
}
// Takes numbers already widened to 64 bits, so the width of the register a number came from plays
// no part. Values that are not both numbers are compared by EqBool or EqArbitrary.
Value EqNumber(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a == b);
}
Value NeNumber(uint64_t a, uint64_t b, common::Error&) {
  return Value::Boolean(a != b);
}

Value Xor(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a ^ b);
}
Value And(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a & b);
}
Value Or(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(a | b);
}
// C++ leaves a shift by 64 or more undefined, so such counts give 0 here. A count of 63 is still
// shifted: 1 becomes 2^63.
Value Shl(uint64_t a, uint64_t b, common::Error&) {
  return Value::Number(b >= 64 ? 0 : a << b);
}
// Counts from 64 up are held at 63, which leaves only copies of the top bit: 16 shifted by 70
// gives 0, and 2^63 shifted by 70 gives 2^64 - 1.
Value Shr(uint64_t a, uint64_t b, common::Error&) {
  // Arithmetic: from 2^63 up ones come in from the left.
  return Value::Number(static_cast<uint64_t>(static_cast<int64_t>(a) >> (b >= 64 ? 63 : b)));
}

Value EqBool(bool a, bool b, common::Error&) {
  return Value::Boolean(a == b);
}
Value NeBool(bool a, bool b, common::Error&) {
  return Value::Boolean(a != b);
}
// Both sides have been evaluated by the time this runs; skipping the right side is the work of
// AndShortCircuit. MakeInfix recognises this very function by its address, so another function put
// in its place would no longer get a LogicNode.
Value LogicalAnd(bool a, bool b, common::Error&) {
  return Value::Boolean(a && b);
}
Value LogicalOr(bool a, bool b, common::Error&) {
  return Value::Boolean(a || b);
}

namespace {
// As they are, only two texts with the same characters are equal.
bool sameValue(const Value& a, const Value& b) {
  // Values of different kinds are unequal even when their stored bits match.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::String: return a.text() == b.text();
    // A function value equals nothing, not even itself, so NeArbitrary is true for any two of
    // them.
    case Kind::Func: return false;
    default: return a.u == b.u;
  }
}
}  // namespace
Value EqArbitrary(const Value& a, const Value& b, common::Error&) {
  return Value::Boolean(sameValue(a, b));
}
Value NeArbitrary(const Value& a, const Value& b, common::Error&) {
  return Value::Boolean(!sameValue(a, b));
}

// Only genuine truth values decide early; 0 or no value on the left still evaluates the right side.
bool AndShortCircuit(const Value& l, Value& out) {
  // Returning false leaves out untouched and means the right side is needed.
  if (l.kind != Kind::Bool || l.u != 0) return false;
  out = Value::Boolean(false);
  return true;
}
// The mirror of AndShortCircuit: only a genuine true on the left decides, and the result is then
// true.
bool OrShortCircuit(const Value& l, Value& out) {
  if (l.kind != Kind::Bool || l.u == 0) return false;
  out = Value::Boolean(true);
  return true;
}

// The result stays unsigned, so negating 1 gives 2^64 - 1 and negating 0 gives 0. The error text
// shows the value as well as its kind, where Complement and Not show the kind alone.
Value Negate(const Value& v, common::Error& err) {
  uint64_t n;
  if (!convertToUint(v, n)) {
    err = common::Error(fmt::format("unexpected {}({}) expected number", common::Excerpt(ToText(v)), KindName(v.kind)));
    return Value::Failed();
  }
  return Value::Number(0 - n);
}
// All 64 bits are flipped, not just those of the operand's width: 0xFF becomes 0xFFFFFFFFFFFFFF00,
// which no byte register can equal unless the result is masked first.
Value Complement(const Value& v, common::Error& err) {
  uint64_t n;
  if (!convertToUint(v, n)) {
    err = common::Error(fmt::format("unexpected {} expected number", KindName(v.kind)));
    return Value::Failed();
  }
  return Value::Number(~n);
}
Value Not(const Value& v, common::Error& err) {
  bool b;
  if (!convertToBool(v, b)) {
    err = common::Error(fmt::format("unexpected {} expected bool", KindName(v.kind)));
    return Value::Failed();
  }
  return Value::Boolean(!b);
}

}  // namespace condexpr::ops

namespace condexpr {

namespace {

// Used as a template argument, so that the operator is chosen once when the node is built and
// evaluation does not branch on it.
enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

// A numeric register against a number constant. While the register is present both sides are numbers,
// so the comparison is exactly what the general node would choose; otherwise the general node decides.
template <SlotShape S, Cmp C>
class CompareRegConst final : public Evaluable {
 public:
  CompareRegConst(SlotInfo info, uint8_t slot, uint64_t theK, EvaluablePtr theGeneral)
      : info_(info), slot_(slot), k(theK), general(std::move(theGeneral)) {}
  Value Eval(const Context* param, common::Error& err) const override {
    if (param == nullptr || !param->has(slot_)) [[unlikely]] {
      return general->Eval(param, err);
    }
    uint64_t v;
    const uint8_t* b = param->bytes();
    if constexpr (S == SlotShape::Byte) v = b[info_.off];
    if constexpr (S == SlotShape::Word) v = ReadWord(*param, info_.off);
    // The first offset holds the high byte and the second the low one: 0x12 and 0x34 read as
    // 0x1234.
    if constexpr (S == SlotShape::Pair) v = static_cast<uint64_t>(b[info_.off] << 8 | b[info_.off2]);
    if constexpr (C == Cmp::Eq) return Value::Boolean(v == k);
    if constexpr (C == Cmp::Ne) return Value::Boolean(v != k);
    if constexpr (C == Cmp::Lt) return Value::Boolean(v < k);
    if constexpr (C == Cmp::Le) return Value::Boolean(v <= k);
    if constexpr (C == Cmp::Gt) return Value::Boolean(v > k);
    if constexpr (C == Cmp::Ge) return Value::Boolean(v >= k);
  }
  // The general node holds the real operands, so depth and flat form come from it and the depth
  // limit treats the fused node like the plain one.
  uint32_t Depth() const override { return general->Depth(); }
  bool Flatten(FlatBuilder& b) const override { return general->Flatten(b); }

 private:
  SlotInfo info_;
  uint8_t slot_;
  // Kept at full width and never cut to the register's size: a byte register holding 0x41 is not
  // equal to 0x141, and is below it.
  uint64_t k;
  EvaluablePtr general;
};

// !FLAG: the negated flag, or true while the flag is absent (no value reads as false).
class NotFlag final : public Evaluable {
 public:
  NotFlag(SlotInfo info, uint8_t slot, EvaluablePtr theGeneral)
      : info_(info), slot_(slot), general(std::move(theGeneral)) {}
  Value Eval(const Context* param, common::Error&) const override {
    // The absent flag is answered here without asking the general node, and err is left alone.
    if (param == nullptr || !param->has(slot_)) return Value::Boolean(true);
    // Any set bit under the mask counts as true: with mask 0x40, a byte of 0x41 makes the flag
    // true and the result false.
    return Value::Boolean(!(param->bytes()[info_.off] & info_.mask));
  }
  uint32_t Depth() const override { return general->Depth(); }
  bool Flatten(FlatBuilder& b) const override { return general->Flatten(b); }

 private:
  SlotInfo info_;
  uint8_t slot_;
  EvaluablePtr general;  // kept for its depth and flat form
};

// "&&" and "||" with only their truth-value operation: a genuine truth value on the left decides or
// hands the result to the right side; anything else goes through the general dispatch.
template <bool IsAnd>
class LogicNode final : public Evaluable {
 public:
  explicit LogicNode(std::unique_ptr<InfixNode> theGeneral)
      : general(std::move(theGeneral)), left_(general->left()), right_(general->right()) {}
  Value Eval(const Context* param, common::Error& err) const override {
    const Value l = left_->Eval(param, err);
    if (l.kind == Kind::Bool) [[likely]] {
      // The left value is itself the answer: false for "&&", true for "||". The right side is not
      // evaluated, so it cannot fail either.
      if (IsAnd ? l.u == 0 : l.u != 0) return l;
      const Value r = right_->Eval(param, err);
      // The left side is now neutral (true for "&&", false for "||"), so the right truth value is
      // the whole result.
      if (r.kind == Kind::Bool) [[likely]]
        return r;
      if (r.failed()) return r;
      // Dispatch takes the two values already at hand; calling Eval on the general node would
      // evaluate both operands again.
      return general->dispatch(l, r, err);
    }
    // An error on the left ends the evaluation before the right side runs, so err keeps the left
    // side's message.
    if (l.failed()) return l;
    const Value r = right_->Eval(param, err);
    if (r.failed()) return r;
    return general->dispatch(l, r, err);
  }
  uint32_t Depth() const override { return general->Depth(); }
  bool Flatten(FlatBuilder& b) const override { return general->Flatten(b); }

 private:
  // Owns both operands, while left_ and right_ only point into it. It must stay declared before
  // them, because members are initialised in declaration order and the constructor reads them from
  // it.
  std::unique_ptr<InfixNode> general;
  const Evaluable* left_;
  const Evaluable* right_;
};

// Turns the operator known at run time into a template argument. The general node is moved into
// the fused one, or handed back as it is when no case matches.
template <SlotShape S>
EvaluablePtr compareFor(Cmp c, SlotInfo info, uint8_t slot, uint64_t k, EvaluablePtr general) {
  switch (c) {
    case Cmp::Eq: return std::make_unique<CompareRegConst<S, Cmp::Eq>>(info, slot, k, std::move(general));
    case Cmp::Ne: return std::make_unique<CompareRegConst<S, Cmp::Ne>>(info, slot, k, std::move(general));
    case Cmp::Lt: return std::make_unique<CompareRegConst<S, Cmp::Lt>>(info, slot, k, std::move(general));
    case Cmp::Le: return std::make_unique<CompareRegConst<S, Cmp::Le>>(info, slot, k, std::move(general));
    case Cmp::Gt: return std::make_unique<CompareRegConst<S, Cmp::Gt>>(info, slot, k, std::move(general));
    case Cmp::Ge: return std::make_unique<CompareRegConst<S, Cmp::Ge>>(info, slot, k, std::move(general));
  }
  return general;
}

// Recognises a comparison by the address of its function. On false c is not written, so callers
// may read it only after true.
bool comparison(NumberOp op, Cmp& c) {
  if (op == ops::EqNumber) return c = Cmp::Eq, true;
  if (op == ops::NeNumber) return c = Cmp::Ne, true;
  if (op == ops::Lt) return c = Cmp::Lt, true;
  if (op == ops::Le) return c = Cmp::Le, true;
  if (op == ops::Gt) return c = Cmp::Gt, true;
  if (op == ops::Ge) return c = Cmp::Ge, true;
  return false;
}

// Null for any other node or register shape, so at most one of the three attempts in MakeInfix
// succeeds.
template <SlotShape S>
const RegNode<S>* asReg(const Evaluable* e) {
  return dynamic_cast<const RegNode<S>*>(e);
}

}  // namespace

// Fusing needs the register on the left and a number constant on the right; with the sides
// swapped, as in 5 == R, the plain InfixNode is built. The plain node is also made in the fused
// cases, as the fallback inside the fused one.
EvaluablePtr MakeInfix(const std::string& name, const InfixOps& ops, EvaluablePtr left, EvaluablePtr right) {
  Cmp c;
  const auto* k = dynamic_cast<const ConstNode*>(right.get());
  if (ops.number && comparison(ops.number, c) && k != nullptr && IsNumber(k->value().kind)) {
    const uint64_t kv = k->value().u;
    if (const auto* r = asReg<SlotShape::Byte>(left.get())) {
      // Copied out before the call, whose arguments also move left away, in an order C++ does not
      // fix.
      const auto info = r->info();
      const auto slot = r->slot();
      return compareFor<SlotShape::Byte>(c, info, slot, kv,
                                         std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right)));
    }
    if (const auto* r = asReg<SlotShape::Word>(left.get())) {
      const auto info = r->info();
      const auto slot = r->slot();
      return compareFor<SlotShape::Word>(c, info, slot, kv,
                                         std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right)));
    }
    if (const auto* r = asReg<SlotShape::Pair>(left.get())) {
      const auto info = r->info();
      const auto slot = r->slot();
      return compareFor<SlotShape::Pair>(c, info, slot, kv,
                                         std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right)));
    }
  }
  // A number or arbitrary operation would give the dispatch further choices, so LogicNode is used
  // only when neither is set. The short-circuit function must match too, since LogicNode builds in
  // its behaviour.
  if (!ops.number && !ops.arbitrary) {
    if (ops.boolean == ops::LogicalAnd && ops.shortCircuit == ops::AndShortCircuit) {
      return std::make_unique<LogicNode<true>>(
          std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right)));
    }
    if (ops.boolean == ops::LogicalOr && ops.shortCircuit == ops::OrShortCircuit) {
      return std::make_unique<LogicNode<false>>(
          std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right)));
    }
  }
  return std::make_unique<InfixNode>(name, ops, std::move(left), std::move(right));
}

// Only Not applied directly to a flag register is fused; other operators and operands get a
// PrefixNode.
EvaluablePtr MakePrefix(PrefixOp op, EvaluablePtr operand) {
  if (op == ops::Not) {
    if (const auto* r = asReg<SlotShape::Flag>(operand.get())) {
      const auto info = r->info();
      const auto slot = r->slot();
      return std::make_unique<NotFlag>(info, slot, std::make_unique<PrefixNode>(op, std::move(operand)));
    }
  }
  return std::make_unique<PrefixNode>(op, std::move(operand));
}

}  // namespace condexpr
