#pragma once
// The step-mode path of the computer's Do, and the breakpoint conditions' view of the machine. Templates
// over the machine: include this only where the computer instantiates them. The machine gives its core
// (Cpu(), a z80::core::Z80T), its memory as the processor sees it (MemRead) and takes the T-states of
// each instruction that runs to the end of its step (AddTStates).
//
// A step in step mode: is one due (always in the Run state, once per request in the Step state)? Then,
// except on the first step after "run", the breakpoints are checked before the instruction, and one that
// stops the machine leaves the instruction unexecuted. The state before the instruction goes into the
// history, the instruction runs, and its memory accesses are matched against the memory breakpoints.

#include <cstdint>

#include "condexpr/context.h"
#include "debug/debuger.h"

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
template <class Machine>
uint8_t ReadMemory(void* machine, uint16_t address) {
  return static_cast<Machine*>(machine)->MemRead(address);
}

}  // namespace stepmode

// Every register and the memory reader. Filled in place: copying a context built from byte stores would
// stall on reading it back in wide words.
template <class Machine>
void FillContext(condexpr::Context& ctx, Machine& m) {
  m.Cpu().StoreRegisters(ctx);
  ctx.present = condexpr::Context::kAllRegisters;
  ctx.readMem = stepmode::ReadMemory<Machine>;
  ctx.memOpaque = &m;
}

// Out of line, so that the common path of the computer's Do stays as small as without a debugger.
template <class Machine>
[[gnu::noinline]] StepResult Debugger::Step(Machine& m) {
  auto& cpu = m.Cpu();
  // In run mode a pending single-step request is left for the first Do after the machine stops.
  if (!runMode_ && !DoStep()) return {0, 0, 0};
  // The first step after "run" is not checked, so the machine can leave the instruction it stopped at.
  if (RunInst() > 0 && willCheckBreakpoints()) {
    // The context is read straight from the core's registers; the state record is built only for the
    // history.
    condexpr::Context& ctx = stepContext_;
    bool check = true;
    if (!plan_.NeedsFullContext()) {
      // Only PC breakpoints are enabled: most steps are at an address none of them names.
      ctx.pc = cpu.PC();
      ctx.present = uint32_t{1} << condexpr::kPC;
      check = plan_.PCMarked(ctx.pc);
    } else if (plan_.ProbesDecide()) {
      // Most steps hold for no breakpoint, and the probes tell so from a few registers; the full
      // context is built only for a step where one may hold.
      stepmode::FillProbed(ctx, cpu, plan_.ProbeNeeds());
      check = plan_.MayHold(ctx);
      if (check) FillContext(ctx, m);
    } else {
      FillContext(ctx, m);
    }
    if (check) {
      const BreakpointCheck bp = CheckBreakpoints(ctx);
      if (bp.hit) return {0, bp.number, 0};
    }
  }
  if (RecordsHistory()) SaveHistory(cpu.GetState());
  const auto r = cpu.RunInstruction();
  const MemBreakpointCheck mem = CheckMemBreakpoints(*r.log);
  // A memory-breakpoint stop reports the instruction's T-states but leaves the counters as they were.
  if (mem.hit) return {r.tstates, mem.address, mem.kind};
  m.AddTStates(r.tstates);
  return {r.tstates, 0, 0};
}

}  // namespace debug
