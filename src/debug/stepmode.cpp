// The step-mode path of the computer's Do: the debugger's step hook.

// First, ahead of the computer's extern template declaration: the core's step is inline, so the hook
// gets it inlined as the computer's Do does; the rest of the core stays the computer's one instantiation.
#include "z80/core/cpuImpl.h"
//
#include "debug/debuger.h"
#include "debug/stepmode.h"

namespace debug {

condexpr::Context getContext(ruzoz240::ComputerType& c) {
  condexpr::Context ctx;
  FillContext(ctx, c);
  return ctx;
}

ruzoz240::DoResult Debugger::Step(ruzoz240::ComputerType& m) {
  auto& cpu = m.Cpu();
  // In run mode a pending single-step request is left for the first Do after the machine stops.
  if (!runMode && !DoStep()) return {0, 0, 0};
  // The first step after "run" is not checked, so the machine can leave the instruction it stopped at.
  if (RunInst() > 0 && willCheckBreakpoints()) {
    // The context is read straight from the core's registers; the state record is built only for the
    // history.
    condexpr::Context& ctx = stepContext;
    bool check = true;
    if (!plan.NeedsFullContext()) {
      // Only PC breakpoints are enabled: most steps are at an address none of them names.
      ctx.pc = cpu.PC();
      ctx.present = uint32_t{1} << condexpr::kPC;
      check = plan.PCMarked(ctx.pc);
    } else if (plan.GuardsDecide()) {
      // Most steps hold for no breakpoint, and each breakpoint's guard probes tell so from a few
      // registers, one lookup per register however many breakpoints there are; the full context is
      // built only for a step where one may hold.
      stepmode::FillProbed(ctx, cpu, plan.GuardNeeds());
      check = plan.GuardsMayHold(ctx);
      if (check) FillContext(ctx, m);
    } else if (plan.ProbesDecide()) {
      // The same from the probes' folded table.
      stepmode::FillProbed(ctx, cpu, plan.ProbeNeeds());
      check = plan.MayHold(ctx);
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

ruzoz240::DoResult Debugger::stepHook(void* debugger, ruzoz240::ComputerType& computer) {
  return static_cast<Debugger*>(debugger)->Step(computer);
}

}  // namespace debug
