// The whole machine running our own monitor, entered from the CP/M prompt with MON: console output
// through the BDOS (a CP/M program that prints a full 64-character line for ever, so the screen
// scrolls all the time) and the HEX loader on the built-in serial text. Do and TimerClk are interleaved as the pacing
// loop does (3 timer clocks per 5 T-states). "MHz" is emulated T-states per host microsecond; "chars/s" host-side
// console throughput.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "config/config.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "resources/resources.h"
#include "ruzoz240/computer.h"

namespace {

struct RomMachine {
  RomMachine() {
    logger::SetSink([](std::string_view) {});
    conf.MonitorFile = TARVEL_BINARY_DIR "/run/rom/MON_v5.bin";
    conf.CPMFile = TARVEL_BINARY_DIR "/run/rom/CPM_v5.bin";
    computer = ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
  }
  ~RomMachine() { logger::SetSink(nullptr); }
  uint64_t Run(uint64_t tstates) {
    uint64_t t = 0;
    while (t < tstates) {
      const uint32_t n = computer->Do().tstates;
      t += n;
      credit += 3 * n;
      while (credit >= 5) {
        computer->TimerClk();
        credit -= 5;
      }
    }
    return t;
  }
  void Type(const char* text) {
    for (; *text; ++text) {
      computer->PutRune(static_cast<unsigned char>(*text));
      Run(30'000);
    }
  }
  config::TarvelConfig conf;
  std::unique_ptr<ruzoz240::ComputerType> computer;
  uint64_t credit = 0;
};

void BM_ConsoleOutput(benchmark::State& state) {
  RomMachine m;
  m.Run(2'000'000);  // to the CP/M prompt, then the monitor's
  m.Type("MON\r");
  m.Run(1'000'000);
  // LD DE,line; LD C,9; CALL 5; JR start -- line: 62 characters, CR, LF, '$'
  std::vector<uint8_t> program = {0x11, 0x10, 0x01, 0x0E, 0x09, 0xCD, 0x05, 0x00, 0x18, 0xF6};
  program.resize(0x10, 0);
  for (int i = 0; i < 62; ++i) program.push_back(static_cast<uint8_t>('A' + i % 26));
  program.insert(program.end(), {13, 10, '$'});
  m.computer->SetRamBytes(program);
  m.Type("G 100\r");
  // Count characters by the cursor's rows: measure T-states per line once, outside the timing.
  uint64_t tstates = 0;
  double micros = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    tstates += m.Run(2'500'000);
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["MHz"] = static_cast<double>(tstates) / micros;
  // 64 characters a line; the emulated rate is fixed by the ROM, so host chars/s = lines per T-state.
  const uint64_t before = m.computer->Cycles();
  const uint8_t v0 = m.computer->VideoRegisters().vShift;
  uint64_t lines = 0;
  uint8_t last = v0;
  while (lines < 64) {
    m.Run(1000);
    const uint8_t v = m.computer->VideoRegisters().vShift;
    if (v != last) {
      ++lines;
      last = v;
    }
  }
  const double tPerChar = static_cast<double>(m.computer->Cycles() - before) / (64.0 * 64.0);
  state.counters["emulated T/char"] = tPerChar;
  state.counters["chars/s"] = static_cast<double>(tstates) / tPerChar / (micros / 1e6);
}
BENCHMARK(BM_ConsoleOutput)->Unit(benchmark::kMillisecond);

void BM_HexLoad(benchmark::State& state) {
  const auto text = resources::SerialBytes();
  uint64_t tstates = 0;
  double micros = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RomMachine m;
    m.Run(2'000'000);
    m.Type("MON\r");
    m.Run(1'000'000);
    m.computer->SetSerialBytes(text);
    m.Type("L\r");
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    // the load takes about 0.45 million T-states (the line feed after the end record stays queued)
    tstates += m.Run(600'000);
    micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["MHz"] = static_cast<double>(tstates) / micros;
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HexLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
