// There is no key queue: one code latch (port 40h) and interrupt request 1.

#include "ruzoz240/computer.h"
#include "ruzoz240/remapkey.h"

namespace ruzoz240 {

void ComputerType::PutKey(std::string_view keyName) {
  const uint8_t code = RemapKeyCode(keyName);
  if (code == 0) return;
  ioPorts[0x40] = code;
  pic.SetIRQ(1);
}

void ComputerType::PutRune(char32_t character) {
  ioPorts[0x40] = static_cast<uint8_t>(character & 0xFF);
  pic.SetIRQ(1);
}

void ComputerType::PutCtrlKey(uint8_t code) {
  ioPorts[0x40] = code;
  pic.SetIRQ(1);
  ioPorts[0x41] &= 0x3F;
}

}  // namespace ruzoz240
