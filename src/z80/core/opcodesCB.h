#pragma once
// The CB page (rotates, shifts, BIT, RES, SET) and its indexed form reached through DD CB / FD CB.
// Part of cpuImpl.h; not meant to be included on its own.

#include "z80/core/helper.h"

namespace z80::core {

template <class Bus>
template <uint8_t Op>
TARVEL_Z80_INLINE void Z80T<Bus>::execCB() {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
  if constexpr (x == 1) {
    if constexpr (z == 6) {
      cbBit(rb(HL()), y);
      // The memory form shows MEMPTR's high byte in Y and X.
      yf = memPtr & 0x2000;
      xf = memPtr & 0x0800;
      cycleCount += 4;
    } else {
      cbBit(getReg<z>(), y);
    }
  } else {
    const uint8_t v = getReg<z>();
    uint8_t result;
    if constexpr (x == 0)
      result = cbRot(y, v);
    else if constexpr (x == 2)
      result = static_cast<uint8_t>(v & ~(1 << y));
    else
      result = static_cast<uint8_t>(v | (1 << y));
    setReg<z>(result);
    if constexpr (z == 6) cycleCount += 7;
  }
}

// DD CB d op / FD CB d op: the address and MEMPTR are already set. Rare enough to decode at run time.
template <class Bus>
void Z80T<Bus>::execOpcodeDcb(uint8_t op, uint16_t addr) {
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  const uint8_t v = rb(addr);
  if (x == 1) {
    const int t = v & (1 << y);
    sf = t & 0x80;
    zf = t == 0;
    pf = zf;
    hf = true, nf = false;
    yf = addr & 0x2000;
    xf = addr & 0x0800;
    cycleCount += 20;
    return;
  }
  uint8_t result;
  if (x == 0)
    result = cbRot(y, v);
  else if (x == 2)
    result = static_cast<uint8_t>(v & ~(1 << y));
  else
    result = static_cast<uint8_t>(v | (1 << y));
  // The undocumented register copy: the result also lands in r[z] (the real H and L).
  switch (z) {
    case 0: b = result; break;
    case 1: c = result; break;
    case 2: d = result; break;
    case 3: e = result; break;
    case 4: h = result; break;
    case 5: l = result; break;
    case 7: a = result; break;
    default: break;
  }
  wb(addr, result);
  cycleCount += 23;
}

}  // namespace z80::core
