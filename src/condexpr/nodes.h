#pragma once
// The node types a compiled condition is made of (internal to the language).

#include <string>
#include <vector>

#include "condexpr/evaluable.h"

namespace condexpr {

// Operations on operands that already have the right kind; false with err set on failure.
using NumberOp = bool (*)(uint64_t a, uint64_t b, Value& out, common::Error& err);
using BoolOp = bool (*)(bool a, bool b, Value& out, common::Error& err);
using ArbitraryOp = bool (*)(const Value& a, const Value& b, Value& out, common::Error& err);
// Decides the result from the left value alone when it can; true when it did.
using ShortCircuitOp = bool (*)(const Value& left, Value& out);
using PrefixOp = bool (*)(const Value& v, Value& out, common::Error& err);

// Longest chain of nested nodes a condition may have: evaluation recurses over it.
constexpr uint32_t kMaxDepth = 1000;

class ConstNode final : public Evaluable {
 public:
  explicit ConstNode(const Value& v);
  bool Eval(const Context*, Value& out, common::Error&) const override {
    out = value_;
    return true;
  }
  bool IsConst() const override { return true; }
  const Value& value() const { return value_; }

 private:
  std::string text_;  // owns a String value's characters
  Value value_;
};

class VarNode final : public Evaluable {
 public:
  VarNode(std::string name, std::vector<EvaluablePtr> keys);
  bool Eval(const Context* param, Value& out, common::Error& err) const override;
  uint32_t Depth() const override { return depth_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  uint8_t slot_;
  std::vector<EvaluablePtr> keys_;  // the path after the first name
  uint32_t depth_;
};

class CallNode final : public Evaluable {
 public:
  CallNode(std::unique_ptr<VarNode> path, std::vector<EvaluablePtr> args);
  bool Eval(const Context* param, Value& out, common::Error& err) const override;
  uint32_t Depth() const override { return depth_; }

 private:
  std::unique_ptr<VarNode> path_;
  std::vector<EvaluablePtr> args_;
  uint32_t depth_;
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
  bool Eval(const Context* param, Value& out, common::Error& err) const override;
  uint32_t Depth() const override { return depth_; }

 private:
  bool dispatch(const Value& l, const Value& r, Value& out, common::Error& err) const;

  std::string name_;  // short: kept inline, no allocation of its own
  InfixOps ops_;
  EvaluablePtr left_, right_;
  uint32_t depth_;
};

class PrefixNode final : public Evaluable {
 public:
  PrefixNode(PrefixOp op, EvaluablePtr operand);
  bool Eval(const Context* param, Value& out, common::Error& err) const override {
    Value v;
    if (!operand_->Eval(param, v, err)) return false;
    return op_(v, out, err);
  }
  uint32_t Depth() const override { return depth_; }

 private:
  PrefixOp op_;
  EvaluablePtr operand_;
  uint32_t depth_;
};

// Evaluates a node made of constants once and gives the resulting constant.
common::Result<EvaluablePtr> Fold(EvaluablePtr node);

}  // namespace condexpr
