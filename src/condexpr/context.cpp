/*
 * Maps condition names to slots, and slots to the bytes of Context that hold their values. A name
 * is searched for once to get its slot; the slot then indexes a second table for the shape and
 * offsets ReadSlot needs. Both tables follow the order of the Slot enum, so a change there must be
 * matched in both.
 */
#include "condexpr/context.h"

#include <array>
#include <cstddef>

namespace condexpr {

namespace {
// Too few names would still compile, leaving empty entries at the end.
constexpr std::array<std::string_view, kSlotCount> kNames = {
    "A",  "B",  "C",  "D",  "E",  "H",  "L",  "A'", "B'", "C'", "D'", "E'", "H'", "L'", "PC",   "SP",
    "IX", "IY", "ZF", "SF", "NF", "PF", "HF", "YF", "XF", "CF", "BC", "DE", "HL", "AF", "PEEK", "PEEKW",
};
}  // namespace

SlotInfo SlotInfoOf(uint8_t slot) {
  // SlotInfo keeps offsets in one byte, so the registers must stay within the first 256 bytes of
  // Context.
  constexpr auto o = [](size_t v) { return static_cast<uint8_t>(v); };
  constexpr auto word = [](size_t v) { return SlotInfo{SlotShape::Word, static_cast<uint8_t>(v), 0, 0}; };
  constexpr auto byte = [](uint8_t v) { return SlotInfo{SlotShape::Byte, v, 0, 0}; };
  constexpr auto flag = [](uint8_t mask) {
    return SlotInfo{SlotShape::Flag, static_cast<uint8_t>(offsetof(Context, f)), 0, mask};
  };
  // Each half has its own offset, so B = 12h and C = 34h read as 1234h whatever the host's byte
  // order.
  constexpr auto pair = [](uint8_t hi, uint8_t lo) { return SlotInfo{SlotShape::Pair, hi, lo, 0}; };
  static constexpr std::array<SlotInfo, kSlotCount> kTable = {
      byte(o(offsetof(Context, a))),
      byte(o(offsetof(Context, b))),
      byte(o(offsetof(Context, c))),
      byte(o(offsetof(Context, d))),
      byte(o(offsetof(Context, e))),
      byte(o(offsetof(Context, h))),
      byte(o(offsetof(Context, l))),
      byte(o(offsetof(Context, aAlt))),
      byte(o(offsetof(Context, bAlt))),
      byte(o(offsetof(Context, cAlt))),
      byte(o(offsetof(Context, dAlt))),
      byte(o(offsetof(Context, eAlt))),
      byte(o(offsetof(Context, hAlt))),
      byte(o(offsetof(Context, lAlt))),
      word(offsetof(Context, pc)),
      word(offsetof(Context, sp)),
      word(offsetof(Context, ix)),
      word(offsetof(Context, iy)),
      flag(0x40),
      flag(0x80),
      flag(0x02),
      flag(0x04),
      flag(0x10),
      flag(0x20),
      flag(0x08),
      flag(0x01),
      pair(o(offsetof(Context, b)), o(offsetof(Context, c))),
      pair(o(offsetof(Context, d)), o(offsetof(Context, e))),
      pair(o(offsetof(Context, h)), o(offsetof(Context, l))),
      pair(o(offsetof(Context, a)), o(offsetof(Context, f))),
      SlotInfo{SlotShape::Func, 0, 0, 0},
      SlotInfo{SlotShape::Func, 0, 0, 0},
  };
  // An out-of-range slot gets shape None, which ReadSlot turns into Nil.
  return slot < kSlotCount ? kTable[slot] : SlotInfo{};
}

uint8_t LookupSlot(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<uint8_t>(i);
  }
  return kNoSlot;
}

std::string_view SlotName(uint8_t slot) {
  return slot < kSlotCount ? kNames[slot] : std::string_view{};
}

}  // namespace condexpr
