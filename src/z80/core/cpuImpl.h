#pragma once
// Definitions of Z80T. Include this only where the template is instantiated for a bus type:
//   #include "z80/core/cpuImpl.h"
//   template class z80::core::Z80T<MyBus>;

#include <algorithm>
#include <utility>

#include "logger/logger.h"
#include "z80/core/cpu.h"
#include "z80/core/helper.h"
#include "z80/core/opcodes.h"
#include "z80/core/opcodesCB.h"
#include "z80/core/opcodesDDFD.h"
#include "z80/core/opcodesED.h"
#include "z80/core/timing.h"

// Expands F(n) for every n from 0 to 255; the pages' switches are built from it so that each case
// calls the instantiation for its own opcode.
#define TARVEL_Z80_X4(F, n) F((n)) F((n) + 1) F((n) + 2) F((n) + 3)
#define TARVEL_Z80_X16(F, n) \
  TARVEL_Z80_X4(F, (n)) TARVEL_Z80_X4(F, (n) + 4) TARVEL_Z80_X4(F, (n) + 8) TARVEL_Z80_X4(F, (n) + 12)
#define TARVEL_Z80_X64(F, n) \
  TARVEL_Z80_X16(F, (n)) TARVEL_Z80_X16(F, (n) + 16) TARVEL_Z80_X16(F, (n) + 32) TARVEL_Z80_X16(F, (n) + 48)
#define TARVEL_Z80_X256(F) \
  TARVEL_Z80_X64(F, 0x00) TARVEL_Z80_X64(F, 0x40) TARVEL_Z80_X64(F, 0x80) TARVEL_Z80_X64(F, 0xC0)

namespace z80::core {

template <class Bus>
Z80T<Bus>::Z80T(Bus& theBus) : bus(theBus) {
  Reset();
}

template <class Bus>
void Z80T<Bus>::Reset() {
  cycleCount = 0;
  pc = 0;
  sp = 0xFFFF;
  ix = iy = memPtr = 0;
  a = 0xFF;
  setF(0xFF);
  b = c = d = e = h = l = 0;
  aAlt = bAlt = cAlt = dAlt = eAlt = hAlt = lAlt = fAlt = 0;
  i = 0;
  setR(0);
  iffDelay = interruptMode = intData = 0;
  iff1 = iff2 = false;
  intPending = nmiPending = false;
  setHalted(false);
  ClearPushKinds();
}

template <class Bus>
void Z80T<Bus>::SetCoverage(bool on) {
  if (!on) {
    coverage.reset();
  } else if (!coverage) {
    coverage = std::make_unique<uint8_t[]>(0x10000);
  }
  updateAttention();
}

template <class Bus>
void Z80T<Bus>::ClearCoverage() {
  if (coverage) std::fill_n(coverage.get(), 0x10000, uint8_t{0});
}

// Always inline, dispatch and all, so that each caller's loop (the computer's step, the debugger's step
// hook, a benchmark's) holds the step itself and does not pay a call's saved registers for it.
template <class Bus>
TARVEL_Z80_INLINE RunResult Z80T<Bus>::RunInstruction() {
  memAccess.clear();
  const uint32_t start = cycleCount;
  if (attention) [[unlikely]] {
    unusualStep();
  } else {
    dispatch(bus.MemRead(pc++));
    // The instruction itself may have asked for the interrupt logic: EI, HALT, a device's request.
    if (attention) [[unlikely]]
      interrupts();
  }
  return RunResult{cycleCount - start, &memAccess};
}

// Out of the step's way, so that the usual step stays small enough to inline into its callers.
template <class Bus>
__attribute__((noinline, cold)) void Z80T<Bus>::unusualStep() {
  if (isHalted) {
    step00<0x00>();  // the idle NOP: no fetch, PC stays on the HALT opcode
  } else {
    if (coverage) coverage[pc] = 1;
    dispatch(bus.MemRead(pc++));
  }
  if (attention & kAfterStep) interrupts();
}

// An interrupt that ends the HALT state returns to the instruction after the HALT, as the processor
// does: PC rests on the HALT opcode only while halted.
template <class Bus>
void Z80T<Bus>::leaveHalt() {
  if (isHalted) {
    setHalted(false);
    ++pc;
  }
}

// Called after a step with attention set; what it finds nothing to do for costs only this call.
template <class Bus>
inline void Z80T<Bus>::interrupts() {
  if (iffDelay != 0) {
    if (iffDelay-- == 1) iff1 = iff2 = true;
  } else if (nmiPending || (intPending && iff1)) {
    acceptInterrupt();
  }
  updateAttention();
}

// Out of the step's way, like unusualStep.
template <class Bus>
__attribute__((noinline, cold)) void Z80T<Bus>::acceptInterrupt() {
  if (nmiPending) {
    nmiPending = false;
    leaveHalt();
    iff1 = false;
    incR();
    cycleCount += 11;
    pushW(pc, PushKind::NonMaskableInterrupt);
    pc = memPtr = 0x0066;
    return;
  }
  if (intPending && iff1) {
    iff1 = iff2 = false;
    leaveHalt();
    intPending = false;
    incR();
    switch (interruptMode) {
      case 0: {
        cycleCount += 11;
        // The device's instruction (a restart or a call) pushes the return address: as an interrupt's.
        const uint16_t before = sp;
        execOpcode(intData);
        if (sp == static_cast<uint16_t>(before - 2)) pushKinds[sp] = PushKind::MaskableInterrupt;
        break;
      }
      case 1:
        cycleCount += 13;
        pushW(pc, PushKind::MaskableInterrupt);
        pc = memPtr = 0x0038;
        break;
      case 2: {
        cycleCount += 19;
        const uint16_t vector = rw(static_cast<uint16_t>(i << 8 | intData));
        pushW(pc, PushKind::MaskableInterrupt);
        pc = memPtr = vector;
        break;
      }
      default: LOG_E("Unsupported interrupt mode {}\n", interruptMode); break;
    }
  }
}

template <class Bus>
z80::CPU Z80T<Bus>::GetState() const {
  z80::CPU s;
  s.A = a, s.B = b, s.C = c, s.D = d, s.E = e, s.H = h, s.L = l;
  s.AAlt = aAlt, s.BAlt = bAlt, s.CAlt = cAlt, s.DAlt = dAlt, s.EAlt = eAlt, s.HAlt = hAlt, s.LAlt = lAlt;
  s.IX = ix, s.IY = iy;
  s.I = i, s.R = getR();
  s.SP = sp, s.PC = pc;
  s.Flags.SetFlags(getF());
  s.FlagsAlt.SetFlags(fAlt);
  s.IMode = interruptMode;
  s.Iff1 = iff1, s.Iff2 = iff2;
  s.Halted = isHalted;
  s.DoDelayedDI = s.DoDelayedEI = s.InterruptOccurred = intPending;
  s.CycleCount = cycleCount;
  s.MemPtr = memPtr;
  return s;
}

template <class Bus>
void Z80T<Bus>::SetState(const z80::CPU& s) {
  a = s.A, b = s.B, c = s.C, d = s.D, e = s.E, h = s.H, l = s.L;
  aAlt = s.AAlt, bAlt = s.BAlt, cAlt = s.CAlt, dAlt = s.DAlt, eAlt = s.EAlt, hAlt = s.HAlt, lAlt = s.LAlt;
  ix = s.IX, iy = s.IY;
  i = s.I;
  setR(s.R);
  sp = s.SP, pc = s.PC;
  memPtr = s.MemPtr;
  setF(s.Flags.GetFlags());
  fAlt = s.FlagsAlt.GetFlags();
  interruptMode = s.IMode;
  iff1 = s.Iff1, iff2 = s.Iff2;
  intPending = s.InterruptOccurred;
  cycleCount = 0;
  nmiPending = false;
  intData = 0;
  setHalted(s.Halted);
}

template <class Bus>
void Z80T<Bus>::GenINT(uint8_t data) {
  intPending = true;
  intData = data;
  updateAttention();
}

template <class Bus>
void Z80T<Bus>::GenNMI() {
  nmiPending = true;
  updateAttention();
}

template <class Bus>
void Z80T<Bus>::DebugOutput() {
  LOG_D(
      "PC: {:04X}, AF: {:04X}, BC: {:04X}, DE: {:04X}, HL: {:04X}, SP: {:04X}, IX: {:04X}, IY: {:04X}, "
      "I: {:02X}, R: {:02X}",
      pc, a << 8 | getF(), BC(), DE(), HL(), sp, ix, iy, i, getR());
  const uint8_t m0 = rb(pc);
  const uint8_t m1 = rb(static_cast<uint16_t>(pc + 1));
  const uint8_t m2 = rb(static_cast<uint16_t>(pc + 2));
  const uint8_t m3 = rb(static_cast<uint16_t>(pc + 3));
  LOG_D("\t({:02X} {:02X} {:02X} {:02X}), cycleCount: {}\n", m0, m1, m2, m3, cycleCount);
}

// --- page dispatch ---

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::dispatch(uint8_t op) {
#define TARVEL_Z80_CASE(n) \
  case (n): step00<(n)>(); break;
  switch (op) { TARVEL_Z80_X256(TARVEL_Z80_CASE) }
#undef TARVEL_Z80_CASE
}

template <class Bus>
void Z80T<Bus>::execOpcode(uint8_t op) {
  dispatch(op);
}

template <class Bus>
void Z80T<Bus>::execOpcodeCB(uint8_t op) {
  cycleCount += 8;
  incR();
#define TARVEL_Z80_CASE(n) \
  case (n): execCB<(n)>(); break;
  switch (op) { TARVEL_Z80_X256(TARVEL_Z80_CASE) }
#undef TARVEL_Z80_CASE
}

template <class Bus>
void Z80T<Bus>::execOpcodeDDFD(uint8_t op, uint16_t& iz) {
#define TARVEL_Z80_CASE(n) \
  case (n): execDDFD<(n)>(iz); break;
  switch (op) { TARVEL_Z80_X256(TARVEL_Z80_CASE) }
#undef TARVEL_Z80_CASE
}

template <class Bus>
void Z80T<Bus>::execOpcodeED(uint8_t op) {
  cycleCount += cyclesED[op];
  incR();
#define TARVEL_Z80_CASE(n) \
  case (n): execED<(n)>(); break;
  switch (op) { TARVEL_Z80_X256(TARVEL_Z80_CASE) }
#undef TARVEL_Z80_CASE
}

}  // namespace z80::core
