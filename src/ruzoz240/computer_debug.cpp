// The step-mode path of Do and the breakpoint conditions' view of the machine.

#include "ruzoz240/computer.h"

namespace ruzoz240 {

condexpr::Context ComputerType::getContext() {
  const z80::CPU s = cpu.GetState();
  condexpr::Context ctx;
  ctx.a = s.A, ctx.b = s.B, ctx.c = s.C, ctx.d = s.D, ctx.e = s.E, ctx.h = s.H, ctx.l = s.L;
  ctx.f = s.Flags.GetFlags();
  ctx.aAlt = s.AAlt, ctx.bAlt = s.BAlt, ctx.cAlt = s.CAlt, ctx.dAlt = s.DAlt;
  ctx.eAlt = s.EAlt, ctx.hAlt = s.HAlt, ctx.lAlt = s.LAlt;
  ctx.pc = s.PC, ctx.sp = s.SP, ctx.ix = s.IX, ctx.iy = s.IY;
  ctx.readMem = [](void* self, uint16_t address) { return static_cast<ComputerType*>(self)->MemRead(address); };
  ctx.memOpaque = this;
  return ctx;
}

DoResult ComputerType::doStepMode() {
  // In run mode a pending single-step request is left for the first Do after the machine stops.
  if (!debugger.RunMode() && !debugger.DoStep()) return {0, 0, 0};
  // The first step after "run" is not checked, so the machine can leave the instruction it stopped at.
  if (debugger.RunInst() > 0 && debugger.WillCheckBreakpoints()) {
    const debug::BreakpointCheck bp = debugger.CheckBreakpoints(getContext());
    if (bp.hit) return {0, bp.number, 0};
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
