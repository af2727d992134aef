/*
 * Executes one unprefixed Z80 instruction per template instantiation, with the opcode split into
 * fields at compile time so that just the matching branch remains. step00 charges the table's base
 * cost and advances R before exec00 changes registers, memory or ports. Operand bytes are pulled
 * from the instruction stream by nextB and nextW, so the order of those calls is the order of the
 * bytes in memory. The bytes CB, DD, ED and FD hand control to the other pages, and the DD/FD page
 * comes back through step00 for opcodes that have no index form.
 */
#pragma once
// The unprefixed page. Each opcode is its own instantiation of exec00<Op>, decoded at compile time by
// the usual x/y/z/p/q split, and the page's switch dispatches to them.
// Part of cpuImpl.h; not meant to be included on its own.

#include "z80/core/helper.h"
#include "z80/core/timing.h"

namespace z80::core {

// The base cost is added first, and taken branches add their extra T-states on top. The DD/FD page
// relies on the R increment here when it falls back to this page, so it does not count that opcode
// byte itself.
template <class Bus>
template <uint8_t Op>
TARVEL_Z80_INLINE void Z80T<Bus>::step00() {
  cycleCount += cycles00[Op];
  incR();
  exec00<Op>();
}

template <class Bus>
template <uint8_t Op>
TARVEL_Z80_INLINE void Z80T<Bus>::exec00() {
  // For example, 0x78 is 01 111 000: x = 1, y = 7, z = 0, which is LD A,B. Where y names a
  // register pair, p is the pair and q picks between two operations on it.
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7, p = y >> 1, q = y & 1;

  if constexpr (x == 1) {
    // By its bits 0x76 would be LD (HL),(HL), so it must be singled out before the general
    // register load.
    if constexpr (Op == 0x76) {  // HALT: PC stays on the opcode while halted
      setHalted(true);
      --pc;
    } else {
      setReg<y>(getReg<z>());
    }
  } else if constexpr (x == 2) {
    alu<y>(getReg<z>());
  } else if constexpr (x == 0) {
    if constexpr (z == 0) {
      if constexpr (y == 0) {
        // NOP
      } else if constexpr (y == 1) {  // EX AF,AF'
        std::swap(a, aAlt);
        // The flags live in separate fields, so F is packed into a byte before setF overwrites
        // them with the alternate set.
        const uint8_t f = getF();
        setF(fAlt);
        fAlt = f;
      } else if constexpr (y == 2) {  // DJNZ
        --b;
        // The offset is fetched even when the loop ends, otherwise pc would stop on it and run it
        // as an opcode. B = 0 on entry wraps to 255 and jumps, giving 256 passes. A taken jump
        // costs 8 + 5 = 13 T-states.
        const uint8_t offset = nextB();
        if (b != 0) {
          jr(offset);
          cycleCount += 5;
        }
      } else if constexpr (y == 3) {
        jr(nextB());
      } else {
        // y runs from 4 to 7 here and selects conditions 0 to 3: NZ, Z, NC and C.
        condJr(cond<y - 4>());
      }
    } else if constexpr (z == 1) {
      if constexpr (q == 0)
        setRP<p>(nextW());
      else
        addHL(getRP<p>());
    } else if constexpr (z == 2) {
      if constexpr (Op == 0x02 || Op == 0x12) {  // LD (BC),A / LD (DE),A
        const uint16_t pair = getRP<p>();
        wb(pair, a);
        // Only the low byte of the address is incremented, without a carry, and A supplies the
        // high byte: A = 0x12 and BC = 0x34FF give 0x1200.
        memPtr = static_cast<uint16_t>(a << 8 | ((pair + 1) & 0xFF));
      } else if constexpr (Op == 0x0A || Op == 0x1A) {  // LD A,(BC) / LD A,(DE)
        const uint16_t pair = getRP<p>();
        a = rb(pair);
        memPtr = static_cast<uint16_t>(pair + 1);
      } else if constexpr (Op == 0x22) {  // LD (nn),HL
        const uint16_t nn = nextW();
        ww(nn, HL());
        memPtr = static_cast<uint16_t>(nn + 1);
      } else if constexpr (Op == 0x2A) {  // LD HL,(nn)
        const uint16_t nn = nextW();
        setHL(rw(nn));
        memPtr = static_cast<uint16_t>(nn + 1);
      } else if constexpr (Op == 0x32) {  // LD (nn),A
        const uint16_t nn = nextW();
        wb(nn, a);
        memPtr = static_cast<uint16_t>(a << 8 | ((nn + 1) & 0xFF));
      } else {  // LD A,(nn)
        const uint16_t nn = nextW();
        a = rb(nn);
        memPtr = static_cast<uint16_t>(nn + 1);
      }
    } else if constexpr (z == 3) {
      // The 16-bit steps wrap (0xFFFF + 1 is 0) and leave the flags alone, unlike the 8-bit INC
      // and DEC below.
      if constexpr (q == 0)
        setRP<p>(static_cast<uint16_t>(getRP<p>() + 1));
      else
        setRP<p>(static_cast<uint16_t>(getRP<p>() - 1));
    } else if constexpr (z == 4) {
      setReg<y>(inc(getReg<y>()));
    } else if constexpr (z == 5) {
      setReg<y>(dec(getReg<y>()));
    } else if constexpr (z == 6) {
      const uint8_t n = nextB();
      setReg<y>(n);
    } else {
      // These accumulator rotates leave S, Z and P unchanged. The carry is taken from A before the
      // shift destroys the bit: RLCA on 0x81 gives A = 0x03 with carry set.
      if constexpr (y == 0) {  // RLCA
        cf = a & 0x80;
        a = static_cast<uint8_t>(a << 1 | a >> 7);
        hf = false, nf = false;
        updateXY(a);
      } else if constexpr (y == 1) {  // RRCA
        cf = a & 0x01;
        a = static_cast<uint8_t>(a >> 1 | a << 7);
        hf = false, nf = false;
        updateXY(a);
      } else if constexpr (y == 2) {  // RLA
        // The outgoing bit waits in a local because the old carry is still needed for bit 0. With
        // A = 0x80 and carry clear, A becomes 0 and carry is set.
        const bool out = a & 0x80;
        a = static_cast<uint8_t>(a << 1 | static_cast<int>(cf));
        cf = out;
        hf = false, nf = false;
        updateXY(a);
      } else if constexpr (y == 3) {  // RRA
        const bool out = a & 0x01;
        a = static_cast<uint8_t>(a >> 1 | static_cast<int>(cf) << 7);
        cf = out;
        hf = false, nf = false;
        updateXY(a);
      } else if constexpr (y == 4) {
        daa();
      } else if constexpr (y == 5) {  // CPL
        a = static_cast<uint8_t>(~a);
        hf = true, nf = true;
        updateXY(a);
      } else if constexpr (y == 6) {  // SCF
        cf = true;
        hf = false, nf = false;
        // Y and X are only ever added from A here: one that is already set stays set even if A has
        // that bit clear.
        yf = yf || (a & 0x20);
        xf = xf || (a & 0x08);
      } else {  // CCF
        // H receives the old carry, so this must come before the inversion.
        hf = cf;
        cf = !cf;
        nf = false;
        yf = yf || (a & 0x20);
        xf = xf || (a & 0x08);
      }
    }
  } else {  // x == 3
    if constexpr (z == 0) {
      condRet(cond<y>());
    } else if constexpr (z == 1) {
      if constexpr (q == 0) {
        const uint16_t v = popW();
        // Pair 3 means AF for POP and PUSH, but SP in the x = 0 block, so it cannot go through
        // setRP.
        if constexpr (p == 3) {
          a = static_cast<uint8_t>(v >> 8);
          setF(static_cast<uint8_t>(v));
        } else {
          setRP<p>(v);
        }
      } else if constexpr (p == 0) {
        ret();
      } else if constexpr (p == 1) {  // EXX
        std::swap(b, bAlt), std::swap(c, cAlt);
        std::swap(d, dAlt), std::swap(e, eAlt);
        std::swap(h, hAlt), std::swap(l, lAlt);
      } else if constexpr (p == 2) {  // JP (HL)
        // HL itself is the target; no memory is read.
        pc = HL();
      } else {
        sp = HL();
      }
    } else if constexpr (z == 2) {
      condJump(cond<y>());
    } else if constexpr (z == 3) {
      if constexpr (y == 0) {
        jump(nextW());
      } else if constexpr (y == 1) {
        execOpcodeCB(nextB());
      } else if constexpr (y == 2) {  // OUT (n),A
        const uint8_t n = nextB();
        bus.IOWrite(static_cast<uint16_t>(a << 8 | n), a);
        memPtr = static_cast<uint16_t>(a << 8 | ((n + 1) & 0xFF));
      } else if constexpr (y == 3) {  // IN A,(n)
        const uint8_t n = nextB();
        // The port is built before the input overwrites A. MEMPTR carries into the high byte here,
        // unlike in OUT: A = 0x12 and n = 0xFF give 0x1300, where OUT gives 0x1200.
        const auto port = static_cast<uint16_t>(a << 8 | n);
        a = bus.IORead(port);
        memPtr = static_cast<uint16_t>(port + 1);
      } else if constexpr (y == 4) {  // EX (SP),HL
        // The stacked word is saved before HL replaces it; sp does not move.
        const uint16_t v = rw(sp);
        ww(sp, HL());
        setHL(v);
        memPtr = v;
      } else if constexpr (y == 5) {  // EX DE,HL
        std::swap(d, h), std::swap(e, l);
      } else if constexpr (y == 6) {  // DI
        iff1 = false, iff2 = false;
      } else {  // EI
        // The interrupt flip-flops are not set here; EI only arms the delay, since a Z80 accepts
        // no interrupt until the instruction after EI has run.
        iffDelay = 1;
        updateAttention();
      }
    } else if constexpr (z == 4) {
      condCall(cond<y>());
    } else if constexpr (z == 5) {
      if constexpr (q == 0) {
        if constexpr (p == 3)
          pushW(static_cast<uint16_t>(a << 8 | getF()), PushKind::Push);
        else
          pushW(getRP<p>(), PushKind::Push);
      } else if constexpr (p == 0) {
        // The operand is read before the call starts, so pc is already past it when the return
        // address is taken.
        call(nextW(), PushKind::Call);
      } else if constexpr (p == 1) {
        // The index register goes by reference, so the shared DD/FD page writes straight into ix
        // here and iy below.
        prefixDDFD(ix);
      } else if constexpr (p == 2) {
        execOpcodeED(nextB());
      } else {
        prefixDDFD(iy);
      }
    } else if constexpr (z == 6) {
      alu<y>(nextB());
    } else {  // RST
      // The target comes from the opcode: 0xFF has y = 7 and calls 0x0038.
      call(static_cast<uint16_t>(y * 8), PushKind::Rst);
    }
  }
}

}  // namespace z80::core
