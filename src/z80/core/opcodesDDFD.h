#pragma once
// The DD/FD page: instructions on IX (after DD) or IY (after FD), passed in as iz.
// Part of cpuImpl.h; not meant to be included on its own.

#include "z80/core/helper.h"
#include "z80/core/timing.h"

namespace z80::core {

// A later prefix in the chain comes back here through the page's own dispatch, so the count rises on the
// way in and falls on the way out: it is zero again when the step ends, and the common step never
// touches it.
template <class Bus>
void Z80T<Bus>::prefixDDFD(uint16_t& iz) {
  if (prefixChain == kMaxPrefixChain) {
    // Spend this prefix as a no-operation and leave the rest of the chain to the next step.
    cycleCount += 4;
    return;
  }
  ++prefixChain;
  execOpcodeDDFD(nextB(), iz);
  --prefixChain;
}

template <class Bus>
template <uint8_t Op>
TARVEL_Z80_INLINE void Z80T<Bus>::execDDFD(uint16_t& iz) {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7, p = y >> 1;

  if constexpr (!hasIndexForm(Op)) {
    // The prefix costs its 4 T-states and the opcode runs as if it were not there; its R increment
    // is the unprefixed page's own.
    cycleCount += cyclesDDFD[Op];
    step00<Op>();
    return;
  } else {
    cycleCount += cyclesDDFD[Op];
    incR();

    if constexpr (Op == 0x09 || Op == 0x19 || Op == 0x29 || Op == 0x39) {
      addIZ(iz, p == 2 ? iz : getRP<p>());
    } else if constexpr (Op == 0x21) {
      iz = nextW();
    } else if constexpr (Op == 0x22) {
      const uint16_t nn = nextW();
      ww(nn, iz);
      memPtr = static_cast<uint16_t>(nn + 1);
    } else if constexpr (Op == 0x2A) {
      const uint16_t nn = nextW();
      iz = rw(nn);
      memPtr = static_cast<uint16_t>(nn + 1);
    } else if constexpr (Op == 0x23) {
      ++iz;
    } else if constexpr (Op == 0x2B) {
      --iz;
    } else if constexpr (Op == 0x24 || Op == 0x2C) {
      setRegX<y>(iz, inc(getRegX<y>(iz)));
    } else if constexpr (Op == 0x25 || Op == 0x2D) {
      setRegX<y>(iz, dec(getRegX<y>(iz)));
    } else if constexpr (Op == 0x26 || Op == 0x2E) {
      const uint8_t n = nextB();
      setRegX<y>(iz, n);
    } else if constexpr (Op == 0x34) {
      const uint16_t addr = indexAddr(iz);
      wb(addr, inc(rb(addr)));
    } else if constexpr (Op == 0x35) {
      const uint16_t addr = indexAddr(iz);
      wb(addr, dec(rb(addr)));
    } else if constexpr (Op == 0x36) {
      const uint16_t addr = indexAddr(iz);
      const uint8_t n = nextB();
      wb(addr, n);
    } else if constexpr (x == 1) {
      if constexpr (z == 6) {  // LD r,(IZ+d) with the real H and L
        const uint16_t addr = indexAddr(iz);
        setReg<y>(rb(addr));
      } else if constexpr (y == 6) {  // LD (IZ+d),r
        const uint16_t addr = indexAddr(iz);
        wb(addr, getReg<z>());
      } else {
        setRegX<y>(iz, getRegX<z>(iz));
      }
    } else if constexpr (x == 2) {
      if constexpr (z == 6)
        alu<y>(rb(indexAddr(iz)));
      else
        alu<y>(getRegX<z>(iz));
    } else if constexpr (Op == 0xCB) {
      const uint16_t addr = indexAddr(iz);
      execOpcodeDcb(nextB(), addr);
    } else if constexpr (Op == 0xE1) {
      iz = popW();
    } else if constexpr (Op == 0xE3) {
      const uint16_t v = rw(sp);
      ww(sp, iz);
      iz = v;
      memPtr = v;
    } else if constexpr (Op == 0xE5) {
      pushW(iz, PushKind::Push);
    } else if constexpr (Op == 0xE9) {
      pc = iz;
    } else {
      static_assert(Op == 0xF9);
      sp = iz;
    }
  }
}

}  // namespace z80::core
