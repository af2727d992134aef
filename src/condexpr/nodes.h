#pragma once
// The node types a compiled condition is made of (internal to the language).

#include <optional>
#include <string>
#include <vector>

#include "condexpr/evaluable.h"
#include "condexpr/flat.h"

namespace condexpr {

// Operations on operands that already have the right kind; a value of kind Error, with err set, on
// failure.
using NumberOp = Value (*)(uint64_t a, uint64_t b, common::Error& err);
using BoolOp = Value (*)(bool a, bool b, common::Error& err);
using ArbitraryOp = Value (*)(const Value& a, const Value& b, common::Error& err);
// Decides the result from the left value alone when it can; true when it did.
using ShortCircuitOp = bool (*)(const Value& left, Value& out);
using PrefixOp = Value (*)(const Value& v, common::Error& err);

struct InfixOps;

// Builds a flat form in postfix order, keeping the kind of each value the program will hold, so that
// anything whose operation would depend on kinds seen only when evaluating is refused.
class FlatBuilder {
 public:
  bool Const(const Value& v);
  bool Reg(uint8_t slot, const SlotInfo& info);
  // The operator applied to the two values built last / to the value built last.
  bool Infix(const InfixOps& ops);
  bool Prefix(PrefixOp op);
  // The program, when exactly one value was built.
  std::optional<FlatCode> Finish();

 private:
  enum class K : uint8_t { Number, Bool };
  bool push(const FlatCode::Ins& ins, K kind);

  FlatCode code;
  std::vector<K> kinds;
};

// Longest chain of nested nodes a condition may have: evaluation recurses over it.
constexpr uint32_t kMaxDepth = 1000;

class ConstNode final : public Evaluable {
 public:
  explicit ConstNode(const Value& v);
  explicit ConstNode(std::string_view text);
  ConstNode(const ConstNode&) = delete;  // a text value points into the node
  ConstNode& operator=(const ConstNode&) = delete;
  Value Eval(const Context*, common::Error&) const override { return value_; }
  bool IsConst() const override { return true; }
  bool Flatten(FlatBuilder& b) const override { return b.Const(value_); }
  const Value& value() const { return value_; }

 private:
  std::string text;
  Value value_;
};

// A name of the context, with optional further keys of a path (which always fail, since no value of the
// context has parts).
class VarNode final : public Evaluable {
 public:
  VarNode(std::string name, std::vector<EvaluablePtr> keys);
  Value Eval(const Context* param, common::Error& err) const override;
  uint32_t Depth() const override { return depth; }

 private:
  std::string name;
  uint8_t slot_;
  std::vector<EvaluablePtr> keys;
  uint32_t depth;
};

// A register of the context read straight from its bytes.
template <SlotShape S>
class RegNode final : public Evaluable {
 public:
  RegNode(uint8_t slot, SlotInfo info) : slot_(slot), info_(info) {}
  Value Eval(const Context* param, common::Error&) const override {
    if (param == nullptr || !param->has(slot_)) return Value::Nil();
    const uint8_t* b = param->bytes();
    if constexpr (S == SlotShape::Byte) return Value::U8(b[info_.off]);
    if constexpr (S == SlotShape::Word) return Value::U16(ReadWord(*param, info_.off));
    if constexpr (S == SlotShape::Flag) return Value::Boolean(b[info_.off] & info_.mask);
    if constexpr (S == SlotShape::Pair) return Value::U16(static_cast<uint16_t>(b[info_.off] << 8 | b[info_.off2]));
    return Value::Nil();
  }
  bool Flatten(FlatBuilder& b) const override { return b.Reg(slot_, info_); }
  uint8_t slot() const { return slot_; }
  const SlotInfo& info() const { return info_; }

 private:
  uint8_t slot_;
  SlotInfo info_;
};

// The node for a bare name: a register node where the name is a register, else a VarNode.
EvaluablePtr MakeVar(std::string name, std::vector<EvaluablePtr> keys);

class CallNode final : public Evaluable {
 public:
  CallNode(std::string name, EvaluablePtr path, std::vector<EvaluablePtr> args);
  Value Eval(const Context* param, common::Error& err) const override;
  uint32_t Depth() const override { return depth; }

 private:
  std::string name;
  EvaluablePtr path;
  std::vector<EvaluablePtr> args;
  uint32_t depth;
};

struct InfixOps {
  NumberOp number = nullptr;
  BoolOp boolean = nullptr;
  ArbitraryOp arbitrary = nullptr;
  ShortCircuitOp shortCircuit = nullptr;
};

class InfixNode final : public Evaluable {
 public:
  InfixNode(std::string name, const InfixOps& ops, EvaluablePtr left, EvaluablePtr right);
  Value Eval(const Context* param, common::Error& err) const override;
  uint32_t Depth() const override { return depth; }
  bool Flatten(FlatBuilder& b) const override;
  // The operation chosen by the operands' kinds.
  Value dispatch(const Value& l, const Value& r, common::Error& err) const;
  const Evaluable* left() const { return left_.get(); }
  const Evaluable* right() const { return right_.get(); }

 private:
  std::string name;  // short: kept inline, no allocation of its own
  InfixOps ops;
  EvaluablePtr left_, right_;
  uint32_t depth;
};

// An infix node for the operator, or a faster equivalent where the operands allow one.
EvaluablePtr MakeInfix(const std::string& name, const InfixOps& ops, EvaluablePtr left, EvaluablePtr right);

class PrefixNode final : public Evaluable {
 public:
  PrefixNode(PrefixOp op, EvaluablePtr operand);
  Value Eval(const Context* param, common::Error& err) const override {
    const Value v = operand->Eval(param, err);
    if (v.failed()) return v;
    return op(v, err);
  }
  uint32_t Depth() const override { return depth; }
  bool Flatten(FlatBuilder& b) const override { return operand->Flatten(b) && b.Prefix(op); }

 private:
  PrefixOp op;
  EvaluablePtr operand;
  uint32_t depth;
};

EvaluablePtr MakePrefix(PrefixOp op, EvaluablePtr operand);

// Evaluates a node made of constants once and gives the resulting constant.
common::Result<EvaluablePtr> Fold(EvaluablePtr node);

}  // namespace condexpr
