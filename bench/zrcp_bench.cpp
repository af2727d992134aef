// The remote debugger under load over loopback, while a thread plays the emulator loop (1 ms batches of
// 2,500 instructions, free running): round-trip latency of get-registers, and the rate of
// read-memory 0 65536 (131,072 characters per reply).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "debug/listener/zrcp.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/machine.h"
#include "support/emulator_driver.h"
#include "test_client.h"
#include "z80/dis/z80disasm.h"

namespace {

struct Rig {
  Rig() {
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
    machine = std::make_unique<ruzoz240::Machine>(
        ruzoz240::NewComputer(conf, *debugger, ruzoz240::ReadRomImages(conf.MonitorFile, conf.CPMFile).value()),
        *debugger);
    dis = z80::dis::NewDisassembler(machine->UnlockedComputer());
    zrcp = std::make_unique<debug::listener::Zrcp>(*machine, *dis);
    if (zrcp->Listen("127.0.0.1", 0)) std::abort();
    driver = std::make_unique<testsupport::EmulatorDriver>(
        *machine, [this](ruzoz240::ComputerType& c, uint16_t v, uint8_t k) { zrcp->BreakpointHit(c, v, k); }, 2500);
  }
  ~Rig() {
    driver.reset();  // the emulator thread calls into the server: stop it first
    zrcp.reset();
    logger::SetSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  config::TarvelConfig conf;
  std::unique_ptr<debug::Debugger> debugger;
  std::unique_ptr<ruzoz240::Machine> machine;
  std::unique_ptr<z80::dis::Disassembler> dis;
  std::unique_ptr<debug::listener::Zrcp> zrcp;
  std::unique_ptr<testsupport::EmulatorDriver> driver;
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

}  // namespace

BENCHMARK_MAIN();
