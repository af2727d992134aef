/*
 * Turns the flags and the Iff1/Iff2 pair into fixed-width text, one character per bit.
 */
#include "z80/cpu.h"

namespace z80 {

std::string FlagsType::GetFlagsStr() const {
  std::string s;
  for (const auto& fb : kFlagBits) s += (this->*fb.field) ? fb.letter : '-';
  return s;
}

std::string CPU::IIFStr() const {
  return std::string(Iff1 ? "1" : "-") + (Iff2 ? "2" : "-");
}

}  // namespace z80
