// Our CP/M on the real computer: start-up and warm boot, the CCP, hard errors, and programs and files
// on disks that cpmtools makes and reads on the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpmdisk.h"
#include "machine.h"
#include "machine/program.h"
#include "script.h"
#include "support/exerciser.h"

namespace e2e {
namespace {

// The disk's image is the file of both drives: B: loads it with InsertB, C: with InsertC.
config::TarvelConfig WithDisk(const CpmDisk& disk) {
  config::TarvelConfig conf;
  conf.FDC.FloppyB = disk.Path();
  conf.FDC.FloppyC = disk.Path();
  return conf;
}

// Record `n` as the test programs fill it (FILL in fileutil.inc): its number, then `fill` throughout
// or, with fill 0, a pattern of the number.
std::vector<uint8_t> Record(unsigned n, uint8_t fill) {
  std::vector<uint8_t> r(128, fill);
  r[0] = static_cast<uint8_t>(n);
  r[1] = static_cast<uint8_t>(n >> 8);
  if (fill == 0) {
    for (unsigned j = 2; j < 128; ++j) r[j] = static_cast<uint8_t>(3 * (n & 0xFF) + 128 - j);
  }
  return r;
}

std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& file, unsigned n) {
  if (file.size() < (n + 1) * 128) return {};
  return {file.begin() + n * 128, file.begin() + (n + 1) * 128};
}

class Cpm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen(); }

  bool ScreenHas(std::string_view text) { return m.Screen().find(text) != std::string::npos; }

  // The rows a command printed: those after its own row, up to the new prompt.
  std::vector<std::string> Reply(const std::string& line, uint64_t limit = 20 * kSecond) {
    m.CcpCommand(line, limit);
    const auto rows = m.Rows();
    auto last = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return !r.empty(); });
    auto it = last + 1;
    while (it != rows.rend() && !(it->size() == line.size() + 2 && it->substr(1) == ">" + line)) ++it;
    if (it == rows.rend()) return {"(command row not found)"};
    return {it.base(), last.base() - 1};
  }

  // The results a test program printed as name=value.
  std::map<std::string, std::string> Results() {
    std::map<std::string, std::string> out;
    std::istringstream words(m.Screen());
    std::string word;
    while (words >> word) {
      const auto eq = word.find('=');
      if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
  }

  // Runs a program from the prompt until it prints "done" and the prompt is back.
  void RunProgram(const std::string& line, uint64_t limit = 60 * kSecond) {
    m.Type(line + "\r");
    // the screen is read ten times an emulated second: reading it costs more than running the machine
    ASSERT_TRUE(m.RunUntil([&] { return ScreenHas("done\n") && m.AtCcpPrompt(); }, limit, kSecond / 10)) << m.Screen();
  }

  // Puts a program into memory at 0100h and saves it on the current drive with the CCP's SAVE.
  void SaveProgram(const std::vector<uint8_t>& bytes, const std::string& name) {
    m.Poke(0x0100, bytes);
    m.CcpCommand("SAVE " + std::to_string((bytes.size() + 255) / 256) + " " + name);
  }

  // Writes A:$$$.SUB as SUBMIT does, the last line first, each record its length, the text and a
  // zero; through SCRIPT.COM, whose return to the prompt starts the batch.
  Script StartBatch(const std::vector<std::string>& lines) {
    InstallScript(m);
    SetFcb(m, 0, 1, "$$$     SUB");
    Script s;
    s.File(kDelete, 0, kAny).File(kMake, 0, kDir);
    std::map<std::string, uint16_t> records;  // each distinct line once in memory
    uint16_t dma = 0;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      auto [it, added] = records.emplace(*line, static_cast<uint16_t>(kFree + 128 * records.size()));
      if (added) {
        std::vector<uint8_t> record(128, 0);
        record[0] = static_cast<uint8_t>(line->size());
        std::copy(line->begin(), line->end(), record.begin() + 1);
        m.Poke(it->second, record);
      }
      if (it->second != dma) s.Bdos(kDma, dma = it->second);
      s.File(kWrite, 0, 0);
    }
    s.File(kClose, 0, kDir);
    StartScript(m, s);
    return s;
  }

  // The rows from the last that is `first` to the last that is not blank.
  std::vector<std::string> RowsFrom(const std::string& first) {
    const auto rows = m.Rows();
    auto from = std::find(rows.rbegin(), rows.rend(), first);
    auto to = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return !r.empty(); });
    if (from == rows.rend()) return {"(" + first + " not found)"};
    return {from.base() - 1, to.base()};
  }

  void InsertB() { ASSERT_FALSE(m.M().LoadFloppy(0)); }
  void InsertC() { ASSERT_FALSE(m.M().LoadFloppy(1)); }
  void SaveB() { ASSERT_FALSE(m.M().SaveFloppy(0)); }

  CpmDisk disk;
  Machine m{WithDisk(disk)};
};

TEST_F(Cpm, PowerOnShowsThePromptOfTheEmptyRamDisk) {
  const auto rows = m.Rows();
  EXPECT_EQ(rows[0], "Tarvel CP/M 2.2 for the Okean-240.2, programs 0100h-BBFFh");
  EXPECT_EQ(rows[2], "A>");
  EXPECT_EQ(m.Peek(0x0000), 0xC3);
  EXPECT_EQ(m.Peek(0x0001) | m.Peek(0x0002) << 8, 0xBD03);  // the BIOS table's warm boot entry
  EXPECT_EQ(m.Peek(0x0006) | m.Peek(0x0007) << 8, 0xBC00);  // the top of the programs' memory
  EXPECT_EQ(m.Peek(0x0004), 0x00);
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"NO FILE"}));
}

TEST_F(Cpm, WarmBootKeepsTheDriveAndUserAndCtrlCIsOne) {
  m.CcpCommand("B:");
  m.CcpCommand("USER 5");
  SaveProgram({0xC3, 0x00, 0x00}, "BOOT.COM");  // JP 0000h
  EXPECT_EQ(Reply("BOOT"), std::vector<std::string>{});
  EXPECT_EQ(m.LastRow(), "B>");
  EXPECT_EQ(m.Peek(0x0004), 0x51);
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"B: BOOT     COM   2K"}));
  m.CcpCommand("USER 0");
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"NO FILE"}));

  // A program that sets drive B read-only (function 28) and returns: writing there is then refused
  // with CP/M's error, and any key reboots; Ctrl+C at the prompt is a warm boot too, which makes the
  // drive writable again.
  SaveProgram({0x0E, 28, 0xCD, 0x05, 0x00, 0xC9}, "WP.COM");
  m.CcpCommand("WP");
  m.Type("SAVE 1 X.COM\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: R/O")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  EXPECT_EQ(Reply("DIR X.COM"), (std::vector<std::string>{"NO FILE"}));
  m.CcpCommand("WP");
  m.Type("\x03");
  ASSERT_TRUE(m.RunUntilNewCcpPrompt());
  m.CcpCommand("SAVE 1 X.COM");
  EXPECT_EQ(Reply("DIR X.COM"), (std::vector<std::string>{"B: X        COM   2K"}));

  // The monitor is one command away, and X comes back to the same drive.
  m.Type("MON\r");
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  m.Type("X\r");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  EXPECT_EQ(m.LastRow(), "B>");
}

TEST_F(Cpm, RamDiskSurvivesAProcessorResetButNotPowerOn) {
  SaveProgram({0xC9}, "KEEP.COM");
  m.C().Reset();
  ASSERT_TRUE(m.RunUntilNewCcpPrompt()) << m.Screen();
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"A: KEEP     COM   2K"}));
  Machine fresh;
  ASSERT_TRUE(fresh.RunUntilCcpPrompt());
  fresh.CcpCommand("DIR");
  EXPECT_NE(fresh.Screen().find("A>DIR\nNO FILE\nA>"), std::string::npos) << fresh.Screen();
}

TEST_F(Cpm, CommandTailAndDefaultFcbs) {
  SaveProgram({0xC9}, "ARGS.COM");  // RET: the CCP's work stays in page zero to look at
  struct Case {
    const char* line;
    std::string tail;
    std::string fcb1, fcb2;  // drive byte as a digit, then the 11 name characters
  };
  const Case cases[] = {
      {"ARGS", "", "0           ", "0           "},
      {"args b:foo.txt *.c", " B:FOO.TXT *.C", "2FOO     TXT", "0????????C  "},
      {"ARGS  LONGFILENAME.TEXT X", "  LONGFILENAME.TEXT X", "0LONGFILETEX", "0X          "},
      {"A:ARGS C:*.* =", " C:*.* =", "3???????????", "0           "},
  };
  for (const auto& c : cases) {
    m.CcpCommand(c.line);
    const auto fcb = [&](uint16_t at) {
      std::string s(1, static_cast<char>('0' + m.Peek(at)));
      for (int i = 1; i < 12; ++i) s += static_cast<char>(m.Peek(static_cast<uint16_t>(at + i)));
      return s;
    };
    std::string tail;
    for (int i = 0; i < m.Peek(0x80); ++i) tail += static_cast<char>(m.Peek(static_cast<uint16_t>(0x81 + i)));
    EXPECT_EQ(tail, c.tail) << c.line;
    EXPECT_EQ(m.Peek(static_cast<uint16_t>(0x81 + tail.size())), 0) << c.line;
    EXPECT_EQ(fcb(0x5C), c.fcb1) << c.line;
    EXPECT_EQ(fcb(0x6C), c.fcb2) << c.line;
    for (uint16_t a : {0x68, 0x69, 0x6A, 0x6B, 0x7C}) EXPECT_EQ(m.Peek(a), 0) << c.line << " at " << a;
  }
  // What the CCP cannot run is echoed with "?"; a missing program too.
  EXPECT_EQ(Reply("NOSUCH 1 2"), (std::vector<std::string>{"NOSUCH?"}));
  EXPECT_EQ(Reply("ARGS.TXT"), (std::vector<std::string>{"ARGS.TXT?"}));
  EXPECT_EQ(Reply("A*"), (std::vector<std::string>{"A*?"}));
  EXPECT_EQ(Reply("USER 16"), (std::vector<std::string>{"USER?"}));
  EXPECT_EQ(Reply("ERA"), (std::vector<std::string>{"ERA?"}));
}

TEST_F(Cpm, SelectingAMissingDriveIsCpmsSelectError) {
  m.Type("D:\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On D: Select")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  EXPECT_EQ(m.LastRow(), "A>");
}

// A disk whose directory track the test reformats with 1024-byte sectors: every directory read is a
// bad sector. Ctrl+C reboots; another key goes on as if the read had worked.
TEST_F(Cpm, BadSectorLetsTheConsoleChoose) {
  auto& c = m.C();
  c.IOWrite(0x25, 0x17);  // drive B, side 0
  c.IOWrite(0x23, 1);
  c.IOWrite(0x20, 0x18);  // seek cylinder 1: the directory track
  std::vector<uint8_t> track(6548, 0x4E);
  for (int k = 0; k < 9; ++k) {
    const size_t base = 146 + 626 * k;
    track[base + 16] = 1;
    track[base + 17] = 0;
    track[base + 18] = static_cast<uint8_t>(k + 1);
    track[base + 19] = 3;  // 1024 bytes
  }
  c.IOWrite(0x20, 0xF0);
  for (uint8_t b : track) c.IOWrite(0x23, b);
  c.IOWrite(0x23, 0);
  m.Type("B:\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: Bad Sector")) << m.Screen();
  m.Type("\x03");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  EXPECT_EQ(m.LastRow(), "A>");

  m.Type("B:\r");
  m.Run(kSecond / 4);
  for (int i = 0; i < 64 && !m.AtCcpPrompt(); ++i) {
    EXPECT_EQ(m.LastRow(), "Bdos Err On B: Bad Sector");
    m.Type(" ");
    m.Run(kSecond / 4);  // the next attempt and its message
  }
  EXPECT_EQ(m.LastRow(), "B>");
}

TEST_F(Cpm, DiskMadeWithCpmtoolsListsTypesRenamesAndErases) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const std::string hello = "Hello from the host\r\nSecond line\r\n\x1A";
  std::vector<uint8_t> big(20000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 256);
  disk.Put("HELLO.TXT", {hello.begin(), hello.end()});
  disk.Put("BIG.BIN", big);
  disk.Put("SMALL.DAT", std::vector<uint8_t>(130, 'S'));
  const auto listed = disk.List();
  ASSERT_EQ(listed.size(), 3u);
  // a read-only file and a system file
  disk.Put("LOCKED.TXT", std::vector<uint8_t>(10, 'L'));
  disk.Run("cpmchattr -f tarvel disk.img r 0:LOCKED.TXT");
  disk.Put("HIDDEN.SYS", std::vector<uint8_t>{'h', 'i', 0x1A});
  disk.Run("cpmchattr -f tarvel disk.img s 0:HIDDEN.SYS");
  InsertB();
  m.CcpCommand("B:");

  // DIR: three names a row, each with the size cpmls shows in kilobytes of whole 2 KB blocks.
  std::map<std::string, size_t> shown;
  for (const auto& row : Reply("DIR")) {
    ASSERT_EQ(row.substr(0, 3), "B: ") << row;
    for (size_t at = 3; at + 17 <= row.size(); at += 20) {
      const std::string entry = row.substr(at, 17);
      std::string name = entry.substr(0, 8), type = entry.substr(9, 3);
      name.erase(name.find_last_not_of(' ') + 1);
      shown[name + "." + type] = std::stoul(entry.substr(12, 4));
      EXPECT_EQ(entry.back(), 'K') << row;
    }
  }
  std::map<std::string, size_t> listedK;
  for (const auto& [name, bytes] : listed) listedK[name] = (bytes + 2047) / 2048 * 2;
  listedK["LOCKED.TXT"] = 2;  // and not the system file
  EXPECT_EQ(shown, listedK);
  EXPECT_EQ(Reply("TYPE HIDDEN.SYS"), (std::vector<std::string>{"hi"}));
  m.Type("ERA LOCKED.TXT\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: File R/O")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  EXPECT_EQ(Reply("DIR LOCKED.TXT"), (std::vector<std::string>{"B: LOCKED   TXT   2K"}));

  EXPECT_EQ(Reply("TYPE HELLO.TXT"), (std::vector<std::string>{"Hello from the host", "Second line"}));
  EXPECT_EQ(Reply("TYPE NONE.TXT"), (std::vector<std::string>{"NO FILE"}));
  EXPECT_EQ(Reply("REN NEW.TXT=HELLO.TXT"), std::vector<std::string>{});
  EXPECT_EQ(Reply("REN BIG.BIN=NEW.TXT"), (std::vector<std::string>{"FILE EXISTS"}));
  EXPECT_EQ(Reply("REN X.TXT=NONE.TXT"), (std::vector<std::string>{"NO FILE"}));
  EXPECT_EQ(Reply("ERA SMALL.DAT"), std::vector<std::string>{});
  EXPECT_EQ(Reply("ERA SMALL.DAT"), (std::vector<std::string>{"NO FILE"}));
  EXPECT_EQ(Reply("DIR *.TXT"), (std::vector<std::string>{"B: NEW      TXT   2K : LOCKED   TXT   2K"}));

  SaveB();
  EXPECT_EQ(disk.List(),
            (std::map<std::string, size_t>{
                {"BIG.BIN", big.size()}, {"HIDDEN.SYS", 3}, {"LOCKED.TXT", 10}, {"NEW.TXT", hello.size()}}));
  EXPECT_EQ(disk.Get("NEW.TXT"), std::vector<uint8_t>(hello.begin(), hello.end()));
  EXPECT_EQ(disk.Get("BIG.BIN"), big);

  // What cpmrm and mkfs.cpm do on the host, the machine sees after the disk is loaded again.
  disk.Run("cpmrm -f tarvel disk.img 0:BIG.BIN");
  InsertB();
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"B: NEW      TXT   2K : LOCKED   TXT   2K"}));
  disk.Run("mkfs.cpm -f tarvel disk.img");
  InsertB();
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"NO FILE"}));
}

// The directory's checksums: a disk changed behind the system's back (another one inserted without a
// warm boot) is read-only until the next warm boot, and the first write to it is refused.
TEST_F(Cpm, ADiskChangedBehindTheSystemsBackIsReadOnlyUntilAWarmBoot) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  disk.Put("FIRST.TXT", std::vector<uint8_t>(10, 'f'));
  InsertB();
  EXPECT_EQ(Reply("DIR B:"), (std::vector<std::string>{"B: FIRST    TXT   2K"}));
  disk.Put("SECOND.TXT", std::vector<uint8_t>(10, 's'));
  InsertB();
  EXPECT_EQ(Reply("DIR B:"), (std::vector<std::string>{"B: FIRST    TXT   2K : SECOND   TXT   2K"}));
  m.Type("SAVE 1 B:X.COM\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: R/O")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilNewCcpPrompt()) << m.Screen();
  m.CcpCommand("SAVE 1 B:X.COM");
  EXPECT_EQ(Reply("DIR B:X.COM"), (std::vector<std::string>{"B: X        COM   2K"}));
}

// The README's workflow: a disk made from a folder by scripts/mkdisk.sh, inserted, a program on it run.
TEST_F(Cpm, DiskFromAFolderRunsItsProgram) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  testsupport::TempDir folder;
  // LD DE,0109h; LD C,9; CALL 0005h; RET; then the text
  const std::vector<uint8_t> hello = {0x11, 0x09, 0x01, 0x0E, 0x09, 0xCD, 0x05, 0x00, 0xC9};
  const std::string text = "Hello from a folder$";
  std::vector<uint8_t> program(hello);
  program.insert(program.end(), text.begin(), text.end());
  testsupport::WriteFile(folder.file("hello.com"), program);
  testsupport::WriteFile(folder.file("notes.txt"), std::string("Some notes\r\n"));
  disk.Run(std::string(TARVEL_SOURCE_DIR "/scripts/mkdisk.sh '") + folder.path().string() + "' disk.img");
  InsertB();
  EXPECT_EQ(Reply("B:HELLO"), (std::vector<std::string>{"Hello from a folder"}));
  EXPECT_EQ(Reply("DIR B:"), (std::vector<std::string>{"B: HELLO    COM   2K : NOTES    TXT   2K"}));
  EXPECT_EQ(Reply("TYPE B:NOTES.TXT"), (std::vector<std::string>{"Some notes"}));
  // The same image in drive C: is a disk of its own from then on.
  InsertC();
  EXPECT_EQ(Reply("C:HELLO"), (std::vector<std::string>{"Hello from a folder"}));
  m.CcpCommand("SAVE 1 C:ONLYC.COM");
  EXPECT_EQ(Reply("DIR C:ONLYC.COM"), (std::vector<std::string>{"C: ONLYC    COM   2K"}));
  EXPECT_EQ(Reply("DIR B:ONLYC.COM"), (std::vector<std::string>{"NO FILE"}));
  // A name CP/M cannot hold stops the script before it touches the image.
  testsupport::WriteFile(folder.file("much too long.text"), std::string("x"));
  const std::string before = disk.Run("md5sum disk.img");
  EXPECT_NE(std::system(("cd '" + folder.path().string() + "' && PATH='" + kCpmtoolsDir + "':$PATH " +
                         TARVEL_SOURCE_DIR "/scripts/mkdisk.sh . " + disk.Path() + " 2>/dev/null")
                            .c_str()),
            0);
  EXPECT_EQ(disk.Run("md5sum disk.img"), before);
}

// FILETEST's results on a drive: directory codes 0-3 count as success.
void ExpectFileTestResults(const std::map<std::string, std::string>& r, const std::string& entries) {
  const std::map<std::string, std::string> expected = {
      {"seq", "00"},   {"ranw", "00"},   {"ranw64", "00"}, {"zfill", "00"},      {"read", "300"},  {"bad", "0"},
      {"end", "01"},   {"rr1000", "00"}, {"rr1010", "01"}, {"rr2000", "04"},     {"rr1215", "00"}, {"rr1200", "00"},
      {"badrec", "0"}, {"size", "1216"}, {"setr", "3"},    {"entries", entries}, {"old", "FF"},    {"gone", "FF"},
  };
  for (const auto& [name, value] : expected) {
    auto it = r.find(name);
    ASSERT_NE(it, r.end()) << name;
    EXPECT_EQ(it->second, value) << name;
  }
  for (const char* name : {"make", "close", "open", "ren", "new", "del"}) {
    auto it = r.find(name);
    ASSERT_NE(it, r.end()) << name;
    EXPECT_TRUE(it->second >= "00" && it->second <= "03") << name << "=" << it->second;
  }
}

TEST_F(Cpm, FileFunctionsOnAFloppyAndTheFileLeftBehind) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto program = TestProgram("filetest.com");
  disk.Put("FILETEST.COM", program);
  InsertB();
  RunProgram("B:FILETEST");  // from A:, by the drive's name: the program works on A:
  m.CcpCommand("B:");
  RunProgram("FILETEST");  // the later results are the ones read
  ExpectFileTestResults(Results(), "5");
  SaveB();
  EXPECT_EQ(disk.List(), (std::map<std::string, size_t>{{"FILETEST.COM", program.size()}, {"KEEP.DAT", 1216 * 128}}));
  const auto keep = disk.Get("KEEP.DAT");
  ASSERT_EQ(keep.size(), 1216u * 128);
  for (unsigned n = 0; n < 300; ++n) ASSERT_EQ(RecordOf(keep, n), Record(n, n == 64 ? 'Z' : 0)) << n;
  EXPECT_EQ(RecordOf(keep, 1000), Record(1000, 'R'));
  for (unsigned n = 1200; n < 1215; ++n) ASSERT_EQ(RecordOf(keep, n), std::vector<uint8_t>(128, 0)) << n;
  EXPECT_EQ(RecordOf(keep, 1215), Record(1215, 'X'));
}

// On the RAM disk each directory entry holds two extents (EXM 1), on a floppy one.
TEST_F(Cpm, FileFunctionsOnTheRamDisk) {
  SaveProgram(TestProgram("filetest.com"), "FILETEST.COM");
  RunProgram("FILETEST");
  ExpectFileTestResults(Results(), "4");
}

TEST_F(Cpm, FullDirectoryAndFullDiskGiveCpmsErrorsAndKeepTheFiles) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto program = TestProgram("fulltest.com");
  disk.Put("FULLTEST.COM", program);
  InsertB();
  m.CcpCommand("B:");
  RunProgram("FULLTEST", 300 * kSecond);
  const auto r = Results();
  // 128 entries: the program's, KEEP.DAT's and 126 new ones; then KEEP.DAT's next extent finds none
  EXPECT_EQ(r.at("made"), "126");
  EXPECT_EQ(r.at("ranw"), "05");
  // 357 blocks: 2 of the directory, one each for the program and KEEP.DAT, 353 of 16 records for BIG.DAT
  EXPECT_EQ(r.at("big"), "5648");
  EXPECT_EQ(r.at("end"), "02");
  EXPECT_EQ(r.at("next"), "02");
  SaveB();
  EXPECT_EQ(disk.List(), (std::map<std::string, size_t>{
                             {"BIG.DAT", 5648 * 128}, {"FULLTEST.COM", program.size()}, {"KEEP.DAT", 1280}}));
  const auto keep = disk.Get("KEEP.DAT");
  ASSERT_EQ(keep.size(), 10u * 128);
  for (unsigned n = 0; n < 10; ++n) EXPECT_EQ(RecordOf(keep, n), Record(n, 0)) << n;
  const auto big = disk.Get("BIG.DAT");
  ASSERT_EQ(big.size(), 5648u * 128);
  for (unsigned n = 0; n < 5648; ++n) ASSERT_EQ(RecordOf(big, n), Record(n, 0)) << n;
}

// Records 0 .. count-1 as the test programs fill them with the pattern (FILL with 0).
std::vector<uint8_t> PatternFile(unsigned count) {
  std::vector<uint8_t> file;
  for (unsigned n = 0; n < count; ++n) {
    const auto r = Record(n, 0);
    file.insert(file.end(), r.begin(), r.end());
  }
  return file;
}

// A word result "AA/HHLL/BB" as CALLTEST prints it: A must be L and B must be H; gives HL.
unsigned WordResult(const std::string& value) {
  EXPECT_EQ(value.size(), 10u) << value;
  if (value.size() != 10) return 0;
  EXPECT_EQ(value.substr(0, 2), value.substr(5, 2)) << "A is not L: " << value;
  EXPECT_EQ(value.substr(8, 2), value.substr(3, 2)) << "B is not H: " << value;
  return std::stoul(value.substr(3, 4), nullptr, 16);
}

// What programs take from the system besides plain reads and writes (CALLTEST.COM, on B:).
TEST_F(Cpm, PageZeroBiosTableAndTheBdosResultsProgramsRelyOn) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto program = TestProgram("calltest.com");
  const auto seq = PatternFile(4200);  // 33 extents over two modules
  disk.Put("SEQ.DAT", seq);
  disk.Put("OTHER.TXT", std::vector<uint8_t>(10, 'O'), 3);
  for (const char* name : {"W1.DAT", "W2.DAT", "WX.TXT", "VIS.TXT", "RO.TXT"}) {
    disk.Put(name, std::vector<uint8_t>(128, static_cast<uint8_t>(name[0])));
  }
  disk.Put("CALLTEST.COM", program);
  InsertB();
  m.CcpCommand("B:");
  RunProgram("CALLTEST");
  const auto r = Results();
  const auto at = [&](const std::string& name) {
    auto it = r.find(name);
    return it == r.end() ? std::string("(missing)") : it->second;
  };
  // page zero: JP to the BIOS table's warm boot, JP to the BDOS below the top of the programs' memory
  EXPECT_EQ(at("p0"), "C3BD03C3BC00");
  EXPECT_EQ(at("iob"), "00");
  EXPECT_EQ(at("drv"), "01");
  EXPECT_EQ(at("const"), "00");
  EXPECT_EQ(at("bios"), "Q");
  EXPECT_EQ(WordResult(at("f12")), 0x0022u);
  EXPECT_EQ(WordResult(at("f24")), 0x0003u);  // A: and B: logged in
  EXPECT_EQ(WordResult(at("f25")), 1u);
  EXPECT_EQ(WordResult(at("f29")), 0u);
  EXPECT_EQ(WordResult(at("f32")), 0u);
  EXPECT_EQ(WordResult(at("f27")), 0xBDCFu);  // B:'s allocation vector
  EXPECT_GE(WordResult(at("f31")), 0xC000u);  // the DPB, in the system image
  // SPT 36, BSH 4, BLM 15, EXM 0, DSM 356, DRM 127, AL0 C0h, AL1 0, CKS 32, OFF 1
  EXPECT_EQ(at("dpb"), "2400040F0064017F00C00020000100");
  EXPECT_EQ(at("used"), std::to_string(2 + 263 + 6 + (program.size() + 2047) / 2048));
  EXPECT_EQ(at("all"), "128");                    // every entry, free ones and user 3's too
  EXPECT_EQ(at("ents"), std::to_string(32 + 6));  // SEQ.DAT's 33rd extent is in the next module
  EXPECT_EQ(at("mods"), std::to_string(33 + 6));
  EXPECT_EQ(at("files"), "7");
  EXPECT_EQ(at("u0"), "FF");
  EXPECT_TRUE(at("u3") >= "00" && at("u3") <= "03") << at("u3");
  EXPECT_EQ(at("user"), "03");
  // sequential reads across extents and modules
  EXPECT_EQ(at("sopen"), "00");
  EXPECT_EQ(at("read"), "4200");
  EXPECT_EQ(at("bad"), "0");
  EXPECT_EQ(at("end"), "01");
  EXPECT_EQ(at("setr128"), "128");
  EXPECT_EQ(at("setr4096"), "4096");
  EXPECT_EQ(at("setr"), "4200");
  EXPECT_EQ(at("size"), "4200");
  EXPECT_EQ(at("r2"), "00");
  EXPECT_EQ(at("rr4100"), "00");
  EXPECT_EQ(at("rr4300"), "04");
  EXPECT_EQ(at("rr2"), "06");
  EXPECT_EQ(at("again"), "4100");  // a sequential read after a random one reads that record again
  EXPECT_EQ(at("setra"), "4101");
  EXPECT_EQ(at("rbad"), "0");
  EXPECT_EQ(at("rw4500"), "00");
  EXPECT_EQ(at("rsize"), "4501");
  EXPECT_EQ(at("rr4500"), "00");
  EXPECT_EQ(at("rwbad"), "0");
  EXPECT_EQ(at("wleft"), "1");
  for (const char* name : {"u3", "rclose", "rdel", "wdel", "sys", "ro"}) {
    EXPECT_TRUE(at(name) >= "00" && at(name) <= "03") << name << "=" << at(name);
  }
  EXPECT_EQ(at("rofcb"), "80");
  EXPECT_EQ(WordResult(at("rov")), 0x0002u);
  EXPECT_EQ(WordResult(at("f37")), 0u);
  EXPECT_EQ(WordResult(at("rov2")), 0u);
  EXPECT_EQ(WordResult(at("login")), 0x0001u);

  // The system file is not listed; the read-only one cannot be erased.
  EXPECT_EQ(Reply("DIR *.TXT"), (std::vector<std::string>{"B: WX       TXT   2K : RO       TXT   2K"}));
  m.Type("ERA RO.TXT\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: File R/O")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  SaveB();
  EXPECT_EQ(disk.List(), (std::map<std::string, size_t>{{"CALLTEST.COM", program.size()},
                                                        {"OTHER.TXT", 10},
                                                        {"RO.TXT", 128},
                                                        {"SEQ.DAT", seq.size()},
                                                        {"VIS.TXT", 128},
                                                        {"WX.TXT", 128}}));
  EXPECT_EQ(disk.Get("SEQ.DAT"), seq);
}

// The BIOS skips reading a sector before writing into it only inside a block the BDOS has just
// allocated: a new block first written in its middle must not let that reach the next file's block.
TEST_F(Cpm, WritesIntoANewBlockLeaveTheNextBlockAlone) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto next = PatternFile(16);
  disk.Put("HOLE.DAT", PatternFile(16));
  disk.Put("NEXT.DAT", next);
  disk.Put("BLKTEST.COM", TestProgram("blktest.com"));
  InsertB();
  m.CcpCommand("B:");
  RunProgram("BLKTEST");
  const auto r = Results();
  for (const char* name : {"hole", "open", "make", "close"}) {
    EXPECT_TRUE(r.at(name) >= "00" && r.at(name) <= "03") << name << "=" << r.at(name);
  }
  EXPECT_EQ(r.at("new"), "00");
  EXPECT_EQ(r.at("next"), "00");
  SaveB();
  const auto written = disk.Get("NEXT.DAT");
  ASSERT_EQ(written.size(), next.size());
  EXPECT_EQ(RecordOf(written, 0), Record(0, 'B'));
  for (unsigned n = 1; n < 16; ++n) EXPECT_EQ(RecordOf(written, n), RecordOf(next, n)) << n;
  const auto made = disk.Get("NEW.DAT");
  ASSERT_EQ(made.size(), 16u * 128);
  for (unsigned n = 4; n < 16; ++n) EXPECT_EQ(RecordOf(made, n), Record(n, 'A')) << n;
}

// A program that ends right after a write, without closing (the records were allocated before):
// the disk saved from the toolbar at the prompt holds the record, whether the program returned or
// warm booted.
TEST_F(Cpm, AProgramsLastWriteIsOnTheDiskWhenItEnds) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto data = PatternFile(16);
  const auto program = TestProgram("pokerec.com");
  disk.Put("DATA.DAT", data);
  disk.Put("POKEREC.COM", program);
  InsertB();
  std::vector<uint8_t> expected = data;
  const auto written = [&](unsigned n) {
    const auto r = Record(n, 'W');
    std::copy(r.begin(), r.end(), expected.begin() + n * 128);
    SaveB();
    EXPECT_EQ(disk.Get("DATA.DAT"), expected) << "record " << n;
  };
  m.CcpCommand("B:POKEREC 1");  // RET to the CCP
  written(1);
  m.Type("B:POKEREC 2J\r");  // JP 0000h: the warm boot
  ASSERT_TRUE(m.RunUntilNewCcpPrompt()) << m.Screen();
  written(2);
}

// A program may change the DMA address, the user and the drive and return with RET: the prompt and
// the built-in commands work on the drive and user 0004h names, with the buffer at 0080h.
TEST_F(Cpm, ThePromptTakesBackTheDriveUserAndDmaAProgramChanged) {
  m.CcpCommand("B:");
  m.CcpCommand("SAVE 1 KEEP.COM");
  // LD DE,0200h; LD C,26; CALL 5; LD E,3; LD C,32; CALL 5; LD E,0; LD C,14; CALL 5; RET
  SaveProgram({0x11, 0x00, 0x02, 0x0E, 0x1A, 0xCD, 0x05, 0x00, 0x1E, 0x03, 0x0E, 0x20,
               0xCD, 0x05, 0x00, 0x1E, 0x00, 0x0E, 0x0E, 0xCD, 0x05, 0x00, 0xC9},
              "MOVE.COM");
  EXPECT_EQ(Reply("MOVE"), std::vector<std::string>{});
  EXPECT_EQ(m.LastRow(), "B>");
  EXPECT_EQ(Reply("DIR"), (std::vector<std::string>{"B: KEEP     COM   2K : MOVE     COM   2K"}));
}

// Programs own all memory below (0006h): the CCP loads a program that reaches BBFFh and refuses one
// record more, and TPATEST's pattern from its end up to (0006h) survives console output, file
// functions on A: and B: and a BIOS call.
TEST_F(Cpm, ProgramsOwnAllMemoryBelowTheBdosEntry) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const unsigned top = m.Peek(0x0006) | m.Peek(0x0007) << 8;
  ASSERT_EQ(top, 0xBC00u);
  std::vector<uint8_t> whole(top - 0x100, 0);
  whole[0] = 0xC9;  // RET
  whole.back() = 0x5A;
  disk.Put("WHOLE.COM", whole);
  whole.resize(whole.size() + 128);
  disk.Put("OVER.COM", whole);
  disk.Put("DATA.DAT", std::vector<uint8_t>(300, 'D'));
  disk.Put("TPATEST.COM", TestProgram("tpatest.com"));
  InsertB();
  EXPECT_EQ(Reply("B:WHOLE"), std::vector<std::string>{});
  EXPECT_EQ(m.Peek(static_cast<uint16_t>(top - 1)), 0x5A);
  EXPECT_EQ(Reply("B:OVER"), (std::vector<std::string>{"BAD LOAD"}));
  m.Type("B:TPATEST\r");
  ASSERT_TRUE(m.RunUntil([&] { return ScreenHas("tpa + bad=") && m.AtCcpPrompt(); })) << m.Screen();
  EXPECT_TRUE(ScreenHas("tpa + bad=0\n")) << m.Screen();
}

// A program may take 256 bytes below the SP it starts with for its own stack and still call the BDOS:
// LD HL,-n / ADD HL,SP / LD SP,HL, then function 25 and "*" through function 2, then JP 0000h.
TEST_F(Cpm, ProgramsOwnTheStackBelowTheirEntrySp) {
  for (int below : {32, 64, 254}) {  // at 254 the BDOS call's return address is the 256th byte
    const auto n = static_cast<uint16_t>(-below);
    SaveProgram({0x21,
                 static_cast<uint8_t>(n),
                 static_cast<uint8_t>(n >> 8),
                 0x39,
                 0xF9,
                 0x0E,
                 0x19,
                 0xCD,
                 0x05,
                 0x00,
                 0x0E,
                 0x02,
                 0x1E,
                 0x2A,
                 0xCD,
                 0x05,
                 0x00,
                 0xC3,
                 0x00,
                 0x00},
                "DOWN.COM");
    EXPECT_EQ(Reply("DOWN", 2 * kSecond), std::vector<std::string>{"*"}) << below;
  }
}

// The 256 bytes below the entry SP, filled with a pattern by STACKTEST, survive console output, file
// functions and a BIOS call; its RET then reaches the prompt without a warm boot, which would have
// made writable again the drive it set read-only.
TEST_F(Cpm, TheStackBelowTheEntrySpIsLeftAloneAndItsWordReturnsToThePrompt) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  disk.Put("DATA.DAT", std::vector<uint8_t>(300, 'D'));
  disk.Put("STACKTST.COM", TestProgram("stacktest.com"));
  InsertB();
  m.CcpCommand("B:");
  EXPECT_EQ(Reply("STACKTST"), (std::vector<std::string>{"stack + bad=0"}));
  m.Type("SAVE 1 X.COM\r");
  EXPECT_TRUE(m.RunUntilScreenHas("Bdos Err On B: R/O")) << m.Screen();
}

// A batch in A:$$$.SUB: each line is the next command, echoed after the prompt and taken off the file
// before it runs, through built-in commands, programs that return and programs that warm boot; the
// file is gone when the last line has run.
TEST_F(Cpm, BatchRunsItsLinesInOrder) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const std::string hello = "Hello\r\n\x1A";
  disk.Put("HELLO.TXT", {hello.begin(), hello.end()});
  // LD DE,0109h; LD C,9; CALL 0005h; RET; "shown$"
  disk.Put("SHOW.COM", {0x11, 0x09, 0x01, 0x0E, 0x09, 0xCD, 0x05, 0x00, 0xC9, 's', 'h', 'o', 'w', 'n', '$'});
  InsertB();
  SaveProgram({0xC3, 0x00, 0x00}, "BOOT.COM");
  const auto script = StartBatch({"type b:hello.txt", "B:SHOW", "BOOT", "DIR B:SHOW.COM", "SAVE 1 B:AFTER.COM"});
  ASSERT_TRUE(m.RunUntil([&] { return ScreenHas("A>SAVE 1 B:AFTER.COM\nA>") && m.AtCcpPrompt(); }, 20 * kSecond))
      << m.Screen();
  EXPECT_EQ(RowsFrom("A>SCRIPT"),
            (std::vector<std::string>{"A>SCRIPT", "A>type b:hello.txt", "Hello", "A>B:SHOW", "shown", "A>BOOT",
                                      "A>DIR B:SHOW.COM", "B: SHOW     COM   2K", "A>SAVE 1 B:AFTER.COM", "A>"}));
  ScriptResults(m, script);
  EXPECT_EQ(Reply("DIR $$$.SUB"), (std::vector<std::string>{"NO FILE"}));
  EXPECT_EQ(Reply("DIR B:AFTER.COM"), (std::vector<std::string>{"B: AFTER    COM   2K"}));
}

// A key that waits when the CCP has echoed a batch line ends the batch: the line does not run and
// $$$.SUB is deleted.
TEST_F(Cpm, AKeyAtTheConsoleCheckEndsTheBatch) {
  // LD B,0 / LD C,0 / DEC C / JR NZ,-3 / DJNZ -7 / RET: about 0.4 s without looking at the console
  SaveProgram({0x06, 0x00, 0x0E, 0x00, 0x0D, 0x20, 0xFD, 0x10, 0xF9, 0xC9}, "SPIN.COM");
  StartBatch({"SPIN", "SAVE 1 NOTRUN.COM", "SAVE 1 NOTRUN2.COM"});
  ASSERT_TRUE(m.RunUntilScreenHas("A>SPIN\n")) << m.Screen();
  m.Type("x");
  ASSERT_TRUE(m.RunUntil([&] { return ScreenHas("A>SAVE 1 NOTRUN.COM\n") && m.AtCcpPrompt(); })) << m.Screen();
  EXPECT_EQ(Reply("DIR NOTRUN*.COM"), (std::vector<std::string>{"NO FILE"}));
  EXPECT_EQ(Reply("DIR $$$.SUB"), (std::vector<std::string>{"NO FILE"}));
}

// An empty $$$.SUB is deleted at the prompt, and nothing runs.
TEST_F(Cpm, AnEmptyBatchIsDeleted) {
  StartBatch({});
  ASSERT_TRUE(m.RunUntilNewCcpPrompt(20 * kSecond)) << m.Screen();
  EXPECT_EQ(RowsFrom("A>SCRIPT"), (std::vector<std::string>{"A>SCRIPT", "A>"}));
  EXPECT_EQ(Reply("DIR $$$.SUB"), (std::vector<std::string>{"NO FILE"}));
}

// A batch longer than an extent: 260 lines, three extents in two directory entries of A: (two
// extents an entry). Every line runs once and in order: LOG.COM appends its command tail to a log in
// memory, and the lines at the extents' and the entries' edges name themselves.
TEST_F(Cpm, ALongBatchRunsEveryLineOnceInOrder) {
  // LD HL,(7FFEh) / EX DE,HL / LD HL,0080h / LD C,(HL) / LD B,0 / INC BC / LDIR / LD (7FFEh),DE / RET
  SaveProgram(
      {0x2A, 0xFE, 0x7F, 0xEB, 0x21, 0x80, 0x00, 0x4E, 0x06, 0x00, 0x03, 0xED, 0xB0, 0xED, 0x53, 0xFE, 0x7F, 0xC9},
      "LOG.COM");
  m.Poke(0x7FFE, {0x00, 0x80});
  constexpr int kLines = 260;
  const std::set<int> named = {1, 2, 3, 4, 5, 6, 131, 132, 133, 134, 259, 260};
  std::vector<std::string> lines, expected;
  for (int k = 1; k <= kLines; ++k) {
    const std::string tag = named.count(k) ? std::to_string(k) : "-";
    lines.push_back("LOG " + tag);
    expected.push_back(" " + tag);
  }
  StartBatch(lines);
  unsigned size = 0;
  for (const auto& tail : expected) size += 1 + static_cast<unsigned>(tail.size());
  // the log is watched, not the screen: reading the screen costs more than running the machine
  ASSERT_TRUE(m.RunUntil([&] { return (m.Peek(0x7FFE) | m.Peek(0x7FFF) << 8) >= static_cast<int>(0x8000 + size); },
                         300 * kSecond, kSecond / 10))
      << m.Screen();
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  std::vector<std::string> logged;
  const unsigned end = m.Peek(0x7FFE) | m.Peek(0x7FFF) << 8;
  for (unsigned at = 0x8000; at < end && logged.size() <= kLines;) {
    const unsigned n = m.Peek(static_cast<uint16_t>(at));
    std::string tail;
    for (unsigned i = 1; i <= n; ++i) tail += static_cast<char>(m.Peek(static_cast<uint16_t>(at + i)));
    logged.push_back(tail);
    at += n + 1;
  }
  EXPECT_EQ(logged, expected);
  EXPECT_EQ(Reply("DIR $$$.SUB"), (std::vector<std::string>{"NO FILE"}));
}

// DIR puts as many names on a row as the console's width holds, and no blank row between them even
// when a row fills the width.
TEST_F(Cpm, DirFillsTheConsoleWidth) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  constexpr size_t kColumns = 80, kPerRow = (kColumns + 3) / 20;
  std::vector<std::string> expected;
  for (char name = 'A'; name <= 'I'; ++name) {
    disk.Put(std::string(1, name) + ".TXT", std::vector<uint8_t>(10, 'x'));
    const std::string entry = std::string(1, name) + "        TXT   2K";
    if ((name - 'A') % kPerRow == 0) {
      expected.push_back("B: " + entry);
    } else {
      expected.back() += " : " + entry;
    }
  }
  InsertB();
  EXPECT_EQ(Reply("DIR B:"), expected);
}

// A program starts with the stack that the remote debugger's smartload gives a .com file.
TEST_F(Cpm, AProgramStartsWithTheStackSmartloadGives) {
  // LD (0107h),SP; RET; then the word
  SaveProgram({0xED, 0x73, 0x07, 0x01, 0xC9, 0x00, 0x00, 0x00, 0x00}, "SP.COM");
  m.Poke(0x0107, {0, 0});
  EXPECT_EQ(Reply("SP"), std::vector<std::string>{});
  EXPECT_EQ(m.Peek(0x0107) | m.Peek(0x0108) << 8, machine::kProgramStackPointer);
}

// The instruction exerciser, put on a disk with cpmtools and started by name from the CCP.
TEST_F(Cpm, ExerciserRunsFromADisk) {
  if (!HaveCpmtools()) GTEST_SKIP() << "cpmtools is not installed";
  const auto image = testsupport::LoadExerciser();
  if (image.empty()) GTEST_SKIP() << "exerciser not found at " << testsupport::kExerciserPath;
  disk.Put("ZEXDOC.COM", image);
  InsertB();
  m.CcpCommand("B:");
  m.Type("ZEXDOC\r");
  EXPECT_TRUE(m.RunUntilScreenHas("Z80 instruction exerciser\n<adc,sbc> hl,<bc,de,hl,sp>....")) << m.Screen();
}

}  // namespace
}  // namespace e2e
