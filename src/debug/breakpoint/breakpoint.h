#pragma once
// One numbered breakpoint: an exact program counter (PC=1234h), a stack bound (SP>=n) or a condition in
// the condition language, written the way debugger users type it (AND, OR, NOT, =, <>, 0FFH).
// Knows no machine: it reads a condition context. Called by the debugger and the tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "condexpr/context.h"
#include "condexpr/evaluable.h"
#include "condexpr/flat.h"

namespace debug::breakpoint {

// The registers a breakpoint is tested against.
using Context = condexpr::Context;

// The kinds of breakpoint, by their numbers. A value outside these three is taken as a condition.
enum class BreakpointType : int { PC = 0, SP = 1, Condition = 2 };

class Breakpoint {
 public:
  // Holds for the context? A disabled breakpoint never does; the pass count is the debugger's business.
  bool Hit(const Context& ctx) const;

  // Compiles a condition (already in the language's notation) and makes this a condition breakpoint.
  common::Error SetExpression(std::string_view expression);
  const std::string& Expression() const { return cond; }
  // The condition's fast form, when it has one.
  const condexpr::FlatCode* Flat() const { return flat ? &*flat : nullptr; }

  uint16_t Addr() const { return addr; }
  void SetAddr(uint16_t a) { addr = a; }
  BreakpointType Type() const { return bpType; }
  void SetType(BreakpointType t) { bpType = t; }
  uint16_t Pass() const { return pass; }
  void SetPass(uint16_t p) { pass = p; }
  void IncPass() { ++pass; }
  uint16_t PassCount() const { return passCount; }
  void SetPassCount(uint16_t c) { passCount = c; }
  bool Enabled() const { return enabled; }
  void SetEnabled(bool e) { enabled = e; }

 private:
  friend common::Result<Breakpoint> NewBreakpoint(std::string_view expr);

  uint16_t addr = 0;
  std::string cond;
  condexpr::EvaluablePtr eval;
  std::optional<condexpr::FlatCode> flat;  // the fast form of eval, where it has one
  BreakpointType bpType = BreakpointType::PC;
  uint16_t pass = 0;
  uint16_t passCount = 0;
  bool enabled = false;
};

// A new, disabled breakpoint from the text as typed, or the reason it is refused.
common::Result<Breakpoint> NewBreakpoint(std::string_view expr);

// Rewrites typed notation into the condition language: upper case, AND -> &&, OR -> ||, 0FFH -> 0x0FF,
// = -> ==, NOT -> !, <> -> !=.
std::string patchExpression(std::string_view text);

// The number after the second separator-delimited piece: hexadecimal when it ends in h or H, otherwise
// an integer literal (decimal, leading-0 octal, 0b binary); it must fit in 16 bits.
common::Result<uint16_t> getSecondUint16(std::string_view param, char sep);

// A context register as a 16-bit number (0, with a level E line, when it is missing or not a number).
uint16_t getUint16(uint8_t slot, const Context& ctx);

}  // namespace debug::breakpoint
