// Instructions per second of Do in the Off state against the Run state with no breakpoint, one PC
// breakpoint and four condition breakpoints, none of which ever holds for the loop below. Also the cost of
// compiling a condition and of evaluating one against a context.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "condexpr/language.h"
#include "config/config.h"
#include "debug/debuger.h"
#include "debug/stepmode.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "ruzoz240/computer.h"

namespace {

// A loop of ordinary instructions: register moves, ALU, a store, a push and pop, a relative jump.
// B stays 0, CF clear, HL below 4000h and SP above FFF0h, A never FFh: no condition below holds.
const std::vector<uint8_t> kLoop = {
    0x2C,              // 0100 INC L
    0x3E, 0x0F,        //      LD A,0Fh
    0xA5,              //      AND L
    0x32, 0x00, 0x20,  //      LD (2000h),A
    0xE5,              //      PUSH HL
    0xE1,              //      POP HL
    0x18, 0xF5,        //      JR 0100h
};

struct Bench {
  std::filesystem::path dir;
  debug::Debugger dbg;
  std::unique_ptr<ruzoz240::ComputerType> computer;

  Bench() {
    logger::SetSink([](std::string_view) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "debugbench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    config::TarvelConfig conf;
    conf.MonitorFile = (dir / "mon.bin").string();
    conf.CPMFile = (dir / "cpm.bin").string();
    for (const auto& f : {conf.MonitorFile, conf.CPMFile})
      std::ofstream(f, std::ios::binary) << std::string(0x2000, '\0');
    conf.FDC.FloppyB = (dir / "b.img").string();
    conf.FDC.FloppyC = (dir / "c.img").string();
    computer = ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
    dbg.Attach(*computer);
    computer->SetRamBytes(kLoop);
    z80::CPU s;
    s.PC = 0x100;
    s.SP = 0xFFF8;
    computer->SetCPUState(s);
  }
  ~Bench() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    logger::SetSink(nullptr);
  }
  void set(uint16_t n, const char* text) {
    if (dbg.SetBreakpoint(n, text)) std::abort();
    dbg.SetBreakpointEnabled(n, true);
  }
};

void run(benchmark::State& state, Bench& b) {
  constexpr int kBatch = 1000;
  uint32_t stops = 0;
  uint16_t firstStop = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      const ruzoz240::DoResult r = b.computer->Do();
      if (r.value != 0 || r.kind != 0) {
        if (stops++ == 0) firstStop = r.value;
      }
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  if (stops != 0) {
    const auto* bp = b.dbg.Breakpoint(firstStop);
    state.SkipWithError(("a breakpoint stopped the machine: " + (bp ? bp->Expression() : std::string("?"))).c_str());
  }
}

void BM_DoOff(benchmark::State& state) {
  Bench b;
  run(state, b);
}

void BM_DoRunNoBreakpoint(benchmark::State& state) {
  Bench b;
  b.dbg.SetBreakpointsEnabled(true);
  b.dbg.SetStepMode(true);
  b.dbg.SetRunMode(true);
  run(state, b);
}

void BM_DoRunOnePCBreakpoint(benchmark::State& state) {
  Bench b;
  b.set(1, "PC=0FFFh");
  b.dbg.SetBreakpointsEnabled(true);
  b.dbg.SetStepMode(true);
  b.dbg.SetRunMode(true);
  run(state, b);
}

void BM_DoRunFourConditions(benchmark::State& state) {
  Bench b;
  b.set(1, "A=0FFH AND NOT ZF");
  b.set(2, "HL>=4000H");
  b.set(3, "B<>0 OR CF");
  b.set(4, "SP<=0FFF0H");
  b.dbg.SetBreakpointsEnabled(true);
  b.dbg.SetStepMode(true);
  b.dbg.SetRunMode(true);
  run(state, b);
}

// The n-th of a set of conditions none of which holds for the loop: four kinds (a register against a
// constant, a pair, a flag with a register, the stack pointer), each with its own constant.
std::string NeverHolds(int n) {
  const int k = n / 4;
  switch (n % 4) {
    case 0: return fmt::format("A={:03X}H AND NOT ZF", 0x80 + k);
    case 1: return fmt::format("HL>={:04X}H", 0x4000 + 16 * k);
    case 2: return fmt::format("B={} OR CF", 1 + k);
    default: return fmt::format("SP<={:04X}H", 0xFFF0 - k);
  }
}

// The Run state with 1, 4, 16 or 64 conditions that never hold, against the Off state on the same loop:
// two machines stepped in alternating batches within one run, so that both see the same host. "ratio" is
// the Run state's speed over the Off state's.
void BM_RunConditionsOverOff(benchmark::State& state) {
  constexpr int kBatch = 20000;
  const int count = static_cast<int>(state.range(0));
  Bench off, on;
  for (int n = 0; n < count; ++n) on.set(static_cast<uint16_t>(n + 1), NeverHolds(n).c_str());
  on.dbg.SetBreakpointsEnabled(true);
  on.dbg.SetStepMode(true);
  on.dbg.SetRunMode(true);
  double offNs = 0, onNs = 0;
  uint32_t stops = 0;
  auto batch = [&](Bench& b) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) {
      const ruzoz240::DoResult r = b.computer->Do();
      stops += r.value != 0 || r.kind != 0;
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  };
  for (auto _ : state) {
    offNs += batch(off);
    onNs += batch(on);
  }
  if (stops != 0) state.SkipWithError("a breakpoint stopped the machine");
  state.counters["ratio"] = offNs / onNs;
  state.counters["Run instr/s"] = static_cast<double>(state.iterations()) * kBatch / onNs * 1e9;
}

void BM_EvalCondition(benchmark::State& state) {
  auto e = condexpr::Full().NewEvaluable("A==0x0FF && ! ZF || HL>=0x4000 || B!=0 || CF || SP<=0x0FFF0");
  condexpr::Context ctx;
  ctx.sp = 0xFFF8;
  for (auto _ : state) {
    ctx.a = static_cast<uint8_t>(ctx.a + 1);
    benchmark::DoNotOptimize((*e)->EvalBool(&ctx));
  }
}

// The parts of the per-instruction cost: the processor's state record and the context made from it.
void BM_GetState(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(b.computer->GetCPUState());
}

void BM_GetContext(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(debug::getContext(*b.computer));
}

void BM_CompileCondition(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(condexpr::Full().NewEvaluable("A==0x0FF && ! ZF || HL>=0x4000"));
}

}  // namespace

BENCHMARK(BM_DoOff);
BENCHMARK(BM_DoRunNoBreakpoint);
BENCHMARK(BM_DoRunOnePCBreakpoint);
BENCHMARK(BM_DoRunFourConditions);
BENCHMARK(BM_RunConditionsOverOff)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->MinTime(0.5);
BENCHMARK(BM_EvalCondition);
BENCHMARK(BM_GetState);
BENCHMARK(BM_GetContext);
BENCHMARK(BM_CompileCondition);
BENCHMARK_MAIN();
