// Emulated speed of the core: the instruction exerciser's first 200 million T-states over a plain RAM
// bus. "MHz" is emulated T-states per host microsecond; "instr/s" instructions per host second.
// Two buses: a concrete one whose calls inline into the core, and the virtual one the generic Z80 uses;
// and the concrete one again with code coverage on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/exerciser.h"
#include "support/ramBus.h"
#include "z80/core/cpuImpl.h"

namespace {

constexpr uint64_t kTStates = 200'000'000;

using testsupport::RamBus;
using testsupport::VirtualRamBus;

// A core at the exerciser's start, with coverage on or off. Made out of line so that the timed loop
// below compiles the same whichever way it is set up.
template <class CoreT, class BusT>
[[gnu::noinline]] std::unique_ptr<CoreT> Start(BusT& bus, bool coverage) {
  auto cpu = std::make_unique<CoreT>(bus);
  testsupport::StartExerciser(*cpu);
  cpu->SetCoverage(coverage);
  cpu->SetMemAccessLog(false);  // as the machine runs without memory breakpoints
  return cpu;
}

// One instantiation per bus, coverage or not: a second caller would change how the compiler inlines the
// step into the loop, and the figures would compare two different loops.
template <class BusT, class CoreT>
void RunExerciser(benchmark::State& state, bool coverage) {
  const std::vector<uint8_t> image = testsupport::LoadExerciser();
  if (image.empty()) {
    state.SkipWithError((std::string("exerciser not found at ") + testsupport::kExerciserPath).c_str());
    return;
  }
  static BusT bus;  // 64 KB: keep it off the stack
  uint64_t tstates = 0, instructions = 0;
  double hostMicros = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::PlaceExerciser(bus.mem, image);  // its BDOS only returns: output is not the point here
    const std::unique_ptr<CoreT> core = Start<CoreT>(bus, coverage);
    CoreT& cpu = *core;
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    uint64_t t = 0;
    while (t < kTStates) {
      t += cpu.RunInstruction().tstates;
      ++instructions;
    }
    hostMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    tstates += t;
    benchmark::DoNotOptimize(cpu.PC());
  }
  state.counters["MHz"] = static_cast<double>(tstates) / hostMicros;
  state.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

void BM_CoreConcreteBus(benchmark::State& state) {
  RunExerciser<RamBus, z80::core::Z80T<RamBus>>(state, false);
}
void BM_CoreVirtualBus(benchmark::State& state) {
  RunExerciser<VirtualRamBus, z80::core::Z80>(state, false);
}
// With the debugger's code coverage marking every instruction start.
void BM_CoreConcreteBusCoverage(benchmark::State& state) {
  RunExerciser<RamBus, z80::core::Z80T<RamBus>>(state, true);
}

}  // namespace

BENCHMARK(BM_CoreConcreteBus)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CoreVirtualBus)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CoreConcreteBusCoverage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
