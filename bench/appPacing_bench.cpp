// The emulator loop's cost on the host.
// - One normal-speed batch (kWakeIntervalNs of emulated time) with a counter for a clock, so the batches
//   are exact: the share of a core the loop's own work takes at normal speed.
// - The real loop on its own thread at normal speed: the share of a core its thread uses, wake-ups,
//   sleeping and cache refills included.
// - Full speed: our monitor idle at its prompt, run by the real loop on its own thread and, in the same
//   run, by a bare Do loop like computer_bench's, turn about; "paced/do" is the ratio of the two rates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "config/config.h"
#include "emulator.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "machine/machine.h"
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

// Our monitor on the real computer, from reset to its prompt, where it polls the keyboard.
struct Monitor {
  Monitor() {
    logger::SetSink([](std::string_view) {});
    const std::string rom = TARVEL_RUN_DIR "/rom/";
    conf.MonitorFile = rom + "MON_v5.bin";
    conf.CPMFile = rom + "CPM_v5.bin";
    config::checkConfig(conf);
    computer = ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
    // Past the start-up (screen clearing, banner) into the idle loop.
    while (computer->Cycles() < 50'000'000) computer->Do();
  }
  ~Monitor() { logger::SetSink(nullptr); }
  static bool Present() { return std::filesystem::exists(TARVEL_RUN_DIR "/rom/MON_v5.bin"); }

  config::TarvelConfig conf;
  std::unique_ptr<ruzoz240::ComputerType> computer;
};

constexpr const char* kNoRom = "no ROM images in the run folder; build the roms target first";

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class Target>
void RunBatches(benchmark::State& state, Target& target) {
  emulator::Shared shared;
  int64_t now = 0;
  emulator::Pacer pacer(shared, [&now] { return now; });
  pacer.Start();
  const double cpu0 = ThreadCpuSeconds();
  for (auto _ : state) {
    now += emulator::kWakeIntervalNs;
    pacer.RunBatch(target);
  }
  const double cpu = ThreadCpuSeconds() - cpu0;
  const double emulatedMs = static_cast<double>(state.iterations()) * emulator::kWakeIntervalNs / 1e6;
  state.counters["emulated_ms_per_s"] = benchmark::Counter(emulatedMs, benchmark::Counter::kIsRate);
  // Host processor time per emulated time: the share of a core the loop's own work takes at normal speed.
  state.counters["core_percent"] = 100 * cpu / (emulatedMs / 1000);
}

void BM_NormalSpeedBatch_TickMachinery(benchmark::State& state) {
  NullTarget target;
  RunBatches(state, target);
}
BENCHMARK(BM_NormalSpeedBatch_TickMachinery)->Unit(benchmark::kMicrosecond);

void BM_NormalSpeedBatch_Computer(benchmark::State& state) {
  if (!Monitor::Present()) {
    state.SkipWithError(kNoRom);
    return;
  }
  Monitor m;
  RunBatches(state, *m.computer);
}
BENCHMARK(BM_NormalSpeedBatch_Computer)->Unit(benchmark::kMicrosecond);

// The real loop on its own thread for one second of wall time per iteration.
void BM_RealTimeLoop_CoreShare(benchmark::State& state) {
  if (!Monitor::Present()) {
    state.SkipWithError(kNoRom);
    return;
  }
  Monitor m;
  emulator::Shared shared;
  emulator::Pacer pacer(shared, nanotime::Now);
  machine::MachineMutex lock;
  double share = 0;
  const uint64_t cycles = m.computer->Cycles();
  for (auto _ : state) {
    std::atomic<int64_t> cpuNs{0};
    {
      std::jthread loop([&](std::stop_token stop) {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        emulator::RunLoop(stop, pacer, lock, *m.computer, nanotime::Now);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        cpuNs = (b.tv_sec - a.tv_sec) * 1'000'000'000LL + (b.tv_nsec - a.tv_nsec);
      });
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    share += static_cast<double>(cpuNs.load()) / 1e9;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["core_percent"] = 100 * share / n;
  state.counters["emulated_MHz"] = static_cast<double>(m.computer->Cycles() - cycles) / 1e6 / n;
}
BENCHMARK(BM_RealTimeLoop_CoreShare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Full speed both ways over the monitor's idle loop, half a second each per iteration, in turn so that a
// change in the machine's speed during the run touches both alike. Rates in emulated MHz.
void BM_FullSpeed_PacedAndDo(benchmark::State& state) {
  if (!Monitor::Present()) {
    state.SkipWithError(kNoRom);
    return;
  }
  Monitor m;
  auto& c = *m.computer;
  constexpr auto kSpan = std::chrono::milliseconds(500);
  std::vector<double> paced, bare, ratio;
  for (auto _ : state) {
    // The paced loop, as the program runs it at full speed (the lock, the timer, the batches).
    emulator::Shared shared;
    shared.fullSpeed = true;
    emulator::Pacer pacer(shared, nanotime::Now);
    machine::MachineMutex lock;
    uint64_t from = c.Cycles();
    int64_t t0 = nanotime::Now();
    {
      std::jthread loop([&](std::stop_token stop) { emulator::RunLoop(stop, pacer, lock, c, nanotime::Now); });
      std::this_thread::sleep_for(kSpan);
    }
    paced.push_back(static_cast<double>(c.Cycles() - from) * 1e3 / static_cast<double>(nanotime::Now() - t0));

    // The bare Do loop, checking the clock as seldom as computer_bench does (never inside the loop).
    from = c.Cycles();
    t0 = nanotime::Now();
    const int64_t end = t0 + std::chrono::duration_cast<std::chrono::nanoseconds>(kSpan).count();
    uint64_t t = 0;
    while (nanotime::Now() < end) {
      for (int i = 0; i < 100'000; ++i) t += c.Do().tstates;
    }
    benchmark::DoNotOptimize(t);
    bare.push_back(static_cast<double>(c.Cycles() - from) * 1e3 / static_cast<double>(nanotime::Now() - t0));
    ratio.push_back(paced.back() / bare.back());
  }
  state.counters["paced_MHz"] = Median(paced);
  state.counters["do_MHz"] = Median(bare);
  state.counters["paced/do"] = Median(ratio);
}
BENCHMARK(BM_FullSpeed_PacedAndDo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Fairness at full speed: while the loop runs batch after batch, eight threads (the window and remote
// clients) take the machine lock over and over, each for a register read, with a short pause between.
// The wait from asking to holding, in microseconds: the loop lets waiters in after every batch.
void BM_FullSpeed_LockWait(benchmark::State& state) {
  if (!Monitor::Present()) {
    state.SkipWithError(kNoRom);
    return;
  }
  Monitor m;
  std::vector<double> waits;
  for (auto _ : state) {
    emulator::Shared shared;
    shared.fullSpeed = true;
    emulator::Pacer pacer(shared, nanotime::Now);
    machine::MachineMutex lock;
    std::atomic<bool> done{false};
    std::vector<std::vector<double>> perClient(8);
    {
      std::jthread loop(
          [&](std::stop_token stop) { emulator::RunLoop(stop, pacer, lock, *m.computer, nanotime::Now); });
      std::vector<std::jthread> clients;
      for (auto& mine : perClient) {
        clients.emplace_back([&] {
          while (!done.load()) {
            const int64_t asked = nanotime::Now();
            {
              std::lock_guard guard(lock);
              mine.push_back(static_cast<double>(nanotime::Now() - asked) / 1e3);
              benchmark::DoNotOptimize(m.computer->GetCPUState());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
        });
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
      done = true;
    }
    for (const auto& mine : perClient) waits.insert(waits.end(), mine.begin(), mine.end());
  }
  std::sort(waits.begin(), waits.end());
  auto at = [&](double q) { return waits.empty() ? 0 : waits[static_cast<size_t>(q * (waits.size() - 1))]; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = at(1.0);
  state.counters["waits"] = static_cast<double>(waits.size());
}
BENCHMARK(BM_FullSpeed_LockWait)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
