/*
 * Keeps each flag as its own boolean and assembles the F byte only when getF is asked for it. The
 * selectors take an opcode's register, pair, condition or ALU field as a template index, so the
 * choice is made at compile time. Data reads and writes pass through rb and wb, on which the word,
 * stack and block operations are built, while instruction bytes go straight from pc to the bus.
 * Arithmetic ends in addB, which sets the flags from its carries; subB, the word operations, inc,
 * dec and cp call it and then correct single flags, so flag writes after such a call must stay
 * after it.
 */
#pragma once
// Register access, bus and control-transfer helpers and the flag-computing operations of the core.
// Part of cpuImpl.h; not meant to be included on its own.

#include <array>

#include "z80/core/cpu.h"

// Overrides the compiler's own inlining judgement; the attribute is GCC and Clang syntax.
#define TARVEL_Z80_INLINE inline __attribute__((always_inline))

namespace z80::core {

// ---------------------------------------------------------------------------------------------------
// Registers

template <class Bus>
uint8_t Z80T<Bus>::getF() const {
  // The shifts rely on every flag being exactly 0 or 1. With only sf and cf set the result is
  // 0x81.
  return static_cast<uint8_t>(sf << 7 | zf << 6 | yf << 5 | hf << 4 | xf << 3 | pf << 2 | nf << 1 |
                              static_cast<int>(cf));
}

// Each masked bit collapses to true or false, so setF followed by getF gives back the same byte.
template <class Bus>
void Z80T<Bus>::setF(uint8_t f) {
  sf = f & 0x80;
  zf = f & 0x40;
  yf = f & 0x20;
  hf = f & 0x10;
  xf = f & 0x08;
  pf = f & 0x04;
  nf = f & 0x02;
  cf = f & 0x01;
}

// r table: B C D E H L (HL) A.
template <class Bus>
template <int I>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::getReg() {
  if constexpr (I == 0)
    return b;
  else if constexpr (I == 1)
    return c;
  else if constexpr (I == 2)
    return d;
  else if constexpr (I == 3)
    return e;
  else if constexpr (I == 4)
    return h;
  else if constexpr (I == 5)
    return l;
  else if constexpr (I == 6)
    return rb(HL());
  else
    return a;
}

// Index 6 is a memory write through wb, so it reaches the bus and may be logged, unlike the other
// indexes.
template <class Bus>
template <int I>
TARVEL_Z80_INLINE void Z80T<Bus>::setReg(uint8_t v) {
  if constexpr (I == 0)
    b = v;
  else if constexpr (I == 1)
    c = v;
  else if constexpr (I == 2)
    d = v;
  else if constexpr (I == 3)
    e = v;
  else if constexpr (I == 4)
    h = v;
  else if constexpr (I == 5)
    l = v;
  else if constexpr (I == 6)
    wb(HL(), v);
  else
    a = v;
}

// The r table on the DD/FD page: H and L become the halves of the index register; (HL) has no meaning
// here (the (IZ+d) forms are decoded separately).
template <class Bus>
template <int I>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::getRegX(uint16_t iz) {
  static_assert(I != 6);
  if constexpr (I == 4)
    return static_cast<uint8_t>(iz >> 8);
  else if constexpr (I == 5)
    return static_cast<uint8_t>(iz);
  else
    return getReg<I>();
}

// Replaces one half of the index register and keeps the other: with iz 0x1234, writing 0xAB at
// index 4 gives 0xAB34. Other indexes go to the ordinary registers.
template <class Bus>
template <int I>
TARVEL_Z80_INLINE void Z80T<Bus>::setRegX(uint16_t& iz, uint8_t v) {
  static_assert(I != 6);
  if constexpr (I == 4)
    iz = static_cast<uint16_t>((iz & 0x00FF) | v << 8);
  else if constexpr (I == 5)
    iz = static_cast<uint16_t>((iz & 0xFF00) | v);
  else
    setReg<I>(v);
}

// rp table: BC DE HL SP.
template <class Bus>
template <int P>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::getRP() const {
  if constexpr (P == 0)
    return BC();
  else if constexpr (P == 1)
    return DE();
  else if constexpr (P == 2)
    return HL();
  else
    return sp;
}

template <class Bus>
template <int P>
TARVEL_Z80_INLINE void Z80T<Bus>::setRP(uint16_t v) {
  if constexpr (P == 0)
    setBC(v);
  else if constexpr (P == 1)
    setDE(v);
  else if constexpr (P == 2)
    setHL(v);
  else
    sp = v;
}

// cc table: NZ Z NC C PO PE P M.
template <class Bus>
template <int Y>
TARVEL_Z80_INLINE bool Z80T<Bus>::cond() const {
  if constexpr (Y == 0)
    return !zf;
  else if constexpr (Y == 1)
    return zf;
  else if constexpr (Y == 2)
    return !cf;
  else if constexpr (Y == 3)
    return cf;
  else if constexpr (Y == 4)
    return !pf;
  else if constexpr (Y == 5)
    return pf;
  else if constexpr (Y == 6)
    return !sf;
  else
    return sf;
}

// ---------------------------------------------------------------------------------------------------
// Bus and control transfer. Fetches of opcodes and operands are not logged; data accesses are.

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::nextB() {
  return bus.MemRead(pc++);
}

// Two statements rather than one expression, because the order of the reads must be fixed: the low
// byte comes first. Bytes 34 12 give 0x1234.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::nextW() {
  const uint8_t lo = bus.MemRead(pc++);
  const uint8_t hi = bus.MemRead(pc++);
  return static_cast<uint16_t>(hi << 8 | lo);
}

// Out of line: inlined, its search would take registers from every instruction that touches memory.
template <class Bus>
__attribute__((noinline)) void Z80T<Bus>::logAccess(uint16_t addr, uint8_t kind) {
  // RunInstruction clears memAccess before each step, so the entries collected here belong to the
  // current instruction.
  memAccess.add(addr, kind);
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::rb(uint16_t addr) {
  if (logAccesses) [[unlikely]]
    logAccess(addr, kAccessRead);
  return bus.MemRead(addr);
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::wb(uint16_t addr, uint8_t val) {
  if (logAccesses) [[unlikely]]
    logAccess(addr, kAccessWrite);
  bus.MemWrite(addr, val);
}

// The cast wraps the second address, so a word at 0xFFFF takes its high byte from 0x0000.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::rw(uint16_t addr) {
  const uint8_t lo = rb(addr);
  const uint8_t hi = rb(static_cast<uint16_t>(addr + 1));
  return static_cast<uint16_t>(hi << 8 | lo);
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::ww(uint16_t addr, uint16_t val) {
  wb(addr, static_cast<uint8_t>(val));
  wb(static_cast<uint16_t>(addr + 1), static_cast<uint8_t>(val >> 8));
}

// The stack pointer drops first, so pushKinds is indexed by the address of the pushed word's low
// byte. acceptInterrupt relies on this when it relabels the entry at sp after a mode 0
// instruction. With sp at 0x0000 the word lands at 0xFFFE.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::pushW(uint16_t val, PushKind kind) {
  sp = static_cast<uint16_t>(sp - 2);
  ww(sp, val);
  pushKinds[sp] = kind;
}

// The word's pushKinds entry is left as it was; it stays until another push lands on the same
// address.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::popW() {
  const uint16_t v = rw(sp);
  sp = static_cast<uint16_t>(sp + 2);
  return v;
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::jump(uint16_t addr) {
  pc = addr;
  memPtr = addr;
}

// The return address is the current pc, so the operand must have been fetched before this runs, as
// condCall does.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::call(uint16_t addr, PushKind kind) {
  pushW(pc, kind);
  jump(addr);
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::ret() {
  jump(popW());
}

// The offset is signed and counts from the byte after the operand: with pc already at 0x8002,
// offset 0xFE (-2) leads to 0x8000.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::jr(uint8_t offset) {
  pc = static_cast<uint16_t>(pc + static_cast<int8_t>(offset));
  memPtr = pc;
}

// The operand is fetched whether or not the jump is taken, since pc has to move past it. MEMPTR
// receives the target in both cases.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::condJump(bool cond) {
  const uint16_t addr = nextW();
  if (cond) pc = addr;
  memPtr = addr;
}

// Unlike condJump, an untaken branch leaves MEMPTR alone. The 5 cycles are the difference between
// a taken and an untaken JR cc, 12 against 7.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::condJr(bool cond) {
  const uint8_t offset = nextB();
  if (cond) {
    jr(offset);
    cycleCount += 5;
  }
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::condCall(bool cond) {
  const uint16_t addr = nextW();
  if (cond) {
    call(addr, PushKind::Call);
    cycleCount += 7;
  }
  // Matters for the untaken case; a taken call has already set the same value through jump.
  memPtr = addr;
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::condRet(bool cond) {
  if (cond) {
    ret();
    cycleCount += 6;
  }
}

// The displacement is signed and the sum wraps at 16 bits: base 0x0005 with 0xF6 (-10) gives
// 0xFFFB.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::displace(uint16_t base, uint8_t d) const {
  return static_cast<uint16_t>(base + static_cast<int8_t>(d));
}

// Reads the displacement of an (IZ+d) operand and points MEMPTR at the operand.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::indexAddr(uint16_t iz) {
  const uint16_t addr = displace(iz, nextB());
  memPtr = addr;
  return addr;
}

// ---------------------------------------------------------------------------------------------------
// Flags

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::updateXY(uint8_t v) {
  yf = v & 0x20;
  xf = v & 0x08;
}

namespace detail {
// Computed at compile time. An entry is true for an even number of one bits, so 0x00 and 0x03 are
// true and 0x07 is false, matching the sense of the P flag.
inline constexpr auto kParity = [] {
  std::array<bool, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int ones = 0;
    for (int bit = v; bit != 0; bit >>= 1) ones += bit & 1;
    t[v] = (ones & 1) == 0;
  }
  return t;
}();
}  // namespace detail

template <class Bus>
TARVEL_Z80_INLINE bool Z80T<Bus>::parity(uint8_t v) {
  return detail::kParity[v];
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::setSZ(uint8_t v) {
  sf = v & 0x80;
  zf = v == 0;
}

// Adds in int so that the ninth bit survives as the carry. Sets all the flags, with P/V as signed
// overflow, not parity.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::addB(uint8_t x, uint8_t y, bool cy) {
  const int sum = x + y + static_cast<int>(cy);
  const auto result = static_cast<uint8_t>(sum);
  const int k = x ^ y ^ sum;  // the carry into each bit
  hf = k & 0x10;
  cf = k & 0x100;
  // Signed overflow occurs when the carry into bit 7 differs from the carry out of it. For 0x7F +
  // 0x01, sum is 0x80 and k is 0xFE: bit 7 is set and bit 8 clear, so pf is true, and bit 4 gives
  // hf.
  pf = ((k >> 7) ^ (k >> 8)) & 1;
  nf = false;
  setSZ(result);
  updateXY(result);
  return result;
}

// Computes x - y - cy as x + ~y + !cy. The adder's carries then mean "no borrow", so C and H are
// inverted, while overflow is already right. For 0x10 - 0x01 the sum is 0x10F: the result is 0x0F,
// cf ends false and hf true.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::subB(uint8_t x, uint8_t y, bool cy) {
  const uint8_t result = addB(x, static_cast<uint8_t>(~y), !cy);
  cf = !cf;
  hf = !hf;
  nf = true;
  return result;
}

// The low half must go first, because its carry feeds the high half through cf. The flags left
// standing are the high byte's, so H is the carry out of bit 11.
template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::addW(uint16_t x, uint16_t y, bool cy) {
  const uint8_t lo = addB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), cy);
  const uint8_t hi = addB(static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y >> 8), cf);
  const auto result = static_cast<uint16_t>(hi << 8 | lo);
  // The second addB judged only the high byte: 0x0001 + 0x0001 has a zero high byte, yet the
  // result 0x0002 is not zero.
  zf = result == 0;
  memPtr = static_cast<uint16_t>(x + 1);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint16_t Z80T<Bus>::subW(uint16_t x, uint16_t y, bool cy) {
  const uint8_t lo = subB(static_cast<uint8_t>(x), static_cast<uint8_t>(y), cy);
  const uint8_t hi = subB(static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y >> 8), cf);
  const auto result = static_cast<uint16_t>(hi << 8 | lo);
  zf = result == 0;
  memPtr = static_cast<uint16_t>(x + 1);
  return result;
}

// ADD HL leaves S, Z and P/V untouched, so they are saved around addW, which overwrites them.
// adcHL and sbcHL keep what the word operation sets.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::addHL(uint16_t val) {
  const bool s = sf, z = zf, p = pf;
  setHL(addW(HL(), val, false));
  sf = s, zf = z, pf = p;
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::addIZ(uint16_t& reg, uint16_t val) {
  const bool s = sf, z = zf, p = pf;
  reg = addW(reg, val, false);
  sf = s, zf = z, pf = p;
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::adcHL(uint16_t val) {
  setHL(addW(HL(), val, cf));
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::sbcHL(uint16_t val) {
  setHL(subW(HL(), val, cf));
}

// AND sets H where XOR and OR clear it, and in all three P/V holds the parity of the result.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::lAnd(uint8_t val) {
  a &= val;
  hf = true, nf = false, cf = false;
  pf = parity(a);
  setSZ(a);
  updateXY(a);
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::lXor(uint8_t val) {
  a ^= val;
  hf = false, nf = false, cf = false;
  pf = parity(a);
  setSZ(a);
  updateXY(a);
}

template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::lOr(uint8_t val) {
  a |= val;
  hf = false, nf = false, cf = false;
  pf = parity(a);
  setSZ(a);
  updateXY(a);
}

// The comparison must come first, because subB sets Y and X from the difference.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::cp(uint8_t val) {
  subB(a, val, false);
  updateXY(val);  // from the operand: the result is dropped
}

// INC preserves C, which addB would overwrite. P/V still reports overflow, so 0x7F becoming 0x80
// sets it.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::inc(uint8_t v) {
  const bool carry = cf;
  const uint8_t result = addB(v, 1, false);
  cf = carry;
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::dec(uint8_t v) {
  const bool carry = cf;
  const uint8_t result = subB(v, 1, false);
  cf = carry;
  return result;
}

// Both tests look at A, H and C before any correction, so hf is rewritten only once the correction
// is known. C can be set here but is not cleared. After 0x15 + 0x27 A is 0x3C: the low digit
// exceeds 9, 0x06 is added and A becomes 0x42. After 0x99 + 0x01 A is 0x9A: 0x66 is added, leaving
// 0x00 with C set.
template <class Bus>
void Z80T<Bus>::daa() {
  const int low = a & 0x0F;
  int correction = (low > 9 || hf) ? 0x06 : 0;
  if (a > 0x99 || cf) {
    cf = true;
    correction += 0x60;
  }
  if (nf) {
    hf = hf && low < 6;
    a = static_cast<uint8_t>(a - correction);
  } else {
    hf = low > 9;
    a = static_cast<uint8_t>(a + correction);
  }
  setSZ(a);
  pf = parity(a);
  updateXY(a);
}

// Overwrites C, so cbRl and cbRr must build their result from the old carry before calling this.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::setShiftFlags(uint8_t result, bool carryOut) {
  cf = carryOut;
  setSZ(result);
  pf = parity(result);
  hf = false, nf = false;
  updateXY(result);
}

// The bit that leaves at one end enters at the other and is also copied to C: 0x81 becomes 0x03
// with C set.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbRlc(uint8_t v) {
  const auto result = static_cast<uint8_t>(v << 1 | v >> 7);
  setShiftFlags(result, v & 0x80);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbRrc(uint8_t v) {
  const auto result = static_cast<uint8_t>(v >> 1 | v << 7);
  setShiftFlags(result, v & 0x01);
  return result;
}

// Rotates nine bits, the ninth being C: 0x80 with C clear becomes 0x00 with C set.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbRl(uint8_t v) {
  const auto result = static_cast<uint8_t>(v << 1 | static_cast<int>(cf));
  setShiftFlags(result, v & 0x80);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbRr(uint8_t v) {
  const auto result = static_cast<uint8_t>(v >> 1 | static_cast<int>(cf) << 7);
  setShiftFlags(result, v & 0x01);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbSla(uint8_t v) {
  const auto result = static_cast<uint8_t>(v << 1);
  setShiftFlags(result, v & 0x80);
  return result;
}

// Bit 7 is kept, so the sign survives: 0x81 becomes 0xC0 with C set.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbSra(uint8_t v) {
  const auto result = static_cast<uint8_t>((v >> 1) | (v & 0x80));
  setShiftFlags(result, v & 0x01);
  return result;
}

// Shifts a 1 into bit 0, so the result is never zero: 0x80 becomes 0x01 with C set.
template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbSll(uint8_t v) {
  const auto result = static_cast<uint8_t>(v << 1 | 1);
  setShiftFlags(result, v & 0x80);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbSrl(uint8_t v) {
  const auto result = static_cast<uint8_t>(v >> 1);
  setShiftFlags(result, v & 0x01);
  return result;
}

template <class Bus>
TARVEL_Z80_INLINE uint8_t Z80T<Bus>::cbRot(int y, uint8_t v) {
  switch (y) {
    case 0: return cbRlc(v);
    case 1: return cbRrc(v);
    case 2: return cbRl(v);
    case 3: return cbRr(v);
    case 4: return cbSla(v);
    case 5: return cbSra(v);
    case 6: return cbSll(v);
    default: return cbSrl(v);
  }
}

// S can be set only when bit 7 is the one tested and it is on. C is untouched. Y and X come from
// the value itself; a caller wanting them from elsewhere has to call updateXY afterwards.
template <class Bus>
TARVEL_Z80_INLINE void Z80T<Bus>::cbBit(uint8_t val, int n) {
  const int t = val & (1 << n);
  zf = t == 0;
  pf = zf;
  sf = t & 0x80;
  hf = true, nf = false;
  updateXY(val);
}

// alu table: ADD ADC SUB SBC AND XOR OR CP.
template <class Bus>
template <int Y>
TARVEL_Z80_INLINE void Z80T<Bus>::alu(uint8_t v) {
  if constexpr (Y == 0)
    a = addB(a, v, false);
  else if constexpr (Y == 1)
    a = addB(a, v, cf);
  else if constexpr (Y == 2)
    a = subB(a, v, false);
  else if constexpr (Y == 3)
    a = subB(a, v, cf);
  else if constexpr (Y == 4)
    lAnd(v);
  else if constexpr (Y == 5)
    lXor(v);
  else if constexpr (Y == 6)
    lOr(v);
  else
    cp(v);
}

// ---------------------------------------------------------------------------------------------------
// Single steps of the block instructions

template <class Bus>
void Z80T<Bus>::ldi() {
  const uint8_t v = rb(HL());
  wb(DE(), v);
  setHL(static_cast<uint16_t>(HL() + 1));
  setDE(static_cast<uint16_t>(DE() + 1));
  setBC(static_cast<uint16_t>(BC() - 1));
  // Y comes from bit 1 of A plus the copied byte, not from bit 5, so updateXY does not fit here.
  // With A and the byte both 0x01, n is 0x02 and Y is set.
  const auto n = static_cast<uint8_t>(a + v);
  yf = n & 0x02;
  xf = n & 0x08;
  hf = false, nf = false;
  // P/V tells whether bytes remain. A count that starts at 0 wraps to 0xFFFF and so stands for
  // 65536 steps.
  pf = BC() != 0;
}

// As ldi, but both pointers move down; BC still counts down.
template <class Bus>
void Z80T<Bus>::ldd() {
  const uint8_t v = rb(HL());
  wb(DE(), v);
  setHL(static_cast<uint16_t>(HL() - 1));
  setDE(static_cast<uint16_t>(DE() - 1));
  setBC(static_cast<uint16_t>(BC() - 1));
  const auto n = static_cast<uint8_t>(a + v);
  yf = n & 0x02;
  xf = n & 0x08;
  hf = false, nf = false;
  pf = BC() != 0;
}

template <class Bus>
void Z80T<Bus>::cpi() {
  const uint8_t v = rb(HL());
  const bool carry = cf;
  const uint8_t result = subB(a, v, false);
  cf = carry;
  setHL(static_cast<uint16_t>(HL() + 1));
  setBC(static_cast<uint16_t>(BC() - 1));
  // Uses the H that the comparison has just set. With A 0x10 and the byte 0x01, the result is 0x0F
  // with a half borrow, so n is 0x0E and both Y and X are set.
  const auto n = static_cast<uint8_t>(result - static_cast<int>(hf));
  yf = n & 0x02;
  xf = n & 0x08;
  // Replaces the overflow that subB left in P/V with "bytes remain"; Z still tells whether the
  // byte matched.
  pf = BC() != 0;
  memPtr = static_cast<uint16_t>(memPtr + 1);
}

template <class Bus>
void Z80T<Bus>::cpd() {
  const uint8_t v = rb(HL());
  const bool carry = cf;
  const uint8_t result = subB(a, v, false);
  cf = carry;
  setHL(static_cast<uint16_t>(HL() - 1));
  setBC(static_cast<uint16_t>(BC() - 1));
  const auto n = static_cast<uint8_t>(result - static_cast<int>(hf));
  yf = n & 0x02;
  xf = n & 0x08;
  pf = BC() != 0;
  memPtr = static_cast<uint16_t>(memPtr - 1);
}

// IN r,(C) without the store and without Y and X, which the callers settle.
template <class Bus>
uint8_t Z80T<Bus>::inRC() {
  // All of BC goes out as the port address, and C keeps its value.
  const uint8_t v = bus.IORead(BC());
  setSZ(v);
  pf = parity(v);
  hf = false, nf = false;
  return v;
}

template <class Bus>
void Z80T<Bus>::ini() {
  const uint8_t v = bus.IORead(BC());
  wb(HL(), v);
  // Taken before B is decremented; outi does it the other way round.
  memPtr = static_cast<uint16_t>(BC() + 1);
  --b;
  // After truncation, k < v holds exactly when adding v to the 8-bit value of c + 1 overflows.
  // With c 0x10 and v 0xF0, k is 0x01 and both H and C are set; with c 0xFF, k equals v and they
  // are clear.
  const auto k = static_cast<uint8_t>(c + 1 + v);
  hf = cf = k < v;
  nf = v & 0x80;
  pf = parity(static_cast<uint8_t>((k & 7) ^ b));
  setSZ(b);
  updateXY(b);
  setHL(static_cast<uint16_t>(HL() + 1));
}

// Mirrors ini with the pointer moving down, so both MEMPTR and k use minus one. The port read
// still sees B before the decrement.
template <class Bus>
void Z80T<Bus>::ind() {
  const uint8_t v = bus.IORead(BC());
  wb(HL(), v);
  memPtr = static_cast<uint16_t>(BC() - 1);
  --b;
  const auto k = static_cast<uint8_t>(c - 1 + v);
  hf = cf = k < v;
  nf = v & 0x80;
  pf = parity(static_cast<uint8_t>((k & 7) ^ b));
  setSZ(b);
  updateXY(b);
  setHL(static_cast<uint16_t>(HL() - 1));
}

template <class Bus>
void Z80T<Bus>::outi() {
  const uint8_t v = rb(HL());
  // B drops before the write, so the port address and MEMPTR both carry the new count.
  --b;
  memPtr = static_cast<uint16_t>(BC() + 1);
  bus.IOWrite(BC(), v);
  setHL(static_cast<uint16_t>(HL() + 1));
  // Needs L after HL has moved. With L then at 0x20 and v 0xE0, k wraps to 0x00 and both H and C
  // are set.
  const auto k = static_cast<uint8_t>(l + v);
  hf = cf = k < v;
  nf = v & 0x80;
  pf = parity(static_cast<uint8_t>((k & 7) ^ b));
  setSZ(b);
  updateXY(b);
}

template <class Bus>
void Z80T<Bus>::outd() {
  const uint8_t v = rb(HL());
  --b;
  memPtr = static_cast<uint16_t>(BC() - 1);
  bus.IOWrite(BC(), v);
  // Must stay ahead of k, which is formed from the lowered L.
  setHL(static_cast<uint16_t>(HL() - 1));
  const auto k = static_cast<uint8_t>(l + v);
  hf = cf = k < v;
  nf = v & 0x80;
  pf = parity(static_cast<uint8_t>((k & 7) ^ b));
  setSZ(b);
  updateXY(b);
}

}  // namespace z80::core
