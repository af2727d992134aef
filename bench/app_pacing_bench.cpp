// What one millisecond batch of the emulator loop costs on the host: the share of a core the loop takes
// at normal speed is this time divided by 1 ms. The clock is a counter, so the batches are exact.
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "debug/debuger.h"
#include "emulator.h"
#include "logger/logger.h"
#include "nanotime/nanotime.h"
#include "ruzoz240/computer.h"

namespace {

struct Step {
  uint32_t tstates;
  uint16_t value;
  uint8_t kind;
};

// Only the tick machinery: instructions of an average length that do nothing.
struct NullTarget {
  uint32_t n = 0;
  Step Do() {
    static constexpr uint32_t kLengths[] = {4, 7, 11, 4, 10, 4, 7, 13};
    return {kLengths[n++ & 7], 0, 0};
  }
  void TimerClk() {}
  void Reset() {}
};

template <class Target>
void RunMilliseconds(benchmark::State& state, Target& target) {
  emulator::Shared shared;
  int64_t now = 0;
  emulator::Pacer pacer(shared, [&now] { return now; });
  pacer.Start();
  for (auto _ : state) {
    now += 1'000'000;
    pacer.RunBatch(target);
  }
  state.counters["emulated_ms_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_NormalSpeedBatch_TickMachinery(benchmark::State& state) {
  NullTarget target;
  RunMilliseconds(state, target);
}
BENCHMARK(BM_NormalSpeedBatch_TickMachinery)->Unit(benchmark::kMicrosecond);

// The real computer running our monitor (idle at its prompt, polling the keyboard).
void BM_NormalSpeedBatch_Computer(benchmark::State& state) {
  const std::string rom = TARVEL_RUN_DIR "/rom/";
  if (!std::filesystem::exists(rom + "MON_v5.bin")) {
    state.SkipWithError("no ROM images in the run folder; build the roms target first");
    return;
  }
  logger::SetSink([](std::string_view) {});
  config::TarvelConfig conf;
  conf.MonitorFile = rom + "MON_v5.bin";
  conf.CPMFile = rom + "CPM_v5.bin";
  config::checkConfig(conf);
  auto debugger = debug::NewDebugger();
  auto computer =
      ruzoz240::NewComputer(conf, *debugger, ruzoz240::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
  RunMilliseconds(state, *computer);
  logger::SetSink(nullptr);
}
BENCHMARK(BM_NormalSpeedBatch_Computer)->Unit(benchmark::kMicrosecond);

}  // namespace
// The real loop on its own thread for one second of wall time per iteration: the share of one core its
// thread uses at normal speed (wake-ups, sleeping and cache refills included).
void BM_RealTimeLoop_CoreShare(benchmark::State& state) {
  const std::string rom = TARVEL_RUN_DIR "/rom/";
  if (!std::filesystem::exists(rom + "MON_v5.bin")) {
    state.SkipWithError("no ROM images in the run folder; build the roms target first");
    return;
  }
  logger::SetSink([](std::string_view) {});
  config::TarvelConfig conf;
  conf.MonitorFile = rom + "MON_v5.bin";
  conf.CPMFile = rom + "CPM_v5.bin";
  config::checkConfig(conf);
  auto debugger = debug::NewDebugger();
  auto computer =
      ruzoz240::NewComputer(conf, *debugger, ruzoz240::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
  emulator::Shared shared;
  emulator::Pacer pacer(shared, nanotime::Now);
  std::mutex lock;
  double share = 0;
  uint64_t cycles = 0;
  for (auto _ : state) {
    std::atomic<int64_t> cpuNs{0};
    {
      std::jthread loop([&](std::stop_token stop) {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        emulator::RunLoop(stop, pacer, lock, *computer, nanotime::Now);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        cpuNs = (b.tv_sec - a.tv_sec) * 1'000'000'000LL + (b.tv_nsec - a.tv_nsec);
      });
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    share += static_cast<double>(cpuNs.load()) / 1e9;
  }
  cycles = computer->Cycles();
  state.counters["core_percent"] = 100 * share / static_cast<double>(state.iterations());
  state.counters["emulated_MHz"] = static_cast<double>(cycles) / 1e6 / static_cast<double>(state.iterations());
  logger::SetSink(nullptr);
}
BENCHMARK(BM_RealTimeLoop_CoreShare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
