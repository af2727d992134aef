#pragma once
// A computer built over two small ROM images (also written into a temporary directory, for the tests
// of the files), and a log capture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/config.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "support/logCapture.h"
#include "support/tempDir.h"

namespace ruzoz240::testing {

inline uint8_t MonitorByte(size_t i) {
  return static_cast<uint8_t>(i ^ 0xA5);
}
inline uint8_t CpmByte(size_t i) {
  return static_cast<uint8_t>(i * 3 + 0x11);
}

using testsupport::TempDir;
using testsupport::WriteFile;

// Writes the monitor image (8 KB) and a CP/M image with a tail past 8 KB that must not be used.
// The images as WriteRoms writes them and the machine reads them: the first 8 KB of each.
inline RomImages Roms() {
  RomImages roms{std::vector<uint8_t>(0x2000), std::vector<uint8_t>(0x2000)};
  for (size_t i = 0; i < 0x2000; ++i) {
    roms.monitor[i] = MonitorByte(i);
    roms.cpm[i] = CpmByte(i);
  }
  return roms;
}

// Writes the monitor image (8 KB) and a CP/M image with a tail past 8 KB that must not be used.
inline config::TarvelConfig WriteRoms(const TempDir& dir) {
  RomImages roms = Roms();
  roms.cpm.resize(0x2000 + 100, 0xEE);
  config::TarvelConfig conf;
  conf.MonitorFile = (dir.path() / "mon.bin").string();
  conf.CPMFile = (dir.path() / "cpm.bin").string();
  WriteFile(conf.MonitorFile, roms.monitor);
  WriteFile(conf.CPMFile, roms.cpm);
  conf.FDC.FloppyB = (dir.path() / "b.img").string();
  conf.FDC.FloppyC = (dir.path() / "c.img").string();
  return conf;
}

// Collects log lines while alive.
using testsupport::LogCapture;

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() : conf(WriteRoms(dir)), computer(NewComputer(Roms())) {}

  // Output enable, then the memory configuration byte.
  void Map(uint8_t config) {
    computer->IOWrite(0xC3, 0x80);
    computer->IOWrite(0xC1, config);
  }

  TempDir dir;
  config::TarvelConfig conf;
  std::unique_ptr<ComputerType> computer;
};

}  // namespace ruzoz240::testing
