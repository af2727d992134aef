#pragma once
// The built-in functions a condition can call: PEEK(address) and PEEKW(address) read memory through the
// context's reader (a byte, or a little-endian word; addresses wrap at 16 bits).

#include <vector>

#include "condexpr/evaluable.h"

namespace condexpr {

Value CallBuiltin(uint64_t id, const std::vector<EvaluablePtr>& args, const Context* param, common::Error& err);

}  // namespace condexpr
