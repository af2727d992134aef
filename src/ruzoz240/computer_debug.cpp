// The step-mode path of Do and the breakpoint conditions' view of the machine.

#include "ruzoz240/computer.h"

namespace ruzoz240 {

namespace {

uint8_t readMemory(void* self, uint16_t address) {
  return static_cast<ComputerType*>(self)->MemRead(address);
}

// Filled in place: copying a context built from byte stores would stall on reading it back in wide words.
void fillContext(condexpr::Context& ctx, const z80::core::Z80T<ComputerType>& cpu, ComputerType* computer) {
  cpu.StoreRegisters(ctx);
  ctx.present = condexpr::Context::kAllRegisters;
  ctx.readMem = readMemory;
  ctx.memOpaque = computer;
}

// The flag slots and AF read the packed F; the primed slots the alternate set.
constexpr uint32_t kFSlots =
    (uint32_t{1} << condexpr::kZF) | (uint32_t{1} << condexpr::kSF) | (uint32_t{1} << condexpr::kNF) |
    (uint32_t{1} << condexpr::kPF) | (uint32_t{1} << condexpr::kHF) | (uint32_t{1} << condexpr::kYF) |
    (uint32_t{1} << condexpr::kXF) | (uint32_t{1} << condexpr::kCF) | (uint32_t{1} << condexpr::kAF);
constexpr uint32_t kAltSlots = ((uint32_t{1} << (condexpr::kLAlt + 1)) - 1) & ~((uint32_t{1} << condexpr::kAAlt) - 1);

// Only what the probes read (the main set and the words are a few plain stores, so they always go in).
void fillProbed(condexpr::Context& ctx, const z80::core::Z80T<ComputerType>& cpu, uint32_t needs) {
  cpu.StoreMainRegisters(ctx);
  if (needs & kFSlots) cpu.StoreF(ctx);
  if (needs & kAltSlots) cpu.StoreAltRegisters(ctx);
  ctx.present = needs;
}

}  // namespace

condexpr::Context ComputerType::getContext() {
  condexpr::Context ctx;
  fillContext(ctx, cpu, this);
  return ctx;
}

DoResult ComputerType::doStepMode() {
  // In run mode a pending single-step request is left for the first Do after the machine stops.
  if (!debugger.RunMode() && !debugger.DoStep()) return {0, 0, 0};
  // The first step after "run" is not checked, so the machine can leave the instruction it stopped at.
  if (debugger.RunInst() > 0 && debugger.WillCheckBreakpoints()) {
    // The context is read straight from the core's registers; the state record is built only for the
    // history.
    condexpr::Context& ctx = debugger.StepContext();
    bool check = true;
    if (!debugger.NeedsFullContext()) {
      // Only PC breakpoints are enabled: most steps are at an address none of them names.
      ctx.pc = cpu.PC();
      ctx.present = uint32_t{1} << condexpr::kPC;
      check = debugger.PCMarked(ctx.pc);
    } else if (debugger.ProbesDecide()) {
      // Most steps hold for no breakpoint, and the probes tell so from a few registers; the full
      // context is built only for a step where one may hold.
      fillProbed(ctx, cpu, debugger.ProbeNeeds());
      check = debugger.MayHold(ctx);
      if (check) fillContext(ctx, cpu, this);
    } else {
      fillContext(ctx, cpu, this);
    }
    if (check) {
      const debug::BreakpointCheck bp = debugger.CheckBreakpoints(ctx);
      if (bp.hit) return {0, bp.number, 0};
    }
  }
  if (debugger.RecordsHistory()) debugger.SaveHistory(cpu.GetState());
  const z80::core::RunResult r = cpu.RunInstruction();
  const debug::MemBreakpointCheck mem = debugger.CheckMemBreakpoints(*r.log);
  // A memory-breakpoint stop reports the instruction's T-states but leaves the counters as they were.
  if (mem.hit) return {r.tstates, mem.address, mem.kind};
  addTStates(r.tstates);
  return {r.tstates, 0, 0};
}

}  // namespace ruzoz240
