// ROM image files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/files.h"
#include "testMachine.h"

namespace machine {
namespace {

using testsupport::TempDir;

// Each fault is tried with the other image valid, so the error has to come from the file under
// test. 8191 bytes is one short of the minimum, which pins the boundary.
TEST(RomImages, UnreadableOrShortImagesAreErrors) {
  TempDir dir;
  auto conf = ruzoz240::testing::WriteRoms(dir);
  const std::string missing = (dir.path() / "none.bin").string();
  const std::string shortRom = (dir.path() / "short.bin").string();
  ruzoz240::testing::WriteFile(shortRom, std::vector<uint8_t>(8191, 1));

  struct Case {
    std::string monitor, cpm, expect;
  };
  // The expected text is compared in full, so it also fixes which path the message names. The last
  // row passes a directory, which is refused as not being a regular file instead of failing later
  // in the read.
  const Case cases[] = {
      {missing, missing, "open " + missing + ": No such file or directory"},  // monitor reported first
      {conf.MonitorFile, missing, "open " + missing + ": No such file or directory"},
      {shortRom, conf.CPMFile, "ROM image " + shortRom + " holds 8191 bytes, at least 8192 are needed"},
      {conf.MonitorFile, shortRom, "ROM image " + shortRom + " holds 8191 bytes, at least 8192 are needed"},
      {dir.path().string(), conf.CPMFile, dir.path().string() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    auto roms = ReadRomImages(c.monitor, c.cpm);
    ASSERT_FALSE(roms) << c.expect;
    EXPECT_EQ(roms.error().message(), c.expect);
  }
  // Only the first 8 KB of an image is read and used.
  auto roms = ReadRomImages(conf.MonitorFile, conf.CPMFile);
  ASSERT_TRUE(roms);
  // The size is exact: whatever length the file has, the loaded image is cut to kRomImageSize.
  EXPECT_EQ(roms->cpm.size(), ruzoz240::kRomImageSize);
}

}  // namespace
}  // namespace machine
