#pragma once
// The operations behind the operators (internal to the language).

#include "condexpr/nodes.h"

namespace condexpr::ops {

bool Add(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Sub(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Mul(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Div(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Mod(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Gt(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Ge(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Lt(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Le(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool EqNumber(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool NeNumber(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Xor(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool And(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Or(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Shl(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool Shr(uint64_t a, uint64_t b, Value& out, common::Error& err);
bool EqBool(bool a, bool b, Value& out, common::Error& err);
bool NeBool(bool a, bool b, Value& out, common::Error& err);
bool LogicalAnd(bool a, bool b, Value& out, common::Error& err);
bool LogicalOr(bool a, bool b, Value& out, common::Error& err);
bool EqArbitrary(const Value& a, const Value& b, Value& out, common::Error& err);
bool NeArbitrary(const Value& a, const Value& b, Value& out, common::Error& err);
bool AndShortCircuit(const Value& l, Value& out);
bool OrShortCircuit(const Value& l, Value& out);
bool Negate(const Value& v, Value& out, common::Error& err);
bool Complement(const Value& v, Value& out, common::Error& err);
bool Not(const Value& v, Value& out, common::Error& err);

}  // namespace condexpr::ops
