// Runs the core over arbitrary memory and register contents: every byte sequence is a program, so no
// input may crash it, hang a step, or overrun the access log.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "logger/logger.h"
#include "support/ramBus.h"
#include "z80/core/cpuImpl.h"

namespace {

// Ports answer with the last byte written to any port mixed with the port's address, so IN results vary.
struct FuzzBus : testsupport::RamBus {
  uint8_t port = 0;
  uint8_t IORead(uint16_t p) { return static_cast<uint8_t>(port ^ p); }
  void IOWrite(uint16_t, uint8_t v) { port = v; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    logger::SetSink([](std::string_view) {});  // unknown opcodes log; that is not what is tested here
    return true;
  }();
  (void)quiet;
  // Layout: 32 bytes of register state, then memory from 0000h (the rest is zero).
  if (size < 32) return 0;
  static FuzzBus bus;
  bus.mem.fill(0);
  std::memcpy(bus.mem.data(), data + 32, std::min<size_t>(size - 32, bus.mem.size()));

  z80::CPU s;
  s.A = data[0], s.B = data[1], s.C = data[2], s.D = data[3], s.E = data[4], s.H = data[5], s.L = data[6];
  s.Flags.SetFlags(data[7]);
  s.IX = static_cast<uint16_t>(data[8] | data[9] << 8);
  s.IY = static_cast<uint16_t>(data[10] | data[11] << 8);
  s.SP = static_cast<uint16_t>(data[12] | data[13] << 8);
  s.I = data[14], s.R = data[15];
  s.MemPtr = static_cast<uint16_t>(data[16] | data[17] << 8);
  s.IMode = data[18] & 3;
  s.Iff1 = data[19] & 1, s.Iff2 = data[19] & 2, s.Halted = data[19] & 4, s.InterruptOccurred = data[19] & 8;

  z80::core::Z80T<FuzzBus> cpu(bus);
  cpu.SetState(s);
  for (int step = 0; step < 2000; ++step) {
    if (step == 1000 && (data[20] & 1)) cpu.GenNMI();
    if (step == 500 && (data[20] & 2)) cpu.GenINT(data[21]);
    const z80::core::RunResult r = cpu.RunInstruction();
    // The longest step is a capped prefix chain; anything near this bound is a runaway step.
    if (r.tstates == 0 || r.tstates > 4 * 70 + 64) std::abort();
    if (r.log->size() > z80::core::MemAccessLog::kCapacity) std::abort();
  }
  return 0;
}
