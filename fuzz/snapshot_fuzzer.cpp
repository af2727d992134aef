// Snapshot loading on arbitrary bytes: never crashes, and a load that fails leaves the registers alone.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "debug/debuger.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"

namespace {

ruzoz240::ComputerType& Machine() {
  // Constructed before the computer and so destroyed after it, which keeps it alive for as long as
  // the computer.
  static debug::Debugger debugger;
  static std::unique_ptr<ruzoz240::ComputerType> computer = [] {
    logger::SetSink([](std::string_view) {});
    std::string pattern = (std::filesystem::temp_directory_path() / "snapshot-fuzz-XXXXXX").string();
    // mkdtemp writes the final folder name into pattern, which is why it gets the writable data().
    const std::filesystem::path dir = ::mkdtemp(pattern.data());
    config::TarvelConfig conf;
    conf.MonitorFile = (dir / "mon.bin").string();
    conf.CPMFile = (dir / "cpm.bin").string();
    const std::vector<char> blank(0x2000, 0);
    std::ofstream(conf.MonitorFile, std::ios::binary).write(blank.data(), blank.size());
    std::ofstream(conf.CPMFile, std::ios::binary).write(blank.data(), blank.size());
    // The ROM files are read while the arguments are evaluated, before the folder is removed.
    auto c = ruzoz240::NewComputer(conf, debugger, ruzoz240::ReadRomImages(conf.MonitorFile, conf.CPMFile).value());
    std::filesystem::remove_all(dir);
    return c;
  }();
  return *computer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& c = Machine();
  // Inputs share one machine without a reset between them, so the registers to compare with are
  // whatever the last accepted snapshot left.
  const z80::CPU before = c.GetCPUState();
  auto err = c.LoadSnapshotText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (err && !(c.GetCPUState() == before)) std::abort();
  return 0;
}
