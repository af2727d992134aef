// Arbitrary command lines through the remote debugger's dispatcher, with a whole machine behind it.
// Each input is split at line feeds; every line goes to HandleCommand on a fresh machine per input.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "debug/listener/zrcp.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/machine.h"
#include "z80/dis/z80disasm.h"

namespace {

struct Setup {
  std::filesystem::path dir;
  config::TarvelConfig conf;
  ruzoz240::RomImages roms;
  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zrcp-fuzz-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    std::vector<char> rom(0x2000, 0x00);
    conf.MonitorFile = (dir / "mon.bin").string();
    conf.CPMFile = (dir / "cpm.bin").string();
    std::ofstream(conf.MonitorFile, std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    std::ofstream(conf.CPMFile, std::ios::binary).write(rom.data(), static_cast<std::streamsize>(rom.size()));
    conf.FDC.FloppyB = (dir / "b.img").string();
    conf.FDC.FloppyC = (dir / "c.img").string();
    logger::SetSink([](std::string_view) {});
    roms = ruzoz240::ReadRomImages(conf.MonitorFile, conf.CPMFile).value();
  }
};

// Snapshots write files: keep them to one name inside the scratch folder.
std::string tame(std::string line, const Setup& s) {
  for (std::string_view cmd : {"snapshot-save", "snapshot-load"}) {
    size_t at = line.find(cmd);
    if (at != std::string::npos) return std::string(cmd) + " " + (s.dir / "snap.json").string();
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  auto debugger = debug::NewDebugger();
  auto computer = ruzoz240::NewComputer(setup.conf, *debugger, setup.roms);
  ruzoz240::Machine machine(std::move(computer), *debugger);
  auto dis = z80::dis::NewDisassembler(machine.UnlockedComputer());
  debug::listener::Options options;
  options.stepOverChunk = 1000;
  debug::listener::Zrcp zrcp(machine, *dis, options);
  auto session = zrcp.NewSession();

  std::string_view input(reinterpret_cast<const char*>(data), size);
  int polls = 0;
  auto interrupted = [&polls] { return ++polls > 3; };  // a step over never runs unbounded here
  while (!input.empty()) {
    size_t lf = input.find('\n');
    std::string line(input.substr(0, lf));
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    polls = 0;
    auto reply = session->HandleCommand(tame(std::move(line), setup), interrupted);
    // Breakpoint notices are made the same way the emulator makes them.
    machine.With([&](ruzoz240::ComputerType& c) { zrcp.BreakpointHit(c, 1, static_cast<uint8_t>(size & 3)); });
    if (!reply.keep) break;
  }
  session->End();
  return 0;
}
