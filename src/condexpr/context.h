#pragma once
// The evaluation context: the processor state a condition is tested against. Names are resolved to slots
// when a condition is compiled, so evaluating reads a field here and never looks a name up. Building a
// context is a handful of stores of register values.

#include <cstdint>
#include <string_view>

#include "condexpr/value.h"

namespace condexpr {

enum Slot : uint8_t {
  kA, kB, kC, kD, kE, kH, kL,
  kAAlt, kBAlt, kCAlt, kDAlt, kEAlt, kHAlt, kLAlt,
  kPC, kSP, kIX, kIY,
  kZF, kSF, kNF, kPF, kHF, kYF, kXF, kCF,
  kBC, kDE, kHL, kAF,
  kPeek, kPeekW,
  kSlotCount,
  kNoSlot = 0xFF,
};

// Ids of the built-in functions, held by a Func value.
enum FuncId : uint8_t { kFuncPeek = 1, kFuncPeekW = 2 };

using MemReader = uint8_t (*)(void* opaque, uint16_t address);

struct Context {
  static constexpr uint32_t kAllRegisters = (uint32_t{1} << kPeek) - 1;

  uint8_t a = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0;
  uint8_t f = 0;  // S 80h, Z 40h, Y 20h, H 10h, X 08h, P/V 04h, N 02h, C 01h
  uint8_t aAlt = 0, bAlt = 0, cAlt = 0, dAlt = 0, eAlt = 0, hAlt = 0, lAlt = 0;
  uint16_t pc = 0, sp = 0, ix = 0, iy = 0;
  // One bit per register slot; a name whose bit is clear gives no value.
  uint32_t present = kAllRegisters;
  // Memory as the processor sees it, for PEEK and PEEKW; without it those names give no value.
  MemReader readMem = nullptr;
  void* memOpaque = nullptr;

  Value Get(uint8_t slot) const {
    if (slot >= kPeek) {
      if (slot >= kSlotCount || readMem == nullptr) return Value::Nil();
      return Value::Function(slot == kPeek ? kFuncPeek : kFuncPeekW);
    }
    if (!(present & (uint32_t{1} << slot))) return Value::Nil();
    switch (slot) {
      case kA: return Value::U8(a);
      case kB: return Value::U8(b);
      case kC: return Value::U8(c);
      case kD: return Value::U8(d);
      case kE: return Value::U8(e);
      case kH: return Value::U8(h);
      case kL: return Value::U8(l);
      case kAAlt: return Value::U8(aAlt);
      case kBAlt: return Value::U8(bAlt);
      case kCAlt: return Value::U8(cAlt);
      case kDAlt: return Value::U8(dAlt);
      case kEAlt: return Value::U8(eAlt);
      case kHAlt: return Value::U8(hAlt);
      case kLAlt: return Value::U8(lAlt);
      case kPC: return Value::U16(pc);
      case kSP: return Value::U16(sp);
      case kIX: return Value::U16(ix);
      case kIY: return Value::U16(iy);
      case kZF: return Value::Boolean(f & 0x40);
      case kSF: return Value::Boolean(f & 0x80);
      case kNF: return Value::Boolean(f & 0x02);
      case kPF: return Value::Boolean(f & 0x04);
      case kHF: return Value::Boolean(f & 0x10);
      case kYF: return Value::Boolean(f & 0x20);
      case kXF: return Value::Boolean(f & 0x08);
      case kCF: return Value::Boolean(f & 0x01);
      case kBC: return Value::U16(static_cast<uint16_t>(b << 8 | c));
      case kDE: return Value::U16(static_cast<uint16_t>(d << 8 | e));
      case kHL: return Value::U16(static_cast<uint16_t>(h << 8 | l));
      case kAF: return Value::U16(static_cast<uint16_t>(a << 8 | f));
      default: return Value::Nil();
    }
  }
};

// The slot of a context name ("A", "A'", "PC", "ZF", "PEEKW", ...), or kNoSlot. Exact, case-sensitive.
uint8_t LookupSlot(std::string_view name);
// The name of a slot, for messages.
std::string_view SlotName(uint8_t slot);

}  // namespace condexpr
