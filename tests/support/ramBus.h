#pragma once
// 64 KB of RAM and no devices, as a bus for the Z80 core and the disassembler: port reads give FFh and
// port writes go nowhere.

#include <array>
#include <cstdint>

#include "z80/cpu.h"

namespace testsupport {

// In an unnamed namespace on purpose: each file that includes this gets types of its own, so a core
// instantiated over them stays internal to that file and the compiler optimises it as a whole (with a
// shared type the exerciser runs 2.6% more host instructions).
namespace {

// For a core instantiated over it (z80::core::Z80T<RamBus>): the calls inline into the core.
struct RamBus {
  std::array<uint8_t, 0x10000> mem{};

  uint8_t MemRead(uint16_t address) { return mem[address]; }
  void MemWrite(uint16_t address, uint8_t value) { mem[address] = value; }
  uint8_t IORead(uint16_t) { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) {}
};

// The same memory behind the virtual interface, for the generic core and the disassembler.
class VirtualRamBus final : public RamBus, public z80::MemIoRW {
 public:
  uint8_t MemRead(uint16_t address) override { return RamBus::MemRead(address); }
  void MemWrite(uint16_t address, uint8_t value) override { RamBus::MemWrite(address, value); }
  uint8_t M1MemRead(uint16_t address) override { return RamBus::MemRead(address); }
  uint8_t IORead(uint16_t port) override { return RamBus::IORead(port); }
  void IOWrite(uint16_t port, uint8_t value) override { RamBus::IOWrite(port, value); }
};

}  // namespace

}  // namespace testsupport
