// The whole machine running our own monitor, entered from the CP/M prompt with MON: console output
// through the BDOS (a CP/M program that prints a 62-character line for ever, so the screen scrolls all
// the time), the HEX loader on the built-in serial text, and what one character costs the machine
// through the console's CONOUT (BM_Conout*: emulated T-states, from the CALL to the return). Do and
// TimerClk are interleaved as the pacing loop does (3 timer clocks per 5 T-states). "MHz" is emulated
// T-states per host microsecond; "chars/s" host-side console throughput, except in BM_Conout*, where it
// is the machine's own rate at 2.5 MHz.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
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

// Prints `text` through the BIOS's CONOUT (or BDOS function 2) from a program at 0100h run with the
// monitor's G, and adds up the T-states of the calls by what they print: the bytes from 20h up, LF,
// and the other control codes.
struct ConoutCost {
  double t[3] = {};  // T-states in all: printable, LF, others
  uint64_t n[3] = {};
  double Mean(int kind) const { return t[kind] / static_cast<double>(n[kind]); }
  double Total() const { return t[0] + t[1] + t[2]; }
};
ConoutCost Conout(const std::string& text, bool bdos) {
  RomMachine m;
  m.Run(2'000'000);
  m.Type("MON\r");
  m.Run(1'000'000);
  // 0100h LD HL,0200h; loop: LD C,(HL); INC HL; LD A,C; OR A; JR Z,done;
  // [LD E,C; LD C,2; PUSH HL; CALL 5; POP HL | CALL CONOUT]; JR loop; done: JR $
  // CONOUT is the BIOS table's entry 9 bytes after the warm boot that (0001h) names.
  const auto conout = static_cast<uint16_t>((m.computer->MemRead(1) | m.computer->MemRead(2) << 8) + 9);
  const std::vector<uint8_t> viaBdos = {0x21, 0x00, 0x02, 0x4E, 0x23, 0x79, 0xB7, 0x28, 0x0A, 0x59, 0x0E,
                                        0x02, 0xE5, 0xCD, 0x05, 0x00, 0xE1, 0x18, 0xF0, 0x18, 0xFE};
  std::vector<uint8_t> viaBios = {0x21, 0x00, 0x02, 0x4E, 0x23, 0x79, 0xB7, 0x28,
                                  0x05, 0xCD, 0x00, 0x00, 0x18, 0xF5, 0x18, 0xFE};
  viaBios[10] = static_cast<uint8_t>(conout);
  viaBios[11] = static_cast<uint8_t>(conout >> 8);
  const auto& code = bdos ? viaBdos : viaBios;
  const uint16_t call = bdos ? 0x010D : 0x0109;
  const uint16_t done = static_cast<uint16_t>(0x0100 + code.size() - 2);
  std::vector<uint8_t> program(0x100 + text.size() + 1, 0);
  std::copy(code.begin(), code.end(), program.begin());
  std::copy(text.begin(), text.end(), program.begin() + 0x100);
  m.computer->SetRamBytes(program);
  m.Type("G 100");
  m.computer->PutRune(U'\r');  // from here on every call counts
  ConoutCost cost;
  uint64_t start = 0;
  int kind = 0;
  for (uint64_t guard = 0; guard < 100'000'000; ++guard) {
    const auto cpu = m.computer->GetCPUState();
    if (cpu.PC == done) break;
    if (cpu.PC == call) {
      start = m.computer->Cycles();
      const uint8_t code = bdos ? cpu.E : cpu.C;
      kind = code >= 0x20 ? 0 : code == 0x0A ? 1 : 2;
    }
    m.Run(1);
    if (m.computer->GetCPUState().PC == call + 3 && start != 0) {
      cost.t[kind] += static_cast<double>(m.computer->Cycles() - start);
      ++cost.n[kind];
      start = 0;
    }
  }
  return cost;
}

// `rows` rows of 80 characters of text, CR LF after each, after `before`.
std::string Rows(int rows, const char* before) {
  std::string text = before;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) text += static_cast<char>(' ' + 1 + (r * 80 + c) * 7 % 94);
    text += "\r\n";
  }
  return text;
}

void BM_ConoutPrintable(benchmark::State& state) {
  const bool bdos = state.range(0) != 0;
  ConoutCost cost;
  for (auto _ : state) cost = Conout(Rows(20, ""), bdos);
  state.counters["emulated T/char"] = cost.Mean(0);
  state.counters["chars/s"] = 2'500'000.0 / cost.Mean(0);
  state.counters["T/LF"] = cost.Mean(1);
  state.counters["T/CR"] = cost.Mean(2);
  state.SetLabel(bdos ? "BDOS function 2" : "BIOS CONOUT");
}
BENCHMARK(BM_ConoutPrintable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A full redraw of 80 x 24 cells: the screen cleared, then 24 rows of 80 characters, each printed on the
// bottom row and followed by CR LF, so every row scrolls the screen; the machine's seconds at 2.5 MHz.
void BM_ConoutRedraw(benchmark::State& state) {
  ConoutCost cost;
  for (auto _ : state) cost = Conout(Rows(24, "\x1a\x1b[32;1H"), false);
  state.counters["emulated s"] = cost.Total() / 2'500'000.0;
  state.counters["T/scrolling LF"] = cost.Mean(1);
}
BENCHMARK(BM_ConoutRedraw)->Unit(benchmark::kMillisecond)->Iterations(1);

// Clearing the screen (^Z), and inserting a row at the top, in the middle and near the bottom.
void BM_ConoutScreenOps(benchmark::State& state) {
  ConoutCost clear, moves, inserts;
  for (auto _ : state) {
    clear = Conout(std::string(10, '\x1a'), false);
    moves = Conout("\x1b[1;1H\x1b[16;1H\x1b[30;1H", false);
    inserts = Conout(
        "\x1b[1;1H\x1b"
        "E\x1b[16;1H\x1b"
        "E\x1b[30;1H\x1b"
        "E",
        false);
  }
  state.counters["T/clear"] = clear.Mean(2);
  state.counters["T/insert row"] = (inserts.Total() - moves.Total()) / 3;
}
BENCHMARK(BM_ConoutScreenOps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
