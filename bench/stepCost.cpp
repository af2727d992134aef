// Host instructions per emulated instruction, counted by callgrind: the instruction exerciser over the
// core alone (a plain RAM bus), through the computer's Do with the debugger off, and in the Run state
// with no breakpoint and with one PC breakpoint that never holds. One workload per run, its loop in a
// function of its own:
//
//   valgrind --tool=callgrind --toggle-collect='*Loop*' build/release/bench/stepCost core|do|run|runpc [N]
//
// and the collected count divided by N (5,000,000 by default) is the cost of one instruction.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "debug/debuger.h"
#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "support/exerciser.h"
#include "support/ramBus.h"
#include "z80/core/cpuImpl.h"

namespace {
using testsupport::RamBus;

[[gnu::noinline]] uint64_t CoreLoop(z80::core::Z80T<RamBus>& cpu, uint64_t n) {
  uint64_t t = 0;
  for (uint64_t i = 0; i < n; ++i) t += cpu.RunInstruction().tstates;
  return t;
}

[[gnu::noinline]] uint64_t DoLoop(ruzoz240::ComputerType& c, uint64_t n) {
  uint64_t t = 0, stops = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const auto r = c.Do();
    t += r.tstates;
    stops += r.value != 0 || r.kind != 0;
  }
  if (stops != 0) std::printf("stops %llu\n", (unsigned long long)stops);
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "core";
  const uint64_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5'000'000;
  const std::vector<uint8_t> image = testsupport::LoadExerciser();
  if (image.empty()) {
    std::fprintf(stderr, "exerciser not found at %s\n", testsupport::kExerciserPath);
    return 2;
  }
  uint64_t t = 0;
  if (what == "core") {
    static RamBus bus;
    testsupport::PlaceExerciser(bus.mem, image);
    auto cpu = std::make_unique<z80::core::Z80T<RamBus>>(bus);
    testsupport::StartExerciser(*cpu);
    t = CoreLoop(*cpu, n);
  } else {
    std::vector<uint8_t> rom(0x2000, 0);
    debug::Debugger d;
    machine::Machine m(ruzoz240::NewComputer(ruzoz240::RomImages{rom, rom}), d);
    ruzoz240::ComputerType& c = m.UnlockedComputer();
    testsupport::PlaceExerciserInComputer(c, image);
    if (what == "run" || what == "runpc") {
      if (what == "runpc") {
        if (d.SetBreakpoint(1, "PC=0003h")) return 3;  // the exerciser never runs there
        d.SetBreakpointEnabled(1, true);
      }
      d.SetBreakpointsEnabled(true);
      d.SetStepMode(true);
      d.SetRunMode(true);
    }
    t = DoLoop(c, n);
  }
  std::printf("%s %llu instructions %llu T-states\n", what.c_str(), (unsigned long long)n, (unsigned long long)t);
  return 0;
}
