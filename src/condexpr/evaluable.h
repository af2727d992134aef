#pragma once
// A compiled condition: a tree of evaluation nodes. It is immutable once built, so any number of
// evaluations may run at once; evaluating allocates nothing unless it fails.

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.h"
#include "condexpr/context.h"
#include "condexpr/value.h"

namespace condexpr {

class FlatBuilder;

class Evaluable {
 public:
  virtual ~Evaluable() = default;

  // Evaluates against param (nullptr: no parameter, every name gives no value). On failure gives a
  // value of kind Error and sets err.
  virtual Value Eval(const Context* param, common::Error& err) const = 0;
  // A constant gives one fixed value and ignores the parameter.
  virtual bool IsConst() const { return false; }
  // Nesting depth of the tree below and including this node.
  virtual uint32_t Depth() const { return 1; }
  // Appends this node's flat form (condexpr/flat.h); false when it has none.
  virtual bool Flatten(FlatBuilder&) const { return false; }

  // The result read as a truth value; an error comes back with the value false.
  common::Result<bool> EvalBool(const Context* param) const;
  common::Result<uint64_t> EvalUint(const Context* param) const;
  common::Result<int64_t> EvalInt(const Context* param) const;
  common::Result<std::string> EvalString(const Context* param) const;

  // EvalBool without the result wrapper, for the per-instruction breakpoint test: false with err set on
  // failure.
  bool Test(const Context* param, bool& out, common::Error& err) const {
    const Value v = Eval(param, err);
    if (v.kind == Kind::Bool) [[likely]] {
      out = v.u != 0;
      return true;
    }
    return testSlow(v, out, err);
  }

 private:
  static bool testSlow(const Value& v, bool& out, common::Error& err);
};

using EvaluablePtr = std::unique_ptr<Evaluable>;

}  // namespace condexpr
