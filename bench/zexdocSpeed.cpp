// The Z80 core alone on the instruction exerciser's first 200 million T-states, as one whole command that
// two builds can be timed by side by side (bench/pair.sh): a flat 64 KB RAM bus, the exerciser at 0100h,
// and CP/M's BDOS calls 2 and 9 trapped at 0005h, their text kept rather than printed. It prints the
// T-states and instructions run, the host seconds and the emulated MHz.
//   zexdocSpeed [T-states]     default 200000000
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/exerciser.h"
#include "support/ramBus.h"
#include "z80/core/cpuImpl.h"

namespace {

using Core = z80::core::Z80T<testsupport::RamBus>;

// Out of line, so that the timed loop compiles the same however the core is set up.
[[gnu::noinline]] void Start(Core& cpu) {
  // As the machine runs without memory breakpoints; a core that cannot switch its access log off always
  // keeps it.
  if constexpr (requires { cpu.SetMemAccessLog(false); }) cpu.SetMemAccessLog(false);
  z80::CPU s = cpu.GetState();
  s.PC = 0x0100;
  s.SP = 0xF000;
  cpu.SetState(s);
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t limit = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200'000'000;
  const std::vector<uint8_t> image = testsupport::LoadExerciser();
  if (image.empty()) {
    std::fprintf(stderr, "exerciser not found at %s\n", testsupport::kExerciserPath);
    return 1;
  }
  static testsupport::RamBus bus;
  testsupport::PlaceExerciser(bus.mem, image);
  static Core cpu(bus);
  Start(cpu);

  std::string text;
  uint64_t t = 0, instructions = 0;
  const auto begin = std::chrono::steady_clock::now();
  while (t < limit) {
    if (cpu.PC() == 0x0005) [[unlikely]] {
      const z80::CPU s = cpu.GetState();
      if (s.C == 2) {
        text += static_cast<char>(s.E);
      } else if (s.C == 9) {
        for (uint16_t a = static_cast<uint16_t>(s.D << 8 | s.E); bus.mem[a] != '$'; ++a)
          text += static_cast<char>(bus.mem[a]);
      }
    }
    t += cpu.RunInstruction().tstates;
    ++instructions;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%llu T-states, %llu instructions, %zu characters of output, %.3f s, %.1f MHz\n",
              static_cast<unsigned long long>(t), static_cast<unsigned long long>(instructions), text.size(), seconds,
              static_cast<double>(t) / seconds / 1e6);
  return 0;
}
