#pragma once
// The processor's register file as a plain value, and the bus the processor sees.
// Knows no machine: the computer is one bus among others. Used by the core, the disassembler and
// everything above them.

#include <cstdint>
#include <string>

namespace z80 {

struct FlagsType {
  bool S = false;
  bool Z = false;
  bool Y = false;
  bool H = false;
  bool X = false;
  bool P = false;
  bool N = false;
  bool C = false;

  // Plain bit packing: the snapshot, history and condition paths call these per step.
  uint8_t GetFlags() const {
    return static_cast<uint8_t>(S << 7 | Z << 6 | Y << 5 | H << 4 | X << 3 | P << 2 | N << 1 | static_cast<int>(C));
  }
  void SetFlags(uint8_t flags) {
    S = flags & 0x80, Z = flags & 0x40, Y = flags & 0x20, H = flags & 0x10;
    X = flags & 0x08, P = flags & 0x04, N = flags & 0x02, C = flags & 0x01;
  }
  // Eight characters in the order S Z Y H X P N C: the flag's letter (S Z 5 H 3 P N C) or "-".
  std::string GetFlagsStr() const;

  bool operator==(const FlagsType&) const = default;
};

// One flag of the register: its field, its key in the JSON form and the letter GetFlagsStr shows.
struct FlagBit {
  bool FlagsType::*field;
  const char* key;
  char letter;
};
// In the order of the bits, S (80h) down to C (01h).
inline constexpr FlagBit kFlagBits[] = {
    {&FlagsType::S, "s", 'S'}, {&FlagsType::Z, "z", 'Z'}, {&FlagsType::Y, "y", '5'}, {&FlagsType::H, "h", 'H'},
    {&FlagsType::X, "x", '3'}, {&FlagsType::P, "p", 'P'}, {&FlagsType::N, "n", 'N'}, {&FlagsType::C, "c", 'C'},
};

struct CPU {
  uint8_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;
  uint8_t AAlt = 0, BAlt = 0, CAlt = 0, DAlt = 0, EAlt = 0, HAlt = 0, LAlt = 0;
  uint16_t IX = 0, IY = 0;
  uint8_t I = 0, R = 0;
  uint16_t SP = 0, PC = 0;
  FlagsType Flags;
  FlagsType FlagsAlt;
  uint8_t IMode = 0;
  bool Iff1 = false, Iff2 = false;
  bool Halted = false;
  bool DoDelayedDI = false, DoDelayedEI = false;
  uint32_t CycleCount = 0;
  bool InterruptOccurred = false;
  uint16_t MemPtr = 0;

  // "12", "1-", "-2" or "--".
  std::string IIFStr() const;
  uint16_t GetPC() const { return PC; }

  bool operator==(const CPU&) const = default;
};

// The bus as the processor sees it. The computer implements it; the disassembler and the generic core
// instantiation use it through this interface.
class MemIoRW {
 public:
  virtual ~MemIoRW() = default;
  virtual uint8_t MemRead(uint16_t address) = 0;
  virtual void MemWrite(uint16_t address, uint8_t value) = 0;
  virtual uint8_t M1MemRead(uint16_t address) = 0;
  virtual uint8_t IORead(uint16_t port) = 0;
  virtual void IOWrite(uint16_t port, uint8_t value) = 0;
};

}  // namespace z80
