#pragma once
// The Z80 interpreter. Z80T is a template over the bus so that a concrete, final bus type gets its
// memory and port calls inlined; Z80 is the generic instantiation over the virtual MemIoRW.
// The member definitions live in z80/core/cpuImpl.h; include that header only in the one .cpp that
// instantiates the template for a new bus type.
// Models the processor alone: no machine, no debugger, no files. Called by the computer, the debugger's
// step hook, the remote commands (state, push kinds, coverage), the tests and the benchmarks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "z80/cpu.h"

namespace z80::core {

// Access kinds in the memory-access log.
inline constexpr uint8_t kAccessRead = 1;
inline constexpr uint8_t kAccessWrite = 2;

struct MemAccess {
  uint16_t addr;
  uint8_t kind;  // kAccessRead or kAccessWrite
};

// The data accesses of one step: address -> kind of the last access to it. A step touches only a few
// addresses (an instruction at most two words, interrupt acceptance two more words), so a short array
// searched linearly beats any hashed table and never allocates.
class MemAccessLog {
 public:
  static constexpr size_t kCapacity = 16;

  void clear() { size_ = 0; }
  void add(uint16_t addr, uint8_t kind) {
    for (size_t i = 0; i < size_; ++i) {
      if (entries[i].addr == addr) {
        entries[i].kind = kind;
        return;
      }
    }
    // No step comes near the capacity; if a debugger piles reads onto one step, the newest win the last slot.
    if (size_ == kCapacity) --size_;
    entries[size_++] = MemAccess{addr, kind};
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const MemAccess* begin() const { return entries; }
  const MemAccess* end() const { return entries + size_; }
  uint8_t kindAt(uint16_t addr) const {
    for (size_t i = 0; i < size_; ++i) {
      if (entries[i].addr == addr) return entries[i].kind;
    }
    return 0;
  }

 private:
  MemAccess entries[kCapacity] = {};
  size_t size_ = 0;
};

// Why a word on the stack was pushed: the debugger's call stack counts call, restart and interrupt words
// as frames.
enum class PushKind : uint8_t { Default, Call, Rst, Push, MaskableInterrupt, NonMaskableInterrupt };

struct RunResult {
  uint32_t tstates;
  const MemAccessLog* log;
};

// Bus: MemRead(uint16_t) -> uint8_t, MemWrite(uint16_t, uint8_t), IORead(uint16_t) -> uint8_t,
// IOWrite(uint16_t, uint8_t).
template <class Bus>
class Z80T {
 public:
  explicit Z80T(Bus& bus);

  void Reset();
  // One instruction (or one idle step while halted), then the interrupt logic.
  RunResult RunInstruction();
  const MemAccessLog& MemAccessLogRef() const { return memAccess; }
  z80::CPU GetState() const;
  void SetState(const z80::CPU& state);
  uint16_t PC() const { return pc; }
  // The main and alternate registers, F packed, and PC, SP, IX, IY, stored into any record with fields of
  // these names (the debugger's condition context): a few stores instead of a whole state record.
  template <class R>
  void StoreRegisters(R& r) const {
    StoreMainRegisters(r);
    StoreF(r);
    StoreAltRegisters(r);
  }
  // The parts of StoreRegisters, for a caller that needs only some: A to L with PC, SP, IX, IY; the
  // packed F; the alternate set.
  template <class R>
  void StoreMainRegisters(R& r) const {
    r.a = a, r.b = b, r.c = c, r.d = d, r.e = e, r.h = h, r.l = l;
    r.pc = pc, r.sp = sp, r.ix = ix, r.iy = iy;
  }
  template <class R>
  void StoreF(R& r) const {
    r.f = static_cast<uint8_t>(sf << 7 | zf << 6 | yf << 5 | hf << 4 | xf << 3 | pf << 2 | nf << 1 |
                               static_cast<int>(cf));
  }
  template <class R>
  void StoreAltRegisters(R& r) const {
    r.aAlt = aAlt, r.bAlt = bAlt, r.cAlt = cAlt, r.dAlt = dAlt, r.eAlt = eAlt, r.hAlt = hAlt, r.lAlt = lAlt;
  }
  void GenINT(uint8_t data);
  void GenNMI();
  void DebugOutput();

  // The memory-access log costs every data access a search, and only memory breakpoints read it: whoever
  // has none switches it off (it is on from construction). Off, the log stays empty.
  void SetMemAccessLog(bool on) {
    logAccesses = on;
    memAccess.clear();
  }
  bool MemAccessLogOn() const { return logAccesses; }

  // The kind of each word the core pushed, by the address of its low byte; Default where it pushed none
  // since the last reset or ClearPushKinds. Recording costs one byte store per push, so it is always on.
  PushKind PushKindAt(uint16_t addr) const { return pushKinds[addr]; }
  // Byte-wise: a fill over an enumeration is a store per element, and a reset pays for all 65,536.
  void ClearPushKinds() { std::memset(pushKinds.data(), static_cast<int>(PushKind::Default), sizeof pushKinds); }

  // Code coverage: while on, every address where an instruction starts is marked; switching it off drops
  // the marks. Off, it costs the step nothing: the step tests one flag for HALT and coverage together.
  void SetCoverage(bool on);
  bool Coverage() const { return coverage != nullptr; }
  bool Covered(uint16_t addr) const { return coverage && coverage[addr]; }
  void ClearCoverage();

 private:
  // --- register pairs and flags ---
  uint16_t BC() const { return static_cast<uint16_t>(b << 8 | c); }
  uint16_t DE() const { return static_cast<uint16_t>(d << 8 | e); }
  uint16_t HL() const { return static_cast<uint16_t>(h << 8 | l); }
  void setBC(uint16_t v) { b = static_cast<uint8_t>(v >> 8), c = static_cast<uint8_t>(v); }
  void setDE(uint16_t v) { d = static_cast<uint8_t>(v >> 8), e = static_cast<uint8_t>(v); }
  void setHL(uint16_t v) { h = static_cast<uint8_t>(v >> 8), l = static_cast<uint8_t>(v); }
  uint8_t getF() const;
  void setF(uint8_t f);
  // Only R's low 7 bits count: the counter runs freely and bit 7 is kept apart. Every instruction fetch:
  // inlined whatever the compiler's budget for the file holding the core.
  [[gnu::always_inline]] void incR() { ++r; }
  uint8_t getR() const { return static_cast<uint8_t>(r7 | (r & 0x7F)); }
  void setR(uint8_t v) { r = v, r7 = v & 0x80; }
  // Two bits tell the step everything out of the ordinary: before the instruction, HALT or coverage
  // marking; after it, a pending EI or an interrupt request. Whatever changes one of them calls this.
  static constexpr uint8_t kBeforeStep = 1, kAfterStep = 2;
  void updateAttention() {
    attention = static_cast<uint8_t>((isHalted || coverage != nullptr ? kBeforeStep : 0) |
                                     (iffDelay != 0 || intPending || nmiPending ? kAfterStep : 0));
  }
  void setHalted(bool halted) {
    isHalted = halted;
    updateAttention();
  }

  template <int I>
  uint8_t getReg();
  template <int I>
  void setReg(uint8_t v);
  template <int I>
  uint8_t getRegX(uint16_t iz);
  template <int I>
  void setRegX(uint16_t& iz, uint8_t v);
  template <int P>
  uint16_t getRP() const;
  template <int P>
  void setRP(uint16_t v);
  template <int Y>
  bool cond() const;

  // --- bus and control transfer ---
  uint8_t nextB();
  uint16_t nextW();
  void logAccess(uint16_t addr, uint8_t kind);
  uint8_t rb(uint16_t addr);
  void wb(uint16_t addr, uint8_t val);
  uint16_t rw(uint16_t addr);
  void ww(uint16_t addr, uint16_t val);
  void pushW(uint16_t val, PushKind kind);
  uint16_t popW();
  void jump(uint16_t addr);
  void call(uint16_t addr, PushKind kind);
  void ret();
  void jr(uint8_t offset);
  void condJump(bool cond);
  void condJr(bool cond);
  void condCall(bool cond);
  void condRet(bool cond);
  uint16_t displace(uint16_t base, uint8_t d) const;
  uint16_t indexAddr(uint16_t iz);

  // --- flag-computing helpers ---
  void updateXY(uint8_t v);
  static bool parity(uint8_t v);
  void setSZ(uint8_t v);
  uint8_t addB(uint8_t a, uint8_t b, bool cy);
  uint8_t subB(uint8_t a, uint8_t b, bool cy);
  uint16_t addW(uint16_t a, uint16_t b, bool cy);
  uint16_t subW(uint16_t a, uint16_t b, bool cy);
  void addHL(uint16_t val);
  void addIZ(uint16_t& reg, uint16_t val);
  void adcHL(uint16_t val);
  void sbcHL(uint16_t val);
  void lAnd(uint8_t val);
  void lXor(uint8_t val);
  void lOr(uint8_t val);
  void cp(uint8_t val);
  uint8_t inc(uint8_t v);
  uint8_t dec(uint8_t v);
  void daa();
  void setShiftFlags(uint8_t result, bool carryOut);
  uint8_t cbRlc(uint8_t v);
  uint8_t cbRrc(uint8_t v);
  uint8_t cbRl(uint8_t v);
  uint8_t cbRr(uint8_t v);
  uint8_t cbSla(uint8_t v);
  uint8_t cbSra(uint8_t v);
  uint8_t cbSll(uint8_t v);
  uint8_t cbSrl(uint8_t v);
  uint8_t cbRot(int y, uint8_t v);
  void cbBit(uint8_t val, int n);
  template <int Y>
  void alu(uint8_t v);
  void ldi();
  void ldd();
  void cpi();
  void cpd();
  uint8_t inRC();
  void ini();
  void ind();
  void outi();
  void outd();

  // --- pages ---
  void dispatch(uint8_t op);
  void execOpcode(uint8_t op);
  void execOpcodeCB(uint8_t op);
  void execOpcodeDDFD(uint8_t op, uint16_t& iz);
  void execOpcodeDcb(uint8_t op, uint16_t addr);
  void execOpcodeED(uint8_t op);
  template <uint8_t Op>
  void step00();
  template <uint8_t Op>
  void exec00();
  template <uint8_t Op>
  void execCB();
  template <uint8_t Op>
  void execDDFD(uint16_t& iz);
  template <uint8_t Op>
  void execED();
  void prefixDDFD(uint16_t& iz);
  void interrupts();
  void acceptInterrupt();  // an NMI, or an INT with interrupts enabled
  void leaveHalt();
  void unusualStep();  // the step when attention is set

  // A run of DD/FD prefixes is one instruction, but a program of nothing but prefixes would then never
  // end its step; past this many in a row the step ends and the chain goes on in the next one.
  static constexpr int kMaxPrefixChain = 64;

  uint32_t cycleCount = 0;
  uint16_t pc = 0, sp = 0xFFFF, ix = 0, iy = 0;
  uint16_t memPtr = 0;
  uint8_t a = 0xFF, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
  uint8_t aAlt = 0, bAlt = 0, cAlt = 0, dAlt = 0, eAlt = 0, hAlt = 0, lAlt = 0;
  uint8_t fAlt = 0;
  uint8_t i = 0;
  uint8_t r = 0, r7 = 0;  // R is r7's bit 7 over r's low 7 bits
  bool sf = true, zf = true, yf = true, hf = true, xf = true, pf = true, nf = true, cf = true;
  uint8_t iffDelay = 0;
  uint8_t interruptMode = 0;
  uint8_t intData = 0;
  bool iff1 = false, iff2 = false;
  bool isHalted = false;  // written through setHalted
  uint8_t attention = 0;  // kBeforeStep and kAfterStep, kept by updateAttention
  bool intPending = false;
  bool nmiPending = false;
  bool logAccesses = true;
  int prefixChain = 0;  // the DD/FD prefixes in a row so far in this step
  Bus& bus;
  MemAccessLog memAccess;
  std::unique_ptr<uint8_t[]> coverage;  // one byte per address; null while coverage is off
  std::array<PushKind, 0x10000> pushKinds{};
};

using Z80 = Z80T<z80::MemIoRW>;
extern template class Z80T<z80::MemIoRW>;

}  // namespace z80::core
