/*
 * Declares the functions that the language's operator rules refer to. Those taking two operands
 * work on numbers, on truth values or on values of whatever kind; the rest take one operand. An
 * operation returns its result and reports failure through err together with a failed value.
 * MakeInfix and MakePrefix recognise some of them by address, so wrapping one in another function
 * loses the fused node.
 */
#pragma once
// The operations behind the operators (internal to the language).

#include "condexpr/nodes.h"

namespace condexpr::ops {

Value Add(uint64_t a, uint64_t b, common::Error& err);
Value Sub(uint64_t a, uint64_t b, common::Error& err);
Value Mul(uint64_t a, uint64_t b, common::Error& err);
Value Div(uint64_t a, uint64_t b, common::Error& err);
Value Mod(uint64_t a, uint64_t b, common::Error& err);
Value Gt(uint64_t a, uint64_t b, common::Error& err);
Value Ge(uint64_t a, uint64_t b, common::Error& err);
Value Lt(uint64_t a, uint64_t b, common::Error& err);
Value Le(uint64_t a, uint64_t b, common::Error& err);
Value EqNumber(uint64_t a, uint64_t b, common::Error& err);
Value NeNumber(uint64_t a, uint64_t b, common::Error& err);
Value Xor(uint64_t a, uint64_t b, common::Error& err);
Value And(uint64_t a, uint64_t b, common::Error& err);
Value Or(uint64_t a, uint64_t b, common::Error& err);
Value Shl(uint64_t a, uint64_t b, common::Error& err);
Value Shr(uint64_t a, uint64_t b, common::Error& err);
Value EqBool(bool a, bool b, common::Error& err);
Value NeBool(bool a, bool b, common::Error& err);
Value LogicalAnd(bool a, bool b, common::Error& err);
Value LogicalOr(bool a, bool b, common::Error& err);
Value EqArbitrary(const Value& a, const Value& b, common::Error& err);
Value NeArbitrary(const Value& a, const Value& b, common::Error& err);
// Called with the left operand alone; true means that out holds the final result.
bool AndShortCircuit(const Value& l, Value& out);
bool OrShortCircuit(const Value& l, Value& out);
Value Negate(const Value& v, common::Error& err);
Value Complement(const Value& v, common::Error& err);
Value Not(const Value& v, common::Error& err);

}  // namespace condexpr::ops
