/*
 * Evaluates condition trees and turns their results into the type a caller asks for. A node
 * evaluates its children first and passes a failure up as a failed value whose message is already
 * in err, so every result is tested with failed() before use. Names are resolved to slots while
 * the tree is built, and MakeVar picks a direct register node where it can. Fold replaces a
 * subtree by its value, computed once without a context.
 */
#include <fmt/format.h>

#include <algorithm>

#include "common/text.h"
#include "condexpr/functions.h"
#include "condexpr/nodes.h"

namespace condexpr {

namespace {
// Gives 0 for an empty list, so a node without children gets depth 1.
uint32_t maxDepth(const std::vector<EvaluablePtr>& nodes) {
  uint32_t d = 0;
  for (const auto& n : nodes) d = std::max(d, n->Depth());
  return d;
}

common::Error kindError(std::string_view expected, const Value& v) {
  return common::Error(
      fmt::format("expected {} but got {} ({})", expected, common::Excerpt(ToText(v)), KindName(v.kind)));
}
}  // namespace

bool Evaluable::testSlow(const Value& v, bool& out, common::Error& err) {
  // Eval has already set err for a failed value; overwriting it here would lose the real cause.
  if (v.failed()) return false;
  if (!convertToBool(v, out)) {
    err = kindError("bool", v);
    return false;
  }
  return true;
}

common::Result<bool> Evaluable::EvalBool(const Context* param) const {
  common::Error err;
  bool b = false;
  if (!Test(param, b, err)) return std::unexpected(std::move(err));
  return b;
}

common::Result<uint64_t> Evaluable::EvalUint(const Context* param) const {
  common::Error err;
  const Value v = Eval(param, err);
  if (v.failed()) return std::unexpected(std::move(err));
  uint64_t n;
  if (!convertToUint(v, n)) return std::unexpected(kindError("number", v));
  return n;
}

common::Result<int64_t> Evaluable::EvalInt(const Context* param) const {
  auto r = EvalUint(param);
  if (!r) return std::unexpected(r.error());
  // The same 64 bits are reread as signed, so FFFFFFFFFFFFFFFFh comes out as -1 rather than as an
  // error.
  return static_cast<int64_t>(*r);
}

common::Result<std::string> Evaluable::EvalString(const Context* param) const {
  common::Error err;
  const Value v = Eval(param, err);
  if (v.failed()) return std::unexpected(std::move(err));
  return ToText(v);
}

ConstNode::ConstNode(const Value& v) : value_(v) {
  if (v.kind == Kind::String) {
    text.assign(v.text());
    // The value must refer to this node's own copy of the characters: in Fold the string may
    // belong to the node that is destroyed when Fold returns.
    value_ = Value::Text(&text);
  }
}

ConstNode::ConstNode(std::string_view theText) : text(theText), value_(Value::Text(&text)) {}

VarNode::VarNode(std::string theName, std::vector<EvaluablePtr> theKeys)
    : name(std::move(theName)), slot_(LookupSlot(name)), keys(std::move(theKeys)), depth(1 + maxDepth(keys)) {}

Value VarNode::Eval(const Context* param, common::Error& err) const {
  // A null param and an unknown name (slot FFh) both give Nil here, so a bare unknown name is not
  // an error.
  const Value base = param ? param->Get(slot_) : Value::Nil();
  if (keys.empty()) return base;
  // Every key is evaluated first; then the first one after the name fails.
  Value first;
  for (const auto& k : keys) {
    const Value kv = k->Eval(param, err);
    if (kv.failed()) return kv;
    if (&k == &keys.front()) first = kv;
  }
  err = common::Error(fmt::format("unknown parameter '{}' on {}", common::Excerpt(ToText(first)), KindName(base.kind)));
  return Value::Failed();
}

EvaluablePtr MakeVar(std::string name, std::vector<EvaluablePtr> keys) {
  const uint8_t slot = LookupSlot(name);
  // Only a plain name with a readable slot becomes a register node, specialised by shape. Names
  // with keys, function names and unknown names fall through to VarNode, which handles them at
  // evaluation.
  if (keys.empty() && slot < kSlotCount) {
    const SlotInfo info = SlotInfoOf(slot);
    switch (info.shape) {
      case SlotShape::Byte: return std::make_unique<RegNode<SlotShape::Byte>>(slot, info);
      case SlotShape::Word: return std::make_unique<RegNode<SlotShape::Word>>(slot, info);
      case SlotShape::Flag: return std::make_unique<RegNode<SlotShape::Flag>>(slot, info);
      case SlotShape::Pair: return std::make_unique<RegNode<SlotShape::Pair>>(slot, info);
      default: break;
    }
  }
  return std::make_unique<VarNode>(std::move(name), std::move(keys));
}

CallNode::CallNode(std::string theName, EvaluablePtr thePath, std::vector<EvaluablePtr> theArgs)
    : name(std::move(theName)),
      path(std::move(thePath)),
      args(std::move(theArgs)),
      depth(1 + std::max(path->Depth(), maxDepth(args))) {}

Value CallNode::Eval(const Context* param, common::Error& err) const {
  const Value f = path->Eval(param, err);
  if (f.failed()) {
    err = err.wrap("could not call function");
    return f;
  }
  if (f.kind != Kind::Func) {
    err = common::Error(fmt::format("could not call '{}' type {}", common::Excerpt(name), KindName(f.kind)));
    return Value::Failed();
  }
  // The arguments are handed over as nodes, not values; f.u carries the id of the function.
  return CallBuiltin(f.u, args, param, err);
}

InfixNode::InfixNode(std::string theName, const InfixOps& theOps, EvaluablePtr left, EvaluablePtr right)
    : name(std::move(theName)),
      ops(theOps),
      left_(std::move(left)),
      right_(std::move(right)),
      depth(1 + std::max(left_->Depth(), right_->Depth())) {}

Value InfixNode::Eval(const Context* param, common::Error& err) const {
  const Value l = left_->Eval(param, err);
  if (l.failed()) return l;
  if (ops.shortCircuit) {
    Value decided;
    // Once the left value decides the result, the right side is not evaluated, so a failure
    // waiting there is not reported.
    if (ops.shortCircuit(l, decided)) return decided;
  }
  const Value r = right_->Eval(param, err);
  if (r.failed()) return r;
  return dispatch(l, r, err);
}

bool InfixNode::Flatten(FlatBuilder& b) const {
  // Operands go before their operator, left one first, which is the order a stack program needs.
  // The first part without a flat form stops the rest.
  return left_->Flatten(b) && right_->Flatten(b) && b.Infix(ops);
}

// The order of attempts sets the meaning of mixed operands: matching kinds first, then both sides
// converted to numbers, then both to truth values, and last the operation that takes any kinds. A
// conversion counts only if both sides succeed, so one convertible side alone moves on to the next
// attempt.
Value InfixNode::dispatch(const Value& l, const Value& r, common::Error& err) const {
  if (ops.number && IsNumber(l.kind) && IsNumber(r.kind)) [[likely]] {
    return ops.number(l.u, r.u, err);
  }
  if (ops.boolean && l.kind == Kind::Bool && r.kind == Kind::Bool) return ops.boolean(l.u, r.u, err);
  if (ops.number) {
    uint64_t a, b;
    if (convertToUint(l, a) && convertToUint(r, b)) return ops.number(a, b, err);
  }
  if (ops.boolean) {
    bool a, b;
    if (convertToBool(l, a) && convertToBool(r, b)) return ops.boolean(a, b, err);
  }
  if (ops.arbitrary) return ops.arbitrary(l, r, err);
  err = common::Error(fmt::format("invalid operation ({}) {} ({})", KindName(l.kind), name, KindName(r.kind)));
  return Value::Failed();
}

PrefixNode::PrefixNode(PrefixOp theOp, EvaluablePtr theOperand)
    : op(theOp), operand(std::move(theOperand)), depth(1 + operand->Depth()) {}

// With no context every name reads as Nil, so folding a subtree that depends on a register would
// freeze that Nil into the condition. A failed evaluation comes back as the error and yields no
// node.
common::Result<EvaluablePtr> Fold(EvaluablePtr node) {
  common::Error err;
  const Value v = node->Eval(nullptr, err);
  if (v.failed()) return std::unexpected(std::move(err));
  return std::make_unique<ConstNode>(v);
}

}  // namespace condexpr
