// The remote debugger under load over loopback, while a thread plays the emulator loop (1 ms batches of
// 2,500 instructions, free running): round-trip latency of get-registers, and the rate of
// read-memory 0 65536 (131,072 characters per reply). Then eight clients sending get-registers back to
// back while the real emulator loop runs the machine at full speed: the round trips' percentiles.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "emulator.h"
#include "logger/logger.h"
#include "machine/machine.h"
#include "nanotime/nanotime.h"
#include "remote/zrcp.h"
#include "ruzoz240/computer.h"
#include "support/emulatorDriver.h"
#include "testClient.h"
#include "z80/dis/z80disasm.h"

namespace {

// Who runs the machine: the test driver, or the emulator loop itself at normal or at full speed.
enum class Loop { Driver, NormalSpeed, FullSpeed };

struct Rig {
  explicit Rig(Loop loop = Loop::Driver) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrcp-bench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    conf.MonitorFile = (dir / "mon.bin").string();
    conf.CPMFile = (dir / "cpm.bin").string();
    // A monitor that loops forever: 0000 INC A / JR 0000h.
    std::vector<char> rom(0x2000, 0);
    rom[0] = 0x3C;
    rom[1] = 0x18;
    rom[2] = static_cast<char>(0xFD);
    std::ofstream(conf.MonitorFile, std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    std::ofstream(conf.CPMFile, std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    conf.FDC.FloppyB = (dir / "b.img").string();
    conf.FDC.FloppyC = (dir / "c.img").string();
    logger::SetSink([](std::string_view) {});
    debugger = debug::NewDebugger();
    machine = std::make_unique<machine::Machine>(
        ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value()), *debugger,
        machine::DriveFiles{conf.FDC.FloppyB, conf.FDC.FloppyC});
    dis = z80::dis::NewDisassembler(machine->UnlockedComputer());
    zrcp = std::make_unique<remote::Zrcp>(*machine, *dis);
    if (zrcp->Listen("127.0.0.1", 0)) std::abort();
    if (loop == Loop::Driver) {
      driver = std::make_unique<testsupport::EmulatorDriver>(
          *machine, [this](ruzoz240::ComputerType& c, uint16_t v, uint8_t k) { zrcp->BreakpointHit(c, v, k); }, 2500);
    } else {
      shared.fullSpeed = loop == Loop::FullSpeed;
      pacer = std::make_unique<emulator::Pacer>(shared, nanotime::Now);
      emulatorThread = std::jthread([this](std::stop_token stop) {
        emulator::RunLoop(stop, *pacer, machine->Mutex(), machine->UnlockedComputer(), nanotime::Now);
      });
    }
  }
  ~Rig() {
    // The emulator thread calls into the server: stop it first.
    driver.reset();
    if (emulatorThread.joinable()) {
      emulatorThread.request_stop();
      emulatorThread.join();
    }
    zrcp.reset();
    logger::SetSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  config::TarvelConfig conf;
  std::unique_ptr<debug::Debugger> debugger;
  std::unique_ptr<machine::Machine> machine;
  std::unique_ptr<z80::dis::Disassembler> dis;
  std::unique_ptr<remote::Zrcp> zrcp;
  std::unique_ptr<testsupport::EmulatorDriver> driver;
  emulator::Shared shared;
  std::unique_ptr<emulator::Pacer> pacer;
  std::jthread emulatorThread;
};

void BM_GetRegistersRoundTrip(benchmark::State& state) {
  Rig rig;
  zrcptest::Client c(rig.zrcp->Port());
  c.ReadUntil("> \ncommand> ");
  for (auto _ : state) {
    std::string r = c.Command("get-registers");
    if (r.size() < 100) state.SkipWithError("short reply");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_GetRegistersRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ReadMemory64K(benchmark::State& state) {
  Rig rig;
  zrcptest::Client c(rig.zrcp->Port());
  c.ReadUntil("> \ncommand> ");
  for (auto _ : state) {
    std::string r = c.Command("read-memory 0 65536");
    if (r.size() != 131072 + 10) state.SkipWithError("wrong reply size");
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_ReadMemory64K)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Eight clients, each sending get-registers as soon as the previous reply is in, while the emulator loop
// runs the machine at full speed (argument 1: the loop holds the lock batch after batch) or at normal
// speed (0: for comparison). Each iteration is 500 round trips per client; the counters are over all
// iterations.
void BM_GetRegisters8Clients(benchmark::State& state) {
  constexpr int kClients = 8;
  constexpr int kRounds = 500;
  Rig rig(state.range(0) != 0 ? Loop::FullSpeed : Loop::NormalSpeed);
  std::vector<std::unique_ptr<zrcptest::Client>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<zrcptest::Client>(rig.zrcp->Port()));
    clients.back()->ReadUntil("> \ncommand> ");
  }
  auto cycles = [&] { return rig.machine->With([](ruzoz240::ComputerType& c) { return c.Cycles(); }); };
  std::vector<double> micros;
  std::atomic<bool> ok{true};
  const uint64_t cyclesBefore = cycles();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<std::vector<double>> each(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
      threads.emplace_back([&, i] {
        each[i].reserve(kRounds);
        for (int r = 0; r < kRounds; ++r) {
          const auto begin = std::chrono::steady_clock::now();
          const std::string reply = clients[i]->Command("get-registers");
          each[i].push_back(
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
          if (reply.size() < 100) ok = false;
        }
      });
    }
    for (auto& t : threads) t.join();
    for (const auto& e : each) micros.insert(micros.end(), e.begin(), e.end());
  }
  const double hostMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  if (!ok) state.SkipWithError("short reply");
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  // What the machine ran meanwhile, in T-states per host microsecond.
  state.counters["emulated_MHz"] = static_cast<double>(cycles() - cyclesBefore) / hostMicros;
}
BENCHMARK(BM_GetRegisters8Clients)
    ->ArgName("fullSpeed")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
