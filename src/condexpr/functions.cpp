/*
 * Runs a memory-reading call in steps: check the argument count, evaluate the argument, convert it
 * to an address and read through the context, with the first failure ending the call.
 */
#include "condexpr/functions.h"

#include <fmt/format.h>

namespace condexpr {

Value CallBuiltin(uint64_t id, const std::vector<EvaluablePtr>& args, const Context* param, common::Error& err) {
  const std::string_view name = id == kFuncPeek ? "PEEK" : "PEEKW";
  if (args.size() != 1) {
    err = common::Error(fmt::format("{} takes 1 argument but got {}", name, args.size()));
    return Value::Failed();
  }
  const Value a = args[0]->Eval(param, err);
  if (a.failed()) return a;
  uint64_t addr;
  if (!convertToUint(a, addr)) {
    err = common::Error(fmt::format("{} address: unexpected {} expected number", name, KindName(a.kind)));
    return Value::Failed();
  }
  // A function value only exists while the context has a reader.
  const auto at = static_cast<uint16_t>(addr);
  if (id == kFuncPeek) return Value::U8(param->readMem(param->memOpaque, at));
  const uint8_t lo = param->readMem(param->memOpaque, at);
  // The sum is cut to 16 bits, so a word at 0xFFFF takes its high byte from 0x0000.
  const uint8_t hi = param->readMem(param->memOpaque, static_cast<uint16_t>(at + 1));
  return Value::U16(static_cast<uint16_t>(hi << 8 | lo));
}

}  // namespace condexpr
