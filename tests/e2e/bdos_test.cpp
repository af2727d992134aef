// The BDOS's file functions against CP/M 2.2's FCB rules, and the BIOS's disk entries, called one by
// one from tables through SCRIPT.COM on disks that cpmtools makes and reads on the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cpmdisk.h"
#include "script.h"

namespace e2e {
namespace {

// The files the FCB cases find on B:: DATA.DAT of 300 records (three extents) and SEQ.DAT of 4200
// (into the second module).
void PutFiles(CpmDisk& disk) {
  disk.Put("DATA.DAT", PatternFile(300, 'D'));
  disk.Put("SEQ.DAT", PatternFile(4200, 'S'));
}

struct FcbCase {
  const char* rule;
  std::function<void(Rig&)> fcbs;   // FCBs set before the run
  Script script;                    // DMA at kBuf first
  std::function<void(Rig&)> after;  // what memory and the disk show afterwards
};

TEST(Bdos, FileFunctionsFollowTheFcbRules) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto dma = [] { return Script().Bdos(kDma, kBuf); };
  const FcbCase cases[] = {
      {"open clears s2 before it looks", [](Rig& r) { r.SetFcb(0, 2, "DATA    DAT", 0, 0xC1); },
       dma().File(kOpen, 0, kDir).File(kRead, 0, 0).Check(kBuf, 0, 'D'),
       [](Rig& r) { EXPECT_EQ(r.m.Peek(Fcb(0) + 14), 0x80); }},
      {"make clears s2 before it writes the entry",
       [](Rig& r) {
         r.SetFcb(0, 2, "NEW     DAT", 0, 0xC1);
         r.SetFcb(1, 2, "NEW     DAT");
       },
       dma().File(kMake, 0, kDir).Fill(kBuf, 0, 'N').File(kWrite, 0, 0).File(kClose, 0, kDir).File(kFirst, 1, kDir),
       [](Rig& r) {
         const unsigned at = kBuf + 32 * r.Bytes(kResults + 4 * 5, 1)[0];
         EXPECT_EQ(r.m.Peek(static_cast<uint16_t>(at + 14)), 0) << "the entry's s2";
       }},
      // The FCB as a program leaves it after reading into the second module and closing, with only
      // ex and cr set back to zero: open must find the first extent again, not the second module's.
      {"an FCB reused after close opens the file again", [](Rig& r) { r.SetFcb(0, 2, "SEQ     DAT"); },
       dma()
           .File(kOpen, 0, kDir)
           .Record(0, 4100)
           .File(kReadRand, 0, 0)
           .Check(kBuf, 4100, 'S')
           .File(kClose, 0, kDir)
           .Poke(Fcb(0) + 12, 0)
           .Poke(Fcb(0) + 32, 0)
           .File(kOpen, 0, kDir)
           .File(kRead, 0, 0)
           .Check(kBuf, 0, 'S')
           .File(kRead, 0, 0)
           .Check(kBuf, 1, 'S'),
       nullptr},
      {"search first clears s2 unless its drive or extent is '?'",
       [](Rig& r) {
         r.SetFcb(0, 2, "DATA    DAT", 0, 0xC1);
         r.SetFcb(1, 2, "SEQ     DAT", '?', '?');
       },
       dma()
           .File(kFirst, 0, kDir)
           .File(kNext, 0, 0xFF)  // one entry: extent 0 of module 0
           .File(kFirst, 1, kDir)
           .File(kNext, 1, kDir),
       nullptr},
      {"open with '?' as the extent takes the entry's extent and record count",
       [](Rig& r) { r.SetFcb(0, 2, "DATA    DAT", '?'); }, dma().File(kOpen, 0, kDir),
       [](Rig& r) {
         const uint8_t ex = r.m.Peek(Fcb(0) + 12), rc = r.m.Peek(Fcb(0) + 15);
         ASSERT_LT(ex, 3);
         EXPECT_EQ(rc, ex == 2 ? 300 - 256 : 128);
       }},
      // What the CCP does with $$$.SUB: the last extent's record count lowered, then a close.
      {"close writes a lower record count of the entry's own extent", [](Rig& r) { r.SetFcb(0, 2, "DATA    DAT"); },
       dma()
           .File(kOpen, 0, kDir)
           .Record(0, 299)
           .File(kReadRand, 0, 0)
           .Poke(Fcb(0) + 15, 10)
           .Poke(Fcb(0) + 14, 0)
           .File(kClose, 0, kDir)
           .File(kSize, 0, 0),
       [](Rig& r) { EXPECT_EQ(r.RecordOf(0), 2u * 128 + 10); }},
      {"set attributes changes only the attribute bits of the names it matches",
       [](Rig& r) {
         r.SetFcb(0, 2, "????    DAT");
         r.m.Poke(Fcb(0) + 9, {'D' | 0x80});
         r.SetFcb(1, 2, "DATA    DAT");
       },
       dma().File(kSetAttr, 0, kDir).File(kFirst, 1, kDir),
       [](Rig& r) {
         const unsigned at = kBuf + 32 * r.Bytes(kResults + 4 * 2, 1)[0];
         EXPECT_EQ(r.Bytes(static_cast<uint16_t>(at + 1), 11),
                   (std::vector<uint8_t>{'D', 'A', 'T', 'A', ' ', ' ', ' ', ' ', 'D' | 0x80, 'A', 'T'}));
       }},
      // Record 65535 is the last an FCB can reach: the sequential write after it fails, and keeps
      // failing, with the FCB still on it.
      {"a sequential write past 8 MB fails and leaves the FCB where it was",
       [](Rig& r) { r.SetFcb(0, 2, "BIG     DAT"); },
       dma()
           .File(kMake, 0, kDir)
           .Record(0, 65535)
           .Fill(kBuf, 65535, 'E')
           .File(kWriteRand, 0, 0)
           .File(kWrite, 0, 0)
           .File(kWrite, 0, 1)
           .File(kWrite, 0, 1)
           .File(kClose, 0, kDir)
           .File(kSize, 0, 0),
       [](Rig& r) {
         EXPECT_EQ(r.m.Peek(Fcb(0) + 12), 31);
         EXPECT_EQ(r.m.Peek(Fcb(0) + 14) & 0x7F, 15);
         EXPECT_EQ(r.m.Peek(Fcb(0) + 32), 128);
         EXPECT_EQ(r.RecordOf(0), 65536u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    CpmDisk disk;
    PutFiles(disk);
    Rig rig(disk);
    c.fcbs(rig);
    rig.Run(c.script);
    if (c.after) c.after(rig);
  }
}

// Records 2048-4095 are extents 16-31 of the first module: the extent takes five bits of the record
// number. Each record written at random is read back at random with its own pattern, set random
// record gives its number again, and the file's size and its bytes on the host agree.
TEST(Bdos, RandomRecordsReachEveryExtentOfAModule) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const uint32_t records[] = {0, 52, 127, 128, 2047, 2048, 2100, 3000, 4095, 4096, 4200};
  CpmDisk disk;
  Rig rig(disk);
  rig.SetFcb(0, 2, "RAN     DAT");
  Script s;
  s.Bdos(kDma, kBuf).File(kMake, 0, kDir);
  for (uint32_t n : records) {
    // the size within the first module, once the current extent's record count is in the directory
    if (n == 4096) s.File(kClose, 0, kDir).File(kSize, 0, 0).Copy(kSave, Fcb(0) + 33, 3);
    s.Record(0, n).Fill(kBuf, n, static_cast<uint8_t>(n)).File(kWriteRand, 0, 0);
  }
  s.Record(0, 2500).Fill(kBuf, 2500, 'Z').File(kWriteZero, 0, 0);  // records 2496-2511 become zeros
  s.File(kClose, 0, kDir).Poke(Fcb(0) + 12, 0).Poke(Fcb(0) + 32, 0).File(kOpen, 0, kDir);
  for (size_t i = 0; i < std::size(records); ++i) {
    const uint32_t n = records[i];
    s.Record(0, n).File(kReadRand, 0, 0).Check(kBuf, n, static_cast<uint8_t>(n));
    // r0-r2 again from the position the read left
    s.Record(0, 0).File(kSetRand, 0, kAny).Copy(static_cast<uint16_t>(kSave + 4 + 4 * i), Fcb(0) + 33, 3);
  }
  s.File(kSize, 0, 0);
  rig.Run(s);
  const auto saved = rig.Bytes(kSave, 4 + 4 * std::size(records));
  EXPECT_EQ(saved[0] | saved[1] << 8 | saved[2] << 16, 4096);
  for (size_t i = 0; i < std::size(records); ++i) {
    const auto at = 4 + 4 * i;
    EXPECT_EQ(saved[at] | saved[at + 1] << 8 | saved[at + 2] << 16, static_cast<int>(records[i]))
        << "set random record";
  }
  EXPECT_EQ(rig.RecordOf(0), 4201u);

  ASSERT_FALSE(rig.m.M().SaveFloppy(0));
  const auto file = disk.Get("RAN.DAT");
  ASSERT_EQ(file.size(), 4201u * 128);
  const auto at = [&](uint32_t n) {
    return std::vector<uint8_t>(file.begin() + n * 128, file.begin() + (n + 1) * 128);
  };
  for (uint32_t n : records) EXPECT_EQ(at(n), PatternRecord(n, static_cast<uint8_t>(n))) << n;
  for (uint32_t n = 2496; n < 2512; ++n) {
    EXPECT_EQ(at(n), n == 2500 ? PatternRecord(n, 'Z') : std::vector<uint8_t>(128, 0)) << n;
  }
}

// Search next goes on with the drive search first had, and the calls after it use the current
// drive again: a search on another drive must not leave that drive selected.
TEST(Bdos, SearchNextOnAnotherDriveLeavesTheCurrentDriveAlone) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  struct Case {
    uint8_t current, searched;  // 0 A:, 1 B:, 2 C:
  };
  const char* only[] = {"SCRIPT  COM", "ONLYB   TXT", "ONLYC   TXT"};  // a file each drive alone holds
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{1, 0}}) {
    SCOPED_TRACE("current " + std::to_string(c.current) + ", searched " + std::to_string(c.searched));
    CpmDisk b, cdisk;
    b.Put("ONLYB.TXT", PatternFile(1, 'B'));
    b.Put("MORE.TXT", PatternFile(1, 'M'));
    cdisk.Put("ONLYC.TXT", PatternFile(1, 'C'));
    cdisk.Put("MORE.TXT", PatternFile(1, 'M'));
    Rig rig(b, &cdisk);
    if (c.searched == 0) rig.m.CcpCommand("SAVE 1 MORE.TXT");  // a second entry on A:
    rig.SetFcb(0, static_cast<uint8_t>(c.searched + 1), "???????????");
    rig.SetFcb(1, 0, only[c.current]);
    rig.SetFcb(2, 0, only[c.searched]);
    Script s;
    s.Bdos(kSelect, c.current).Bdos(kDma, kBuf).File(kFirst, 0, kDir);
    s.File(kNext, 0, kDir).Bdos(kCurrent, 0, c.current).File(kOpen, 1, kDir).File(kOpen, 2, 0xFF);
    s.File(kNext, 0, kAny).File(kNext, 0, 0xFF).Bdos(kCurrent, 0, c.current).File(kFirst, 1, kDir);
    rig.Run(s);
  }
}

// The BIOS's disk entries called straight through the table at (0001h): the drives it has and the
// records it refuses.
TEST(Bios, SelectsItsThreeDrivesAndRefusesRecordsOutsideThem) {
  CpmDisk disk;
  Rig rig(disk);
  struct Case {
    uint8_t drive;
    uint16_t track, sector;
    int read;  // READ's A
  };
  const Case cases[] = {
      {0, 5, 509, 0},  {0, 6, 0, 1},   {0, 0, 510, 1},  // the RAM disk: six tracks of 510 records
      {1, 159, 35, 0}, {1, 160, 0, 1}, {1, 1, 36, 1},   // a floppy: 160 tracks of 36
      {2, 80, 0, 0},
  };
  Script s;
  s.Bios(kSelDsk, 3, 0).Bios(kSecTran, 7, 0);
  for (const auto& c : cases) {
    s.Bios(kSelDsk, c.drive, 0).Bios(kSetTrk, c.track).Bios(kSetSec, c.sector).Bios(kSetDma, kBuf);
    s.Bios(kBRead, 0, 0, c.read);
  }
  s.Bios(kHome, 0);
  const auto r = rig.Run(s);
  EXPECT_EQ(r[0].hl(), 0u) << "no drive D:";
  EXPECT_EQ(r[1].hl(), 7u) << "no skew";
  const unsigned a = r[2].hl(), b = r[2 + 5 * 3].hl(), c = r[2 + 5 * 6].hl();
  EXPECT_NE(a, 0u);
  EXPECT_EQ(b, a + 16) << "B:'s DPH follows A:'s";
  EXPECT_EQ(c, b + 16) << "C:'s DPH follows B:'s";
}

// A record written into a floppy sector that the BIOS does not hold: for write types 0 and 1 the
// sector is read first and its other three records stay as they were; type 2 (the first record of
// a block just allocated) may skip that, for the whole block. A directory write (type 1) is on the
// disk as soon as WRITE returns.
TEST(Bios, WriteTypesKeepTheRestOfTheSector) {
  constexpr size_t kTrack = 36 * 128;
  std::vector<uint8_t> image(CpmDisk::kImageSize, 0xE5);
  for (size_t i = 2 * kTrack; i < 4 * kTrack; ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 128);
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE("write type " + std::to_string(type));
    CpmDisk disk;
    testsupport::WriteFile(disk.Path(), image);
    Rig rig(disk);
    const uint16_t sector = type == 2 ? 4 : 5;  // a block's first record starts a sector
    Script s;
    s.Bios(kSelDsk, 1, 0).Bios(kSetTrk, 2).Bios(kSetSec, 0).Bios(kSetDma, kBuf).Bios(kBRead, 0, 0, 0);
    s.Fill(kBuf2, 1000, 'W').Bios(kSetTrk, 2).Bios(kSetSec, sector).Bios(kSetDma, kBuf2);
    s.Bios(kBWrite, static_cast<uint16_t>(type), 0, 0).Wait().Bios(kHome, 0);
    const auto written = [&] {
      EXPECT_FALSE(rig.m.M().SaveFloppy(0));
      return ReadFile(disk.Path());
    };
    const auto record = [](const std::vector<uint8_t>& img, size_t r) {
      return std::vector<uint8_t>(img.begin() + 2 * kTrack + r * 128, img.begin() + 2 * kTrack + (r + 1) * 128);
    };
    rig.RunWaiting(s, [&] {
      if (type == 1) {
        EXPECT_EQ(record(written(), sector), PatternRecord(1000, 'W')) << "at once";
      }
    });
    const auto after = written();
    EXPECT_EQ(record(after, sector), PatternRecord(1000, 'W'));
    for (size_t r = 0; r < 36; ++r) {
      if (r == sector || (type == 2 && r / 4 == 1)) continue;
      EXPECT_EQ(record(after, r), record(image, r)) << "record " << r;
    }
    for (size_t i = 3 * kTrack; i < 4 * kTrack; ++i) ASSERT_EQ(after[i], image[i]) << "the next track, at " << i;
  }
}

}  // namespace
}  // namespace e2e
