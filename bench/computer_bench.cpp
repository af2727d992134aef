// Emulated speed through the whole computer: Do with step mode off over the instruction exerciser
// (all-RAM mapping, program at 0100h, a RET for the system calls at 0005h). Compare with core_bench, which
// runs the same workload over a plain RAM bus. "MHz" is emulated T-states per host microsecond.
// Also the port decode and the timer clock, which run millions of times per emulated second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "machine/files.h"
#include "ruzoz240/computer.h"
#include "support/exerciser.h"

namespace {

constexpr uint64_t kTStates = 100'000'000;

// A computer over two blank ROM images in a temporary directory.
struct BenchMachine {
  BenchMachine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "computer-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    conf.MonitorFile = (dir / "mon.bin").string();
    conf.CPMFile = (dir / "cpm.bin").string();
    const std::vector<char> blank(0x2000, 0);
    std::ofstream(conf.MonitorFile, std::ios::binary).write(blank.data(), blank.size());
    std::ofstream(conf.CPMFile, std::ios::binary).write(blank.data(), blank.size());
    computer = ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
  }
  ~BenchMachine() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  config::TarvelConfig conf;
  std::unique_ptr<ruzoz240::ComputerType> computer;
};

void BM_DoExerciser(benchmark::State& state) {
  const std::vector<uint8_t> image = testsupport::LoadExerciser();
  if (image.empty()) {
    state.SkipWithError((std::string("exerciser not found at ") + testsupport::kExerciserPath).c_str());
    return;
  }
  BenchMachine m;
  auto& c = *m.computer;
  uint64_t tstates = 0, instructions = 0;
  double hostMicros = 0;
  for (auto _ : state) {
    state.PauseTiming();
    testsupport::PlaceExerciserInComputer(c, image);
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    uint64_t t = 0;
    while (t < kTStates) {
      t += c.Do().tstates;
      ++instructions;
    }
    hostMicros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
    tstates += t;
    benchmark::DoNotOptimize(c.Cycles());
  }
  state.counters["MHz"] = static_cast<double>(tstates) / hostMicros;
  state.counters["instr/s"] = benchmark::Counter(static_cast<double>(instructions) * 1e6 / hostMicros);
}
BENCHMARK(BM_DoExerciser)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A polling loop's diet: the serial status, the request latch, a latch write, the video scroll.
void BM_PortDecode(benchmark::State& state) {
  BenchMachine m;
  auto& c = *m.computer;
  uint8_t v = 0;
  for (auto _ : state) {
    v ^= c.IORead(0xA1);
    v ^= c.IORead(0x80);
    v ^= c.IORead(0x40);
    c.IOWrite(0xC0, v);
    c.IOWrite(0x41, v);
  }
  benchmark::DoNotOptimize(v);
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_PortDecode);

void BM_TimerClk(benchmark::State& state) {
  BenchMachine m;
  auto& c = *m.computer;
  c.IOWrite(0x63, 0x36);  // channel 0, mode 3
  c.IOWrite(0x60, 0x00);
  c.IOWrite(0x60, 0x10);
  c.IOWrite(0x63, 0x76);  // channel 1, mode 3
  c.IOWrite(0x61, 0x10);
  c.IOWrite(0x61, 0x00);
  for (auto _ : state) c.TimerClk();
  benchmark::DoNotOptimize(c.Usart().Counter());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimerClk);

}  // namespace

BENCHMARK_MAIN();
