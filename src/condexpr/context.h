#pragma once
// The evaluation context: the processor state a condition is tested against. Names are resolved to slots
// when a condition is compiled, so evaluating reads a field here and never looks a name up. Building a
// context is a handful of stores of register values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "condexpr/value.h"

namespace condexpr {

enum Slot : uint8_t {
  kA,
  kB,
  kC,
  kD,
  kE,
  kH,
  kL,
  kAAlt,
  kBAlt,
  kCAlt,
  kDAlt,
  kEAlt,
  kHAlt,
  kLAlt,
  kPC,
  kSP,
  kIX,
  kIY,
  kZF,
  kSF,
  kNF,
  kPF,
  kHF,
  kYF,
  kXF,
  kCF,
  kBC,
  kDE,
  kHL,
  kAF,
  kPeek,
  kPeekW,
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

  bool has(uint8_t slot) const { return present & (uint32_t{1} << slot); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(this); }
  inline Value Get(uint8_t slot) const;
};

// How a slot is read from the context: its shape and where its bytes are.
enum class SlotShape : uint8_t { Byte, Word, Flag, Pair, Func, None };
struct SlotInfo {
  SlotShape shape = SlotShape::None;
  uint8_t off = 0;   // byte, word, flag register or high byte of a pair
  uint8_t off2 = 0;  // low byte of a pair
  uint8_t mask = 0;  // flag bit
};
SlotInfo SlotInfoOf(uint8_t slot);

inline uint16_t ReadWord(const Context& c, uint8_t off) {
  uint16_t v;
  __builtin_memcpy(&v, c.bytes() + off, sizeof v);
  return v;
}

// Reads a slot described by info; no presence check.
inline Value ReadSlot(const Context& c, const SlotInfo& info) {
  switch (info.shape) {
    case SlotShape::Byte: return Value::U8(c.bytes()[info.off]);
    case SlotShape::Word: return Value::U16(ReadWord(c, info.off));
    case SlotShape::Flag: return Value::Boolean(c.bytes()[info.off] & info.mask);
    case SlotShape::Pair: return Value::U16(static_cast<uint16_t>(c.bytes()[info.off] << 8 | c.bytes()[info.off2]));
    default: return Value::Nil();
  }
}

inline Value Context::Get(uint8_t slot) const {
  if (slot >= kPeek) {
    if (slot >= kSlotCount || readMem == nullptr) return Value::Nil();
    return Value::Function(slot == kPeek ? kFuncPeek : kFuncPeekW);
  }
  if (!has(slot)) return Value::Nil();
  return ReadSlot(*this, SlotInfoOf(slot));
}

// The slot of a context name ("A", "A'", "PC", "ZF", "PEEKW", ...), or kNoSlot. Exact, case-sensitive.
uint8_t LookupSlot(std::string_view name);
// The name of a slot, for messages.
std::string_view SlotName(uint8_t slot);

}  // namespace condexpr
