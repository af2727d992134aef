#pragma once
// T-state counts per opcode, as Zilog publishes them. Conditional jumps, calls, returns and DJNZ carry
// their not-taken count; the instructions add the rest when the branch is taken or a block repeats.

#include <array>
#include <cstdint>

namespace z80::core {

using CycleTable = std::array<uint8_t, 256>;

// clang-format off

// Unprefixed page; the prefix bytes CB, DD, ED and FD cost nothing here (their page adds the count).
inline constexpr CycleTable cycles00 = {
    //  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4,  10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7,  4,   // 0x
    8,  10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7,  4,   // 1x
    7,  10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7,  4,   // 2x
    7,  10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7,  4,   // 3x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 4x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 5x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 6x
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,   // 7x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 8x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 9x
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // Ax
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // Bx
    5,  10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7,  11,  // Cx
    5,  10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7,  11,  // Dx
    5,  10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7,  11,  // Ex
    5,  10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7,  11,  // Fx
};

// The byte after ED, prefix included; every byte without an instruction is an 8-T-state no-operation.
inline constexpr CycleTable cyclesED = {
    //  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 0x
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 1x
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 2x
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 3x
    12, 12, 15, 20, 8,  14, 8,  9,  12, 12, 15, 20, 8,  14, 8,  9,   // 4x
    12, 12, 15, 20, 8,  14, 8,  9,  12, 12, 15, 20, 8,  14, 8,  9,   // 5x
    12, 12, 15, 20, 8,  14, 8,  18, 12, 12, 15, 20, 8,  14, 8,  18,  // 6x
    12, 12, 15, 20, 8,  14, 8,  8,  12, 12, 15, 20, 8,  14, 8,  8,   // 7x
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 8x
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // 9x
    16, 16, 16, 16, 8,  8,  8,  8,  16, 16, 16, 16, 8,  8,  8,  8,   // Ax
    16, 16, 16, 16, 8,  8,  8,  8,  16, 16, 16, 16, 8,  8,  8,  8,   // Bx
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // Cx
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // Dx
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // Ex
    8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,   // Fx
};

// The byte after DD or FD, prefix included, for the opcodes with an index form; CB (the indexed CB page
// counts itself) has 0; every other opcode costs 4, the prefix alone, before it runs unprefixed.
inline constexpr CycleTable cyclesDDFD = {
    //  0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 0x
    4,  4,  4,  4,  4,  4,  4,  4,  4,  15, 4,  4,  4,  4,  4,  4,   // 1x
    4,  14, 20, 10, 8,  8,  11, 4,  4,  15, 20, 10, 8,  8,  11, 4,   // 2x
    4,  4,  4,  4,  23, 23, 19, 4,  4,  15, 4,  4,  4,  4,  4,  4,   // 3x
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // 4x
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // 5x
    8,  8,  8,  8,  8,  8,  19, 8,  8,  8,  8,  8,  8,  8,  19, 8,   // 6x
    19, 19, 19, 19, 19, 19, 4,  19, 4,  4,  4,  4,  8,  8,  19, 4,   // 7x
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // 8x
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // 9x
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // Ax
    4,  4,  4,  4,  8,  8,  19, 4,  4,  4,  4,  4,  8,  8,  19, 4,   // Bx
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,   // Cx
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // Dx
    4,  14, 4,  23, 4,  15, 4,  4,  4,  8,  4,  4,  4,  4,  4,  4,   // Ex
    4,  4,  4,  4,  4,  4,  4,  4,  4,  10, 4,  4,  4,  4,  4,  4,   // Fx
};

// clang-format on

// Whether the opcode after DD/FD has a form of its own with IX/IY, IXH/IXL or (IX+d); the others run
// on the unprefixed page as if the prefix were not there.
constexpr bool hasIndexForm(uint8_t op) {
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  switch (op) {
    case 0x09:
    case 0x19:
    case 0x29:
    case 0x39:
    case 0x21:
    case 0x22:
    case 0x2A:
    case 0x23:
    case 0x2B:
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x34:
    case 0x35:
    case 0x36:
    case 0xCB:
    case 0xE1:
    case 0xE3:
    case 0xE5:
    case 0xE9:
    case 0xF9: return true;
    default: break;
  }
  if (op == 0x76) return false;  // HALT
  if (x == 1) return y == 4 || y == 5 || z == 4 || z == 5 || y == 6 || z == 6;
  if (x == 2) return z == 4 || z == 5 || z == 6;
  return false;
}

namespace detail {
constexpr bool indexTableAgrees() {
  for (int op = 0; op < 256; ++op) {
    if (hasIndexForm(static_cast<uint8_t>(op)) != (cyclesDDFD[op] != 4)) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::indexTableAgrees(), "cyclesDDFD and hasIndexForm disagree");

}  // namespace z80::core
