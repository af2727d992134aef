#include "condexpr/context.h"

#include <array>

namespace condexpr {

namespace {
constexpr std::array<std::string_view, kSlotCount> kNames = {
    "A",  "B",  "C",  "D",  "E",  "H",  "L",  "A'", "B'", "C'", "D'", "E'", "H'", "L'", "PC",   "SP",
    "IX", "IY", "ZF", "SF", "NF", "PF", "HF", "YF", "XF", "CF", "BC", "DE", "HL", "AF", "PEEK", "PEEKW",
};
}  // namespace

uint8_t LookupSlot(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<uint8_t>(i);
  }
  return kNoSlot;
}

std::string_view SlotName(uint8_t slot) { return slot < kSlotCount ? kNames[slot] : std::string_view{}; }

}  // namespace condexpr
