// Behaviour of the Z80 core, driven through short byte programs over a plain RAM bus.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "z80/core/cpu.h"

namespace {

class RamBus : public z80::MemIoRW {
 public:
  std::array<uint8_t, 65536> mem{};
  uint8_t MemRead(uint16_t addr) override { return mem[addr]; }
  void MemWrite(uint16_t addr, uint8_t v) override { mem[addr] = v; }
  uint8_t M1MemRead(uint16_t addr) override { return mem[addr]; }
  uint8_t IORead(uint16_t) override { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) override {}
};

TEST(CoreReset, StartsInTheResetState) {
  RamBus bus;
  z80::core::Z80 cpu(bus);
  const z80::CPU s = cpu.GetState();
  EXPECT_EQ(s.A, 0xFF);
  EXPECT_EQ(s.SP, 0xFFFF);
  EXPECT_EQ(s.PC, 0);
  EXPECT_EQ(s.Flags.GetFlags(), 0xFF);
  EXPECT_EQ(s.FlagsAlt.GetFlags(), 0);
  EXPECT_EQ(s.IMode, 0);
}

}  // namespace
