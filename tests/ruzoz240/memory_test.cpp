/*
 * Checks how Memory maps four 16 KB quarters of the address space onto RAM and ROM blocks, and how
 * loading ROM images and programs fills them. Configure picks the block behind each quarter, and
 * reads and writes then go through that choice, so one block can appear at several addresses. The
 * fixture loads both ROM images first, while the short image test starts from a bare Memory to see
 * what a refused load leaves behind.
 */
#include "ruzoz240/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "testMachine.h"

namespace ruzoz240 {
namespace {

using testing::CpmByte;
using testing::LogCapture;
using testing::MonitorByte;

class MemoryTest : public ::testing::Test {
 protected:
  MemoryTest() {
    const RomImages roms = testing::Roms();
    EXPECT_FALSE(mem.Load(roms.monitor, roms.cpm));
  }
  Memory mem;
};

TEST_F(MemoryTest, WindowTableFollowsTheConfigurationByte) {
  struct Case {
    uint8_t config;
    std::array<uint8_t, 4> ids;
  };
  // Bit 5 set puts the monitor block, 100, in all quarters. Otherwise the low four bits, n, give
  // blocks 2n and 2n+1 for the lower half and 2(n|1) and 2(n|1)+1 for the upper, so an odd n shows
  // the same pair twice: 11h gives 2, 3, 2, 3. With bit 4 clear, the CP/M block, 101, replaces the
  // last quarter: 0Eh gives 28, 29, 30, 101.
  const Case cases[] = {
      {0x20, {100, 100, 100, 100}}, {0x21, {100, 100, 100, 100}}, {0x3F, {100, 100, 100, 100}}, {0x00, {0, 1, 2, 101}},
      {0x10, {0, 1, 2, 3}},         {0x1F, {30, 31, 30, 31}},     {0x01, {2, 3, 2, 101}},       {0x11, {2, 3, 2, 3}},
      {0x0E, {28, 29, 30, 101}},    {0xC2, {4, 5, 6, 101}},
  };
  for (const auto& c : cases) {
    mem.Configure(c.config);
    EXPECT_EQ(mem.Config(), c.config);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(mem.Window(k).id, c.ids[k]) << "config " << std::hex << int(c.config) << " quarter " << k;
    }
  }
}

TEST_F(MemoryTest, RomBlocksAndFreshRamAfterLoad) {
  // The counter is an int because a uint16_t would wrap to 0 before reaching 10000h and the loop
  // would not end.
  for (int a = 0; a < 0x10000; a += 0x2000) EXPECT_EQ(mem.MemRead(static_cast<uint16_t>(a)), MonitorByte(0)) << a;
  EXPECT_EQ(mem.MemRead(0x1FFF), MonitorByte(0x1FFF));
  EXPECT_EQ(mem.M1MemRead(0x3123), MonitorByte(0x1123));
  for (size_t n = 0; n < kRamBlocks; ++n) {
    EXPECT_EQ(mem.Block(n).id, n);
    for (uint8_t b : mem.Block(n).memory) ASSERT_EQ(b, 0x3F) << "block " << n;
  }
  mem.Configure(0x00);
  EXPECT_EQ(mem.MemRead(0xC000), CpmByte(0));
  EXPECT_EQ(mem.MemRead(0xDFFF), CpmByte(0x1FFF));  // the image's tail past 8 KB is not used
  EXPECT_EQ(mem.MemRead(0xE000), MonitorByte(0));
  mem.MemWrite(0x0000, 0x55);
  EXPECT_EQ(mem.Block(0).memory[0], 0x55);
}

TEST_F(MemoryTest, MirroredBlocksShareWrites) {
  // Quarters 0 and 2 both show block 2 here, so 0000h and 8000h are the same byte.
  mem.Configure(0x01);
  mem.MemWrite(0x0000, 0x77);
  EXPECT_EQ(mem.MemRead(0x8000), 0x77);
  EXPECT_EQ(mem.Block(2).memory[0], 0x77);
  EXPECT_EQ(mem.MemRead(0xC000), CpmByte(0));
}

TEST_F(MemoryTest, RomIsWritableButEachBlockIsItsOwnCopy) {
  // The monitor ROM block fills all four quarters; its two 8 KB halves are separate bytes.
  mem.MemWrite(0x0000, 0x42);
  for (uint16_t a : {0x0000, 0x4000, 0x8000, 0xC000}) EXPECT_EQ(mem.MemRead(a), 0x42);
  for (uint16_t a : {0x2000, 0x6000, 0xA000, 0xE000}) EXPECT_EQ(mem.MemRead(a), MonitorByte(0));
  mem.Configure(0x00);
  EXPECT_EQ(mem.MemRead(0xE000), MonitorByte(0));  // the copy inside the CP/M ROM block is untouched
}

TEST_F(MemoryTest, SetRamBytesWritesFrom0100hAndWraps) {
  mem.Configure(0x10);
  struct Case {
    size_t size;
    const char* log;
  };
  // A partly filled 256-byte block counts as a whole one, hence 2 for 257 bytes. The last size is
  // one byte more than fits above 0100h: 0100h + FF01h = 10001h.
  const Case cases[] = {
      {0, "Loaded bytes: 0; blocks: 0"},
      {256, "Loaded bytes: 256; blocks: 1"},
      {257, "Loaded bytes: 257; blocks: 2"},
      {0xFF01, "Loaded bytes: 65281; blocks: 256"},
  };
  for (const auto& c : cases) {
    // Both probed bytes go back to 3Fh, since an earlier case may have overwritten them.
    mem.MemWrite(0x0100, 0x3F);
    mem.MemWrite(0x0000, 0x3F);
    std::vector<uint8_t> bytes(c.size);
    for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    LogCapture log;
    mem.SetRamBytes(bytes);
    EXPECT_TRUE(log.Contains("[D]")) << c.size;
    EXPECT_TRUE(log.Contains(c.log)) << c.size;
    EXPECT_EQ(mem.MemRead(0x0100), c.size ? 1 : 0x3F);
    // The byte meant for 10000h lands at 0000h.
    EXPECT_EQ(mem.MemRead(0x0000), c.size == 0xFF01 ? static_cast<uint8_t>(0xFF01) : 0x3F);
  }
}

TEST(MemoryLoad, ShortImagesChangeNothing) {
  const RomImages roms = testing::Roms();
  Memory mem;
  mem.Configure(0x10);
  mem.MemWrite(0x0000, 0x12);
  // One byte short of 8 KB, while the monitor image is long enough; the refusal must still leave
  // the mapping and the RAM byte set above as they were.
  const std::vector<uint8_t> shortImage(8191, 1);
  EXPECT_EQ(mem.Load(roms.monitor, shortImage).message(), "CP/M ROM image holds 8191 bytes, at least 8192 are needed");
  EXPECT_EQ(mem.Config(), 0x10);
  EXPECT_EQ(mem.MemRead(0x0000), 0x12);
}

}  // namespace
}  // namespace ruzoz240
