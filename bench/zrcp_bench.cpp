// The remote debugger under load over loopback, while a thread plays the emulator loop (1 ms batches of
// 2,500 instructions, free running): round-trip latency of get-registers, and the rate of
// read-memory 0 65536 (131,072 characters per reply). Then the get-registers round trip while the real
// emulator loop runs the machine at full speed and at normal speed, beside a minimal echo server that
// the same client talks to; the machine's full-speed rate alone and while one client polls
// get-registers 1,000 times a second; and eight clients sending get-registers back to back at full
// speed: the round trips' percentiles.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debug/debuger.h"
#include "emulator.h"
#include "logger/logger.h"
#include "machine/machine.h"
#include "nanotime/nanotime.h"
#include "remote/zrcp.h"
#include "ruzoz240/computer.h"
#include "support/emulatorDriver.h"
#include "support/tempDir.h"
#include "testClient.h"
#include "z80/dis/z80disasm.h"

namespace {

// Who runs the machine: the test driver, or the emulator loop itself at normal or at full speed.
enum class Loop { Driver, NormalSpeed, FullSpeed };

struct Rig {
  explicit Rig(Loop loop = Loop::Driver) {
    // A monitor that loops forever: 0000 INC A / JR 0000h.
    std::vector<uint8_t> rom(0x2000, 0);
    rom[0] = 0x3C;
    rom[1] = 0x18;
    rom[2] = 0xFD;
    logger::SetSink([](std::string_view) {});
    debugger = debug::NewDebugger();
    machine = std::make_unique<machine::Machine>(ruzoz240::NewComputer(ruzoz240::RomImages{rom, rom}), *debugger,
                                                 machine::DriveFiles{dir.file("b.img"), dir.file("c.img")});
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
  }
  testsupport::TempDir dir;  // the drives' file names
  std::unique_ptr<debug::Debugger> debugger;
  std::unique_ptr<machine::Machine> machine;
  std::unique_ptr<z80::dis::Disassembler> dis;
  std::unique_ptr<remote::Zrcp> zrcp;
  std::unique_ptr<testsupport::EmulatorDriver> driver;
  emulator::Shared shared;
  std::unique_ptr<emulator::Pacer> pacer;
  std::jthread emulatorThread;
};

// get-registers back to back on one client of the server at `port`, each reply read whole.
void GetRegistersRoundTrips(benchmark::State& state, uint16_t port, size_t shortest) {
  zrcptest::Client c(port);
  c.ReadUntil("> \ncommand> ");
  for (auto _ : state) {
    std::string r = c.Command("get-registers");
    if (r.size() < shortest) state.SkipWithError("short reply");
    benchmark::DoNotOptimize(r);
  }
}

void BM_GetRegistersRoundTrip(benchmark::State& state) {
  Rig rig;
  GetRegistersRoundTrips(state, rig.zrcp->Port(), 100);
}
BENCHMARK(BM_GetRegistersRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The yardstick: a thread that answers each line it reads with the line and a prompt, over a blocking
// socket and nothing else.
class EchoServer {
 public:
  EchoServer() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::abort();
    }
    port = ntohs(a.sin_port);
    thread = std::thread([this] { serve(); });
  }
  ~EchoServer() {
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    if (conn >= 0) ::shutdown(conn, SHUT_RDWR);
    thread.join();
    if (conn >= 0) ::close(conn);
  }
  uint16_t Port() const { return port; }

 private:
  void serve() {
    conn = ::accept(listener, nullptr, nullptr);
    if (conn < 0) return;
    int one = 1;
    ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const std::string greeting = "echo\ncommand> \ncommand> ";
    (void)!::send(conn, greeting.data(), greeting.size(), MSG_NOSIGNAL);
    std::string pending;
    char b[4096];
    for (ssize_t n; (n = ::recv(conn, b, sizeof b, 0)) > 0;) {
      pending.append(b, static_cast<size_t>(n));
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        const std::string reply = pending.substr(0, lf) + "\ncommand> ";
        pending.erase(0, lf + 1);
        if (::send(conn, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) return;
      }
    }
  }
  int listener = -1;
  int conn = -1;
  uint16_t port = 0;
  std::thread thread;
};

void BM_EchoRoundTrip(benchmark::State& state) {
  EchoServer echo;
  GetRegistersRoundTrips(state, echo.Port(), 10);
}
BENCHMARK(BM_EchoRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One client, get-registers back to back, while the emulator loop runs the machine (argument 1: at full
// speed, 0: at normal speed).
void BM_GetRegistersRoundTripLoop(benchmark::State& state) {
  Rig rig(state.range(0) != 0 ? Loop::FullSpeed : Loop::NormalSpeed);
  GetRegistersRoundTrips(state, rig.zrcp->Port(), 100);
}
BENCHMARK(BM_GetRegistersRoundTripLoop)
    ->ArgName("fullSpeed")
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The machine's full-speed rate in turns of 250 ms: alone, then while one client sends get-registers
// every millisecond (1,000 a second, each after the reply to the one before), ten pairs. The counters
// are the medians: each turn's rate in emulated MHz, the pairs' ratio (polled / alone), and the polled
// turns' round trips.
void BM_FullSpeedWhilePolled(benchmark::State& state) {
  using namespace std::chrono;
  constexpr int kPairs = 10;
  constexpr auto kTurn = milliseconds(250);
  Rig rig(Loop::FullSpeed);
  auto cycles = [&] { return rig.machine->With([](ruzoz240::ComputerType& c) { return c.Cycles(); }); };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  // The machine's rate over one turn, the client polling meanwhile or not.
  std::vector<double> roundTrips;
  auto turn = [&](bool polled) {
    const uint64_t before = cycles();
    const auto start = steady_clock::now();
    const auto end = start + kTurn;
    if (polled) {
      zrcptest::Client c(rig.zrcp->Port());
      c.ReadUntil("> \ncommand> ");
      for (auto next = steady_clock::now(); next < end; next += milliseconds(1)) {
        std::this_thread::sleep_until(next);
        const auto sent = steady_clock::now();
        if (c.Command("get-registers").size() < 100) state.SkipWithError("short reply");
        roundTrips.push_back(duration<double, std::micro>(steady_clock::now() - sent).count());
      }
    }
    std::this_thread::sleep_until(end);
    const double us = duration<double, std::micro>(steady_clock::now() - start).count();
    return static_cast<double>(cycles() - before) / us;
  };
  std::vector<double> alone, polled, ratio;
  for (auto _ : state) {
    for (int i = 0; i < kPairs; ++i) {
      alone.push_back(turn(false));
      polled.push_back(turn(true));
      ratio.push_back(polled.back() / alone.back());
    }
  }
  std::sort(roundTrips.begin(), roundTrips.end());
  state.counters["alone_MHz"] = median(alone);
  state.counters["polled_MHz"] = median(polled);
  state.counters["polled/alone"] = median(ratio);
  state.counters["rtt_p50_us"] = roundTrips.empty() ? 0 : roundTrips[roundTrips.size() / 2];
  state.counters["rtt_p99_us"] = roundTrips.empty() ? 0 : roundTrips[roundTrips.size() * 99 / 100];
  state.counters["polls_per_s"] = static_cast<double>(roundTrips.size()) / (kPairs * 0.25);
}
BENCHMARK(BM_FullSpeedWhilePolled)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
