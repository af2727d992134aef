// The step-mode path of Do and the breakpoint conditions' view of the machine.

#include "ruzoz240/computer.h"

namespace ruzoz240 {

namespace {

condexpr::Context contextOf(const z80::CPU& s, ComputerType* computer) {
  condexpr::Context ctx;
  ctx.a = s.A, ctx.b = s.B, ctx.c = s.C, ctx.d = s.D, ctx.e = s.E, ctx.h = s.H, ctx.l = s.L;
  // Packed here rather than through GetFlags: this runs before every instruction of the Run state.
  const z80::FlagsType& fl = s.Flags;
  ctx.f =
      static_cast<uint8_t>(fl.S << 7 | fl.Z << 6 | fl.Y << 5 | fl.H << 4 | fl.X << 3 | fl.P << 2 | fl.N << 1 | fl.C);
  ctx.aAlt = s.AAlt, ctx.bAlt = s.BAlt, ctx.cAlt = s.CAlt, ctx.dAlt = s.DAlt;
  ctx.eAlt = s.EAlt, ctx.hAlt = s.HAlt, ctx.lAlt = s.LAlt;
  ctx.pc = s.PC, ctx.sp = s.SP, ctx.ix = s.IX, ctx.iy = s.IY;
  ctx.readMem = [](void* self, uint16_t address) { return static_cast<ComputerType*>(self)->MemRead(address); };
  ctx.memOpaque = computer;
  return ctx;
}

}  // namespace

condexpr::Context ComputerType::getContext() {
  return contextOf(cpu.GetState(), this);
}

DoResult ComputerType::doStepMode() {
  // In run mode a pending single-step request is left for the first Do after the machine stops.
  if (!debugger.RunMode() && !debugger.DoStep()) return {0, 0, 0};
  // The state record is taken at most once per step, for the conditions and the history alike.
  z80::CPU state;
  bool haveState = false;
  // The first step after "run" is not checked, so the machine can leave the instruction it stopped at.
  if (debugger.RunInst() > 0 && debugger.WillCheckBreakpoints()) {
    condexpr::Context ctx;
    if (debugger.NeedsFullContext()) {
      state = cpu.GetState();
      haveState = true;
      ctx = contextOf(state, this);
    } else {
      // Only PC breakpoints are enabled: the processor's full state record is not needed.
      ctx.pc = cpu.PC();
      ctx.present = uint32_t{1} << condexpr::kPC;
    }
    const debug::BreakpointCheck bp = debugger.CheckBreakpoints(ctx);
    if (bp.hit) return {0, bp.number, 0};
  }
  if (debugger.RecordsHistory()) debugger.SaveHistory(haveState ? state : cpu.GetState());
  const z80::core::RunResult r = cpu.RunInstruction();
  const debug::MemBreakpointCheck mem = debugger.CheckMemBreakpoints(*r.log);
  // A memory-breakpoint stop reports the instruction's T-states but leaves the counters as they were.
  if (mem.hit) return {r.tstates, mem.address, mem.kind};
  addTStates(r.tstates);
  return {r.tstates, 0, 0};
}

}  // namespace ruzoz240
