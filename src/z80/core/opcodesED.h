#pragma once
// The ED page: port I/O through (C), 16-bit arithmetic with carry, the (nn) pair loads, NEG, RETN/RETI,
// IM, the I and R transfers, RRD/RLD and the block instructions.
// Part of cpuImpl.h; not meant to be included on its own.

#include "logger/logger.h"
#include "z80/core/helper.h"

namespace z80::core {

template <class Bus>
template <uint8_t Op>
TARVEL_Z80_INLINE void Z80T<Bus>::execED() {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7, p = y >> 1, q = y & 1;

  if constexpr (x == 1 && z == 0) {  // IN r,(C); IN (C) keeps only the flags
    const uint16_t before = BC();
    const uint8_t v = inRC();
    if constexpr (y != 6) setReg<y>(v);
    // IN B,(C) counts the new B; IN C,(C) the C it read through.
    memPtr = static_cast<uint16_t>((y == 1 ? before : BC()) + 1);
    if constexpr (y == 1 || y == 3 || y == 5 || y == 7) updateXY(v);
  } else if constexpr (x == 1 && z == 1) {  // OUT (C),r; OUT (C),0
    uint8_t v = 0;
    if constexpr (y != 6) v = getReg<y>();
    bus.IOWrite(BC(), v);
    memPtr = static_cast<uint16_t>(BC() + 1);
  } else if constexpr (x == 1 && z == 2) {
    if constexpr (q == 0)
      sbcHL(getRP<p>());
    else
      adcHL(getRP<p>());
  } else if constexpr (x == 1 && z == 3) {
    const uint16_t nn = nextW();
    if constexpr (q == 0)
      ww(nn, getRP<p>());
    else
      setRP<p>(rw(nn));
    memPtr = static_cast<uint16_t>(nn + 1);
  } else if constexpr (x == 1 && z == 4) {  // NEG
    a = subB(0, a, false);
  } else if constexpr (x == 1 && z == 5) {
    if constexpr (y != 1) iff1 = iff2;  // RETN; RETI leaves both
    ret();
  } else if constexpr (x == 1 && z == 6) {
    constexpr int m = y & 3;
    interruptMode = m < 2 ? 0 : m - 1;
  } else if constexpr (Op == 0x47) {
    i = a;
  } else if constexpr (Op == 0x4F) {
    setR(a);
  } else if constexpr (Op == 0x57) {  // LD A,I
    a = i;
    setSZ(a);
    hf = false, nf = false;
    pf = iff2;
    updateXY(a);
  } else if constexpr (Op == 0x5F) {  // LD A,R; Y and X stay
    a = getR();
    setSZ(a);
    hf = false, nf = false;
    pf = iff2;
  } else if constexpr (Op == 0x67 || Op == 0x6F) {  // RRD, RLD
    const uint16_t hl = HL();
    const uint8_t m = rb(hl);
    const uint8_t oldA = a;
    uint8_t mNew;
    if constexpr (Op == 0x67) {
      a = static_cast<uint8_t>((oldA & 0xF0) | (m & 0x0F));
      mNew = static_cast<uint8_t>(oldA << 4 | m >> 4);
    } else {
      a = static_cast<uint8_t>((oldA & 0xF0) | (m >> 4));
      mNew = static_cast<uint8_t>(m << 4 | (oldA & 0x0F));
    }
    wb(hl, mNew);
    setSZ(a);
    pf = parity(a);
    hf = false, nf = false;
    updateXY(a);
    memPtr = static_cast<uint16_t>(hl + 1);
  } else if constexpr (x == 2 && y >= 4 && z <= 3) {
    constexpr bool down = y & 1;
    constexpr bool repeat = y >= 6;
    bool again = false;
    if constexpr (z == 0) {
      if constexpr (down)
        ldd();
      else
        ldi();
      again = repeat && BC() != 0;
    } else if constexpr (z == 1) {
      if constexpr (down)
        cpd();
      else
        cpi();
      again = repeat && BC() != 0 && !zf;
    } else if constexpr (z == 2) {
      if constexpr (down)
        ind();
      else
        ini();
      again = repeat && b != 0;
    } else {
      if constexpr (down)
        outd();
      else
        outi();
      again = repeat && b != 0;
    }
    if (again) {
      // One transfer per step: back onto the ED byte so the next step fetches the instruction again.
      pc = static_cast<uint16_t>(pc - 2);
      cycleCount += 5;
      if constexpr (z <= 1) memPtr = static_cast<uint16_t>(pc + 1);
    }
  } else {
    LOG_E("Unknown ED opcode: {:02X}\n", Op);
  }
}

}  // namespace z80::core
