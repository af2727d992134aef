/*
 * Drives a floppy disk controller through its register calls and checks the bytes, status, request
 * flag and log messages that result. A typical test picks drive and side through the latch, sets
 * track and sector, and then issues a command, whose high nibble selects the operation. Data then
 * moves one byte per call, with Data() for reads and SetData() for writes, while Drq() is 1. Disk
 * contents go in through SetSectors() and are compared through Sectors(), so transfers can be
 * checked against absolute sector numbers. Tables of cases cover addressing, head positioning,
 * unknown commands and the latch.
 */
#include "ruzoz240/fdc/fdc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/logCapture.h"

namespace ruzoz240::fdc {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A disk whose sector n is filled with a pattern that names n, so reads show which sector they hit.
Disk NumberedDisk(uint8_t salt = 0) {
  Disk d;
  for (size_t n = 0; n < d.size(); ++n) {
    d[n].resize(kSectorSize);
    for (size_t i = 0; i < kSectorSize; ++i) d[n][i] = static_cast<uint8_t>(n * 3 + i + salt);
    // The pattern alone repeats every 256 sectors, since 256 * 3 is a multiple of 256. The sector
    // number in the first two bytes, high byte first, tells such sectors apart: sector 740 starts
    // with 02h E4h.
    d[n][0] = static_cast<uint8_t>(n >> 8);
    d[n][1] = static_cast<uint8_t>(n);
  }
  return d;
}

// Joins the listed sectors in the given order, which is the byte stream expected from a read that
// spans several sectors.
std::vector<uint8_t> Concat(const Disk& d, std::initializer_list<size_t> ns) {
  std::vector<uint8_t> out;
  for (size_t n : ns) out.insert(out.end(), d[n].begin(), d[n].end());
  return out;
}

class FdcTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so registers, disks and transfer state do not
  // carry over from one test to the next.
  FdcTest() : fdc(NewFDC()) {}

  // Latch bit 2 selects drive 0; bit 5 the side.
  void Select(int drive, int side) {
    fdc->SetFloppy(static_cast<uint8_t>((drive == 0 ? 0x04 : 0) | (side ? 0x20 : 0)));
  }
  // Selects drive 0 as a side effect; a test for drive 1 has to call Select() and set the
  // registers itself.
  void Address(int side, uint8_t track, uint8_t sector) {
    Select(0, side);
    fdc->SetTrackNo(track);
    fdc->SetSectorNo(sector);
  }
  // Reads while the controller requests data.
  std::vector<uint8_t> ReadTransfer() {
    // The size limit ends the loop if the request flag fails to drop, so such an error shows up as
    // a wrong result rather than a hang.
    std::vector<uint8_t> out;
    while (fdc->Drq() && out.size() < 20000) out.push_back(fdc->Data());
    return out;
  }

  std::unique_ptr<FloppyDriveController> fdc;
};

TEST_F(FdcTest, ReadSectorOfBlankDiskThenFFh) {
  Address(0, 0, 1);
  fdc->SetCmd(0x80);
  EXPECT_EQ(fdc->Status(), 0);
  for (int i = 0; i < 511; ++i) {
    ASSERT_EQ(fdc->Drq(), 1) << i;
    ASSERT_EQ(fdc->Data(), 0xE5) << i;
  }
  // The flag is still up before the last byte and drops with the read that takes it, so a program
  // polling Drq() gets exactly 512 bytes.
  EXPECT_EQ(fdc->Drq(), 1);
  EXPECT_EQ(fdc->Data(), 0xE5);
  EXPECT_EQ(fdc->Drq(), 0) << "the 512th read ends the transfer";
  EXPECT_EQ(fdc->Data(), 0xFF);
  EXPECT_EQ(fdc->Data(), 0xFF);
  // FFh is the idle value: the finished transfer has replaced the command nibble 8.
  EXPECT_EQ(fdc->LastCmd(), 0xFF);
}

// A register address and its absolute sector, side * 720 + track * 9 + sector - 1. Side 1, track
// 2, sector 3 gives 720 + 18 + 2 = 740.
struct AddrCase {
  int side;
  uint8_t track, sector;
  int absolute;  // -1: off the disk
};

class SectorAddress : public FdcTest, public ::testing::WithParamInterface<AddrCase> {};

TEST_P(SectorAddress, ReadSectorHitsTheAbsoluteSector) {
  const AddrCase& c = GetParam();
  const Disk disk = NumberedDisk();
  fdc->SetSectors(0, disk);
  Address(c.side, c.track, c.sector);
  fdc->SetCmd(0x88);
  if (c.absolute < 0) {
    EXPECT_EQ(fdc->Status(), kStatusNotFound);
    EXPECT_EQ(fdc->Drq(), 0);
    // The computed number stays readable although the command failed. Side 1, track 80, sector 1
    // gives 720 + 720 + 0 = 1440, one past the last sector.
    EXPECT_GE(fdc->GetSectorNo(), kSectorsPerDisk);
    return;
  }
  EXPECT_EQ(fdc->GetSectorNo(), c.absolute);
  EXPECT_EQ(ReadTransfer(), disk[c.absolute]);
}

// The registers accept track 80 and sector 0, so a few odd addresses still land on the disk. The
// range check applies to the absolute number and not to each register.
INSTANTIATE_TEST_SUITE_P(Cases, SectorAddress,
                         ::testing::Values(AddrCase{0, 0, 1, 0}, AddrCase{0, 0, 0, -1},  // FFFFh
                                           AddrCase{0, 5, 0, 44},                        // track 4 sector 9
                                           AddrCase{0, 80, 1, 720},                      // first of side 1
                                           AddrCase{1, 80, 1, -1}, AddrCase{1, 2, 3, 740}, AddrCase{1, 79, 9, 1439},
                                           AddrCase{1, 0, 0, 719}));

TEST_F(FdcTest, RegisterValuesOutOfRangeAreRejected) {
  fdc->SetCmd(0x00);  // Restore: status 24h
  fdc->SetTrackNo(80);
  fdc->SetSectorNo(9);
  // The capture starts after the setup, so the list below holds just the three rejections. Track
  // 80 and sector 9 are the highest values accepted.
  testsupport::LogCapture log;
  fdc->SetTrackNo(81);
  EXPECT_EQ(fdc->Track(), 80);
  // The rejected track adds bit 10h to the 24h left by Restore, and the track register keeps its
  // old value.
  EXPECT_EQ(fdc->Status(), 0x34) << "other status bits are kept";
  fdc->SetSectorNo(10);
  EXPECT_EQ(fdc->Sector(), 9);
  fdc->SetTrackNo(255);
  EXPECT_THAT(log.Messages(),
              ElementsAre("E: Track 81 not found!", "E: Record not found 10!", "E: Track 255 not found!"));
}

// The first three fields are set up in order, start track, data register and command; the last two
// are the expected track and status.
struct PosCase {
  uint8_t startTrack;
  uint8_t data;
  uint8_t command;
  uint8_t track;
  uint8_t status;
};

class Positioning : public FdcTest, public ::testing::WithParamInterface<PosCase> {};

TEST_P(Positioning, MovesTheTrackRegister) {
  const PosCase& c = GetParam();
  fdc->SetTrackNo(c.startTrack);
  // The data register has to be loaded before the command, because Seek takes its target track
  // from there when it is issued.
  fdc->SetData(c.data);
  fdc->SetCmd(c.command);
  EXPECT_EQ(fdc->Track(), c.track);
  EXPECT_EQ(fdc->Status(), c.status);
  // Positioning completes at once but leaves its nibble in LastCmd(), unlike a finished transfer,
  // which sets FFh.
  EXPECT_EQ(fdc->LastCmd(), c.command >> 4);
}

// Status bit 04h appears with Restore but not when Step out arrives at track 0. The varied low
// nibbles, such as 0Fh and 1Ch, have no effect on the results.
INSTANTIATE_TEST_SUITE_P(Commands, Positioning,
                         ::testing::Values(PosCase{40, 0, 0x0F, 0, 0x24},   // Restore
                                           PosCase{40, 7, 0x1C, 7, 0x20},   // Seek to the data register
                                           PosCase{40, 7, 0x20, 7, 0x20},   // Step: the same as Seek
                                           PosCase{79, 0, 0x50, 80, 0x20},  // Step in
                                           PosCase{80, 0, 0x58, 80, 0x20},  // ... stops at 80
                                           PosCase{1, 0, 0x70, 0, 0x20},    // Step out
                                           PosCase{0, 0, 0x78, 0, 0x20}));  // ... stops at 0

TEST_F(FdcTest, WriteSectorStoresAfter512Bytes) {
  fdc->SetSectors(0, NumberedDisk());
  Address(1, 2, 3);
  fdc->SetCmd(0xA0);
  EXPECT_EQ(fdc->Status(), 0);
  std::vector<uint8_t> bytes(kSectorSize);
  // The varying pattern would reveal lost or reordered bytes, which a constant fill would hide.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i ^ 0x5A);
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(fdc->Drq(), 1) << i;
    fdc->SetData(bytes[i]);
  }
  EXPECT_EQ(fdc->Drq(), 0);
  EXPECT_EQ(fdc->Sectors(0)[740], bytes);
  // The neighbouring sector shows that the write did not land one sector too low.
  EXPECT_EQ(fdc->Sectors(0)[739], NumberedDisk()[739]);
  // A 513th byte only sets the data register, which a Seek then shows.
  fdc->SetData(0x21);
  EXPECT_EQ(fdc->Sectors(0)[740], bytes);
  fdc->SetCmd(0x10);
  EXPECT_EQ(fdc->Track(), 0x21);
}

// Both disks start out filled with E5h, so a write to the wrong drive would show on drive 0. The
// final read checks that reads follow the same selection.
TEST_F(FdcTest, WritesGoToTheSelectedDrive) {
  Select(1, 0);
  fdc->SetTrackNo(0);
  fdc->SetSectorNo(1);
  fdc->SetCmd(0xA0);
  for (size_t i = 0; i < kSectorSize; ++i) fdc->SetData(0x11);
  EXPECT_THAT(fdc->Sectors(1)[0], Each(0x11));
  EXPECT_THAT(fdc->Sectors(0)[0], Each(0xE5));
  fdc->SetCmd(0x80);
  EXPECT_THAT(ReadTransfer(), Each(0x11));
}

TEST_F(FdcTest, WriteSectorOffTheDisk) {
  Address(0, 0, 0);
  fdc->SetCmd(0xA0);
  EXPECT_EQ(fdc->Status(), kStatusNotFound);
  EXPECT_EQ(fdc->Drq(), 0);

  // Registers moved off the disk during the transfer: the sector is skipped, nothing else is touched.
  const Disk disk = NumberedDisk();
  fdc->SetSectors(0, disk);
  Address(1, 79, 9);
  fdc->SetCmd(0xA0);
  for (size_t i = 0; i < 100; ++i) fdc->SetData(0);
  // The target is worked out when the last byte arrives, not when the command is issued. With the
  // track moved to 80 it becomes 720 + 720 + 8 = 1448, past the last sector, 1439.
  fdc->SetTrackNo(80);
  testsupport::LogCapture log;
  for (size_t i = 100; i < kSectorSize; ++i) fdc->SetData(0);
  EXPECT_THAT(log.Messages(), ElementsAre("E: Write Sector 1448 out of range, skipped"));
  // The skipped write still consumes its full 512 bytes and ends as a normal one does.
  EXPECT_EQ(fdc->Drq(), 0);
  EXPECT_EQ(fdc->LastCmd(), 0xFF);
  EXPECT_TRUE(fdc->Sectors(0) == disk);
}

TEST_F(FdcTest, NewCommandAbandonsTransfer) {
  Address(0, 0, 1);
  fdc->SetCmd(0x80);
  for (int i = 0; i < 10; ++i) fdc->Data();
  fdc->SetCmd(0x00);
  EXPECT_EQ(fdc->Drq(), 1) << "positioning commands leave the request flag";
  // The flag alone does not prove that data is available: Restore has cut off the read after ten
  // bytes, and Data() gives FFh.
  EXPECT_EQ(fdc->Data(), 0xFF);

  // The first bytes of an abandoned sector write are lost.
  fdc->SetSectorNo(2);
  fdc->SetCmd(0xA0);
  for (int i = 0; i < 300; ++i) fdc->SetData(0x01);
  // The second command starts counting from zero. If the 300 bytes were kept, the sector would be
  // full after 212 more and would begin with 01h.
  fdc->SetCmd(0xA0);
  for (size_t i = 0; i < kSectorSize; ++i) fdc->SetData(0x02);
  EXPECT_THAT(fdc->Sectors(0)[1], Each(0x02));
}

// Command 9 reads nine consecutive absolute sectors from the addressed one, not just the rest of
// the track. From sector 5 of track 0 that is 4 to 12, ending at sector 4 of track 1.
TEST_F(FdcTest, ReadSectorsRunsAcrossTracksAndSides) {
  const Disk disk = NumberedDisk();
  fdc->SetSectors(0, disk);
  Address(0, 0, 5);
  fdc->SetCmd(0x90);
  EXPECT_EQ(fdc->Status(), 0);
  EXPECT_EQ(ReadTransfer(), Concat(disk, {4, 5, 6, 7, 8, 9, 10, 11, 12}));
  // The sector register keeps the starting sector, so repeating the command would read the same
  // nine sectors again.
  EXPECT_EQ(fdc->Sector(), 5);

  Address(0, 79, 5);  // sectors 5..9 of the last track of side 0, then 1..4 of side 1's first
  fdc->SetCmd(0x90);
  EXPECT_EQ(ReadTransfer(), Concat(disk, {715, 716, 717, 718, 719, 720, 721, 722, 723}));

  Address(1, 79, 5);  // only five sectors exist
  fdc->SetCmd(0x90);
  // The run is cut at sector 1439, so the transfer holds 5 * 512 = 2560 bytes instead of failing
  // as a whole.
  EXPECT_EQ(ReadTransfer(), Concat(disk, {1435, 1436, 1437, 1438, 1439}));
  EXPECT_EQ(fdc->Data(), 0xFF);

  Address(1, 80, 1);  // none exists
  fdc->SetCmd(0x90);
  EXPECT_EQ(fdc->Status(), kStatusNotFound);
  EXPECT_EQ(fdc->Drq(), 0);
}

// Bit by bit, independent of the table in the controller.
uint16_t SlowCrc(std::initializer_list<uint8_t> bytes) {
  // CRC-16 with polynomial 1021h and start value FFFFh, most significant bit first. The cast after
  // each shift drops the bit that moves out at the top.
  uint16_t crc = 0xFFFF;
  for (uint8_t b : bytes) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

TEST(Crc16, MatchesTheCcittCheckValue) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The array has no terminating zero, so sizeof gives the nine digits the standard check value is
  // defined for.
  EXPECT_EQ(crc16(0xFFFF, text, sizeof text), 0x29B1);
}

TEST_F(FdcTest, ReadAddressGivesIdWithControllerCrc) {
  Address(1, 3, 7);
  fdc->SetCmd(0xC0);
  // The CRC also covers the three A1h marks and the FEh that precede the ID, although the transfer
  // leaves these out. The ID is track, side, sector and size code, where 2 means 128 << 2 = 512
  // bytes.
  const uint16_t crc = SlowCrc({0xA1, 0xA1, 0xA1, 0xFE, 0x03, 0x01, 0x07, 0x02});
  // The CRC arrives low byte first, so the six bytes end with crc & FFh and then crc >> 8.
  EXPECT_THAT(ReadTransfer(), ElementsAre(0x03, 0x01, 0x07, 0x02, crc & 0xFF, crc >> 8));
  EXPECT_EQ(fdc->Data(), 0xFF);
}

class UnknownCommand : public FdcTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(UnknownCommand, IsLoggedAndChangesOnlyLastCmd) {
  fdc->SetTrackNo(12);
  fdc->SetData(0x42);
  const uint8_t status = fdc->Status();
  testsupport::LogCapture log;
  fdc->SetCmd(GetParam());
  EXPECT_THAT(log.Messages(),
              ElementsAre(fmt::format("E: Unknown CMD: {:x} VAL: {:x}", GetParam() >> 4, GetParam() & 15)));
  EXPECT_EQ(fdc->LastCmd(), GetParam() >> 4);
  EXPECT_EQ(fdc->Track(), 12);
  EXPECT_EQ(fdc->Status(), status);
  // Data() gives FFh and not the 42h stored before: without a read transfer the data register is
  // not visible here.
  EXPECT_EQ(fdc->Data(), 0xFF);
}

// One value for each of the six command nibbles the controller does not know: D, 3, 4, 6, B and E.
// The other ten are used by the commands in the tests around.
INSTANTIATE_TEST_SUITE_P(Nibbles, UnknownCommand, ::testing::Values(0xD0, 0x3F, 0x41, 0x6A, 0xB3, 0xE4));

// A track image with nine blocks of 626 bytes after a 146-byte preamble; each block has its ID at +16 and
// its data at +59. IDs are filled after the data, so a long sector's data carries the next block's ID, as a
// real track image would.
std::vector<uint8_t> TrackImage(uint8_t track, uint8_t side, uint8_t sizeByte, uint8_t badSideAtBlock = 0xFF) {
  std::vector<uint8_t> img(kTrackImageSize, 0x4E);
  // Adding i >> 8 keeps the pattern from repeating every 256 bytes, so sector data taken from a
  // wrong offset does not match by chance.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  for (uint8_t k = 0; k < 9; ++k) {
    const size_t base = 146 + 626 * k;
    img[base + 16] = track;
    // Side 5 puts the ID far off the disk. The default FFh matches no block number, so no ID is
    // spoiled.
    img[base + 17] = k == badSideAtBlock ? 5 : side;
    img[base + 18] = static_cast<uint8_t>(k + 1);
    img[base + 19] = sizeByte;
  }
  return img;
}

TEST_F(FdcTest, WriteTrackParsesNineBlocksOnTheWriteAfterTheImage) {
  const std::vector<uint8_t> img = TrackImage(4, 1, 2);
  Address(0, 70, 1);  // the registers play no part: the IDs say where the sectors go
  fdc->SetCmd(0xF0);
  for (uint8_t b : img) {
    fdc->SetData(b);
    ASSERT_EQ(fdc->Drq(), 1);
  }
  EXPECT_EQ(fdc->BufferedBytes(), kTrackImageSize);
  testsupport::LogCapture log;
  // This extra byte triggers the parsing and is not itself stored in the image. Until it comes,
  // the request flag stays up even with the image complete.
  fdc->SetData(0x99);
  EXPECT_EQ(fdc->Drq(), 0);
  EXPECT_EQ(fdc->Status(), 0);
  EXPECT_EQ(fdc->LastCmd(), 0xFF);
  // One message per stored sector. The assertion has to stop the test here on a mismatch, because
  // the first message is indexed below.
  ASSERT_EQ(log.lines.size(), 9u);
  for (size_t k = 0; k < 9; ++k) {
    // Block k's data starts at 146 + 626 * k + 59, so block 0 supplies bytes 205 to 716. Track 4
    // on side 1 begins at absolute sector 720 + 36 = 756.
    const size_t start = 146 + 626 * k + 59;
    const std::vector<uint8_t> want(img.begin() + start, img.begin() + start + 512);
    EXPECT_EQ(fdc->Sectors(0)[720 + 36 + k], want) << k;
  }
  EXPECT_EQ(log.Messages()[0],
            fmt::format("D: Write Drive: 0; side:1; T: 4 S: 1 Len: 512  Data: [{:X}..{:X}]; Abs sector: 756",
                        img[146 + 59], img[146 + 59 + 511]));
  EXPECT_THAT(fdc->Sectors(0)[720 + 45], Each(0xE5)) << "nothing beyond the nine sectors";
}

TEST_F(FdcTest, WriteTrackWithLongSectorsAndAnIdOffTheDisk) {
  const std::vector<uint8_t> img = TrackImage(0, 0, 3, /*badSideAtBlock=*/4);
  Select(0, 0);
  fdc->SetCmd(0xF4);
  for (uint8_t b : img) fdc->SetData(b);
  testsupport::LogCapture log;
  fdc->SetData(0);
  // Block 4 names side 5, track 0, sector 5, which gives 5 * 720 + 4 = 3604. Contains() is used
  // because the stored sectors log messages too.
  EXPECT_THAT(log.Messages(), Contains("E: Write Track sector 3604 out of range, skipped"));
  for (size_t k = 0; k < 9; ++k) {
    if (k == 4) {
      EXPECT_THAT(fdc->Sectors(0)[k], Each(0xE5));
      continue;
    }
    // Size code 3 stores 1024 bytes, more than the 626 of a block, so each sector overlaps the
    // next block from its data byte 583 on, where that block's ID begins.
    const size_t start = 146 + 626 * k + 59;
    EXPECT_EQ(fdc->Sectors(0)[k], std::vector<uint8_t>(img.begin() + start, img.begin() + start + 1024)) << k;
  }
  // Reading a long sector delivers all its bytes.
  Address(0, 0, 1);
  fdc->SetCmd(0x80);
  EXPECT_EQ(ReadTransfer().size(), 1024u);
}

// Only a read command, a Write sector on the disk and Write track empty the transfer buffer. What a
// finished or refused write leaves there is what a Read sector off the disk then delivers.
TEST_F(FdcTest, TheTransferBufferIsEmptiedOnlyByTheCommandsThatFillIt) {
  // Fetches leftover bytes directly with Data(), since the request flag is 0 and ReadTransfer()
  // would return nothing. The additional read proves that exactly n bytes were left, and leaves
  // the buffer spent for the next part.
  auto readOffDisk = [&](size_t n) {
    Address(0, 0, 0);
    fdc->SetCmd(0x80);
    EXPECT_EQ(fdc->Status(), kStatusNotFound);
    EXPECT_EQ(fdc->Drq(), 0);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(fdc->Data());
    EXPECT_EQ(fdc->Data(), 0xFF) << "the buffer is spent";
    return out;
  };

  // The end of a Write sector transfer.
  std::vector<uint8_t> written(kSectorSize);
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<uint8_t>(i ^ 0x5A);
  Address(0, 0, 1);
  fdc->SetCmd(0xA0);
  for (uint8_t b : written) fdc->SetData(b);
  EXPECT_EQ(fdc->BufferedBytes(), kSectorSize);
  EXPECT_EQ(readOffDisk(kSectorSize), written);

  // A Write sector off the disk keeps a partly read sector.
  const Disk disk = NumberedDisk();
  fdc->SetSectors(0, disk);
  Address(0, 0, 1);
  fdc->SetCmd(0x80);
  for (int i = 0; i < 100; ++i) fdc->Data();
  Address(0, 0, 0);
  fdc->SetCmd(0xA0);
  EXPECT_EQ(fdc->Status(), kStatusNotFound);
  EXPECT_EQ(fdc->Drq(), 0);
  // The refused write leaves the read position where it was: 512 - 100 = 412 bytes remain.
  EXPECT_EQ(fdc->BufferedBytes(), kSectorSize - 100);
  EXPECT_EQ(readOffDisk(kSectorSize - 100), std::vector<uint8_t>(disk[0].begin() + 100, disk[0].end()));

  // The end of Write track keeps the track image.
  const std::vector<uint8_t> img = TrackImage(0, 0, 2);
  fdc->SetCmd(0xF0);
  for (uint8_t b : img) fdc->SetData(b);
  // Swallows the messages the parsing logs. The sink is not part of the fixture, so it has to be
  // reset afterwards or it would outlast this test.
  logger::SetSink([](std::string_view) {});
  fdc->SetData(0x99);
  logger::SetSink(nullptr);
  EXPECT_EQ(fdc->LastCmd(), 0xFF);
  EXPECT_EQ(readOffDisk(img.size()), img);
}

TEST_F(FdcTest, AbandonedWriteTrackStoresNothing) {
  const std::vector<uint8_t> img = TrackImage(0, 0, 2);
  fdc->SetCmd(0xF0);
  for (size_t i = 0; i < 6000; ++i) fdc->SetData(img[i]);
  // D0h is an unknown command, but it replaces LastCmd(), so the zeros that follow no longer count
  // towards the track image.
  fdc->SetCmd(0xD0);
  for (int i = 0; i < 1000; ++i) fdc->SetData(0);
  // Block 0 was complete after 717 bytes, yet nothing is stored, because sectors are written out
  // when the whole image is parsed and not as they arrive.
  EXPECT_THAT(fdc->Sectors(0)[0], Each(0xE5));
}

// The value written to the latch, the side and drive it selects, and the value read back.
struct LatchCase {
  uint8_t write;
  uint8_t side, drive, readBack;
};

class Latch : public FdcTest, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(Latch, ReadsBackInItsOwnLayout) {
  fdc->SetFloppy(GetParam().write);
  EXPECT_EQ(fdc->SideNo(), GetParam().side);
  EXPECT_EQ(fdc->DriveNo(), GetParam().drive);
  EXPECT_EQ(fdc->GetFloppy(), GetParam().readBack);
}

// Reading back gives bits 0, 1, 2 and 5 shifted left by one and drops the rest. 24h becomes 48h,
// and 3Fh becomes 4Eh because bits 3 and 4 are lost.
INSTANTIATE_TEST_SUITE_P(Values, Latch,
                         ::testing::Values(LatchCase{0x24, 1, 0, 0x48}, LatchCase{0x00, 0, 1, 0x00},
                                           LatchCase{0x01, 0, 1, 0x02}, LatchCase{0x02, 0, 1, 0x04},
                                           LatchCase{0x3F, 1, 0, 0x4E}, LatchCase{0xC0, 0, 1, 0x00}));

TEST_F(FdcTest, AFreshControllerHasNoTransfer) {
  auto f = NewFDC();
  // A new controller reports the same idle value as one that has just finished a transfer.
  EXPECT_EQ(f->LastCmd(), 0xFF);
  EXPECT_EQ(f->Data(), 0xFF);
}

}  // namespace
}  // namespace ruzoz240::fdc
