// What the operators of the condition language compute. Numbers are unsigned 64-bit and wrap.

#include <fmt/format.h>

#include "condexpr/operators.h"

namespace condexpr::ops {

namespace {
bool number(uint64_t v, Value& out) {
  out = Value::Number(v);
  return true;
}
bool truth(bool v, Value& out) {
  out = Value::Boolean(v);
  return true;
}
}  // namespace

bool Add(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a + b, out); }
bool Sub(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a - b, out); }
bool Mul(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a * b, out); }
bool Div(uint64_t a, uint64_t b, Value& out, common::Error& err) {
  if (b == 0) {
    err = common::Error("division by zero");
    return false;
  }
  return number(a / b, out);
}
bool Mod(uint64_t a, uint64_t b, Value& out, common::Error& err) {
  if (b == 0) {
    err = common::Error("division by zero");
    return false;
  }
  return number(a % b, out);
}
bool Gt(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a > b, out); }
bool Ge(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a >= b, out); }
bool Lt(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a < b, out); }
bool Le(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a <= b, out); }
bool EqNumber(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a == b, out); }
bool NeNumber(uint64_t a, uint64_t b, Value& out, common::Error&) { return truth(a != b, out); }

bool Xor(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a ^ b, out); }
bool And(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a & b, out); }
bool Or(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(a | b, out); }
bool Shl(uint64_t a, uint64_t b, Value& out, common::Error&) { return number(b >= 64 ? 0 : a << b, out); }
bool Shr(uint64_t a, uint64_t b, Value& out, common::Error&) {
  // Arithmetic: from 2^63 up ones come in from the left.
  const auto s = static_cast<int64_t>(a);
  return number(static_cast<uint64_t>(s >> (b >= 64 ? 63 : b)), out);
}

bool EqBool(bool a, bool b, Value& out, common::Error&) { return truth(a == b, out); }
bool NeBool(bool a, bool b, Value& out, common::Error&) { return truth(a != b, out); }
bool LogicalAnd(bool a, bool b, Value& out, common::Error&) { return truth(a && b, out); }
bool LogicalOr(bool a, bool b, Value& out, common::Error&) { return truth(a || b, out); }

namespace {
// Only two texts with the same characters are equal as they are.
bool sameValue(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Kind::String: return a.s == b.s;
    case Kind::Func: return false;
    default: return a.u == b.u;
  }
}
}  // namespace
bool EqArbitrary(const Value& a, const Value& b, Value& out, common::Error&) { return truth(sameValue(a, b), out); }
bool NeArbitrary(const Value& a, const Value& b, Value& out, common::Error&) {
  return truth(!sameValue(a, b), out);
}

// Only genuine truth values decide early; 0 or no value on the left still evaluates the right side.
bool AndShortCircuit(const Value& l, Value& out) {
  if (l.kind == Kind::Bool && l.u == 0) return truth(false, out);
  return false;
}
bool OrShortCircuit(const Value& l, Value& out) {
  if (l.kind == Kind::Bool && l.u != 0) return truth(true, out);
  return false;
}

bool Negate(const Value& v, Value& out, common::Error& err) {
  uint64_t n;
  if (!convertToUint(v, n)) {
    err = common::Error(fmt::format("unexpected {}({}) expected number", ToText(v), KindName(v.kind)));
    return false;
  }
  return number(0 - n, out);
}
bool Complement(const Value& v, Value& out, common::Error& err) {
  uint64_t n;
  if (!convertToUint(v, n)) {
    err = common::Error(fmt::format("unexpected {} expected number", KindName(v.kind)));
    return false;
  }
  return number(~n, out);
}
bool Not(const Value& v, Value& out, common::Error& err) {
  bool b;
  if (!convertToBool(v, b)) {
    err = common::Error(fmt::format("unexpected {} expected bool", KindName(v.kind)));
    return false;
  }
  return truth(!b, out);
}

}  // namespace condexpr::ops
