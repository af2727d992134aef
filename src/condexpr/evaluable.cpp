#include <fmt/format.h>

#include <algorithm>

#include "condexpr/functions.h"
#include "condexpr/nodes.h"

namespace condexpr {

namespace {
uint32_t maxDepth(const std::vector<EvaluablePtr>& nodes) {
  uint32_t d = 0;
  for (const auto& n : nodes) d = std::max(d, n->Depth());
  return d;
}
}  // namespace

common::Result<bool> Evaluable::EvalBool(const Context* param) const {
  Value v;
  common::Error err;
  if (!Eval(param, v, err)) return std::unexpected(std::move(err));
  bool b;
  if (!convertToBool(v, b)) {
    return common::fail(fmt::format("expected bool but got {} ({})", ToText(v), KindName(v.kind)));
  }
  return b;
}

common::Result<uint64_t> Evaluable::EvalUint(const Context* param) const {
  Value v;
  common::Error err;
  if (!Eval(param, v, err)) return std::unexpected(std::move(err));
  uint64_t n;
  if (!convertToUint(v, n)) {
    return common::fail(fmt::format("expected number but got {} ({})", ToText(v), KindName(v.kind)));
  }
  return n;
}

common::Result<int64_t> Evaluable::EvalInt(const Context* param) const {
  auto r = EvalUint(param);
  if (!r) return std::unexpected(r.error());
  return static_cast<int64_t>(*r);
}

common::Result<std::string> Evaluable::EvalString(const Context* param) const {
  Value v;
  common::Error err;
  if (!Eval(param, v, err)) return std::unexpected(std::move(err));
  return ToText(v);
}

ConstNode::ConstNode(const Value& v) : value_(v) {
  if (v.kind == Kind::String) {
    text_.assign(v.s);
    value_.s = text_;
  }
}

VarNode::VarNode(std::string name, std::vector<EvaluablePtr> keys)
    : name_(std::move(name)), slot_(LookupSlot(name_)), keys_(std::move(keys)), depth_(1 + maxDepth(keys_)) {}

bool VarNode::Eval(const Context* param, Value& out, common::Error& err) const {
  if (keys_.empty()) [[likely]] {
    out = param ? param->Get(slot_) : Value::Nil();
    return true;
  }
  // Every key is evaluated first; then the first one after the name fails, since no value of the
  // context has parts.
  Value first;
  for (const auto& k : keys_) {
    Value kv;
    if (!k->Eval(param, kv, err)) return false;
    if (&k == &keys_.front()) first = kv;
  }
  Value base = param ? param->Get(slot_) : Value::Nil();
  err = common::Error(fmt::format("unknown parameter '{}' on {}", ToText(first), KindName(base.kind)));
  return false;
}

CallNode::CallNode(std::unique_ptr<VarNode> path, std::vector<EvaluablePtr> args)
    : path_(std::move(path)), args_(std::move(args)), depth_(1 + std::max(path_->Depth(), maxDepth(args_))) {}

bool CallNode::Eval(const Context* param, Value& out, common::Error& err) const {
  Value f;
  if (!path_->Eval(param, f, err)) {
    err = err.wrap("could not call function");
    return false;
  }
  if (f.kind != Kind::Func) {
    err = common::Error(fmt::format("could not call '{}' type {}", path_->name(), KindName(f.kind)));
    return false;
  }
  return CallBuiltin(f.u, args_, param, out, err);
}

InfixNode::InfixNode(std::string name, const InfixOps& ops, EvaluablePtr left, EvaluablePtr right)
    : name_(std::move(name)),
      ops_(ops),
      left_(std::move(left)),
      right_(std::move(right)),
      depth_(1 + std::max(left_->Depth(), right_->Depth())) {}

bool InfixNode::Eval(const Context* param, Value& out, common::Error& err) const {
  Value l;
  if (!left_->Eval(param, l, err)) return false;
  if (ops_.shortCircuit && ops_.shortCircuit(l, out)) return true;
  Value r;
  if (!right_->Eval(param, r, err)) return false;
  return dispatch(l, r, out, err);
}

bool InfixNode::dispatch(const Value& l, const Value& r, Value& out, common::Error& err) const {
  if (ops_.number && IsNumber(l.kind) && IsNumber(r.kind)) [[likely]] {
    return ops_.number(l.u, r.u, out, err);
  }
  if (ops_.boolean && l.kind == Kind::Bool && r.kind == Kind::Bool) return ops_.boolean(l.u, r.u, out, err);
  if (ops_.number) {
    uint64_t a, b;
    if (convertToUint(l, a) && convertToUint(r, b)) return ops_.number(a, b, out, err);
  }
  if (ops_.boolean) {
    bool a, b;
    if (convertToBool(l, a) && convertToBool(r, b)) return ops_.boolean(a, b, out, err);
  }
  if (ops_.arbitrary) return ops_.arbitrary(l, r, out, err);
  err = common::Error(fmt::format("invalid operation ({}) {} ({})", KindName(l.kind), name_, KindName(r.kind)));
  return false;
}

PrefixNode::PrefixNode(PrefixOp op, EvaluablePtr operand)
    : op_(op), operand_(std::move(operand)), depth_(1 + operand_->Depth()) {}

common::Result<EvaluablePtr> Fold(EvaluablePtr node) {
  Value v;
  common::Error err;
  if (!node->Eval(nullptr, v, err)) return std::unexpected(std::move(err));
  return std::make_unique<ConstNode>(v);
}

}  // namespace condexpr
