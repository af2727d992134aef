// Emulated speed of the core: the instruction exerciser's first 200 million T-states over a plain RAM
// bus. "MHz" is emulated T-states per host microsecond; "instr/s" instructions per host second.
// Two buses: a concrete one whose calls inline into the core, and the virtual one the generic Z80 uses;
// and the concrete one again with code coverage on.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "z80/core/cpu_impl.h"

namespace {

constexpr uint64_t kTStates = 200'000'000;

struct RamBus {
  std::array<uint8_t, 65536> mem{};
  uint8_t MemRead(uint16_t addr) { return mem[addr]; }
  void MemWrite(uint16_t addr, uint8_t v) { mem[addr] = v; }
  uint8_t IORead(uint16_t) { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) {}
};

class VirtualRamBus final : public z80::MemIoRW {
 public:
  std::array<uint8_t, 65536> mem{};
  uint8_t MemRead(uint16_t addr) override { return mem[addr]; }
  void MemWrite(uint16_t addr, uint8_t v) override { mem[addr] = v; }
  uint8_t M1MemRead(uint16_t addr) override { return mem[addr]; }
  uint8_t IORead(uint16_t) override { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) override {}
};

std::vector<uint8_t> LoadExerciser() {
  std::ifstream in(TARVEL_SOURCE_DIR "/../shared/conformance/zexdoc.com", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the program at 0100h with a BDOS that only returns (output is not the point here).
template <class BusT>
void Prepare(BusT& bus, const std::vector<uint8_t>& image) {
  bus.mem.fill(0);
  std::copy(image.begin(), image.end(), bus.mem.begin() + 0x100);
  bus.mem[0x0005] = 0xC9;
  bus.mem[0x0006] = 0x00;
  bus.mem[0x0007] = 0xF0;
}

template <class BusT, class CoreT, bool kCoverage = false>
void RunExerciser(benchmark::State& state) {
  const std::vector<uint8_t> image = LoadExerciser();
  if (image.empty()) {
    state.SkipWithError("exerciser not found next to the repository (shared/conformance/zexdoc.com)");
    return;
  }
  static BusT bus;  // 64 KB: keep it off the stack
  uint64_t tstates = 0, instructions = 0;
  double hostMicros = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Prepare(bus, image);
    CoreT cpu(bus);
    z80::CPU s = cpu.GetState();
    s.PC = 0x0100;
    s.SP = 0xF000;
    cpu.SetState(s);
    cpu.SetCoverage(kCoverage);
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
  RunExerciser<RamBus, z80::core::Z80T<RamBus>>(state);
}
void BM_CoreVirtualBus(benchmark::State& state) {
  RunExerciser<VirtualRamBus, z80::core::Z80>(state);
}
// With the debugger's code coverage marking every instruction start.
void BM_CoreConcreteBusCoverage(benchmark::State& state) {
  RunExerciser<RamBus, z80::core::Z80T<RamBus>, true>(state);
}

}  // namespace

BENCHMARK(BM_CoreConcreteBus)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CoreVirtualBus)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CoreConcreteBusCoverage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
