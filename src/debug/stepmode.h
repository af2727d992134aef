#pragma once
// The breakpoint conditions' view of the computer, for the step-mode path (debug/stepmode.cpp) and
// whoever wants to evaluate a condition against the machine as it stands.
//
// A step in step mode: is one due (always in the Run state, once per request in the Step state)? Then,
// except on the first step after "run", the breakpoints are checked before the instruction, and one that
// stops the machine leaves the instruction unexecuted. The state before the instruction goes into the
// history, the instruction runs, and its memory accesses are matched against the memory breakpoints.

#include <cstdint>

#include "condexpr/context.h"
#include "ruzoz240/computer.h"

namespace debug {

namespace stepmode {

// The flag slots and AF read the packed F; the primed slots the alternate set.
inline constexpr uint32_t kFSlots =
    (uint32_t{1} << condexpr::kZF) | (uint32_t{1} << condexpr::kSF) | (uint32_t{1} << condexpr::kNF) |
    (uint32_t{1} << condexpr::kPF) | (uint32_t{1} << condexpr::kHF) | (uint32_t{1} << condexpr::kYF) |
    (uint32_t{1} << condexpr::kXF) | (uint32_t{1} << condexpr::kCF) | (uint32_t{1} << condexpr::kAF);
inline constexpr uint32_t kAltSlots =
    ((uint32_t{1} << (condexpr::kLAlt + 1)) - 1) & ~((uint32_t{1} << condexpr::kAAlt) - 1);

// Only what the probes read (the main set and the words are a few plain stores, so they always go in).
template <class Core>
void FillProbed(condexpr::Context& ctx, const Core& cpu, uint32_t needs) {
  cpu.StoreMainRegisters(ctx);
  if (needs & kFSlots) cpu.StoreF(ctx);
  if (needs & kAltSlots) cpu.StoreAltRegisters(ctx);
  ctx.present = needs;
}

// PEEK and PEEKW read memory as the processor sees it.
inline uint8_t ReadMemory(void* computer, uint16_t address) {
  return static_cast<ruzoz240::ComputerType*>(computer)->MemRead(address);
}

}  // namespace stepmode

// Every register and the memory reader. Filled in place: copying a context built from byte stores would
// stall on reading it back in wide words.
inline void FillContext(condexpr::Context& ctx, ruzoz240::ComputerType& c) {
  c.Cpu().StoreRegisters(ctx);
  ctx.present = condexpr::Context::kAllRegisters;
  ctx.readMem = stepmode::ReadMemory;
  ctx.memOpaque = &c;
}

// The breakpoint conditions' view of the registers and memory.
condexpr::Context getContext(ruzoz240::ComputerType& c);

}  // namespace debug
