// The commands that name files, over TCP: quoted names with blanks for each of them, smartload by the
// file's extension, and save-binary.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/program.h"
#include "support/intelHex.h"
#include "support/tempDir.h"
#include "zrcpFixture.h"

namespace zrcptest {
namespace {

using testsupport::HexRecord;
using testsupport::ReadFile;

// Adds a folder with a blank in its name to the ZrcpTest fixture, along with helpers that look at
// the machine directly through With. Commands go in over the connection while results are read
// past it, so a check does not rest on another remote command replying correctly.
class FilesTest : public ZrcpTest {
 protected:
  // The path in spaced is set when the fixture is constructed, but the folder itself exists only
  // after this runs; a test that writes to Spaced(...) depends on it.
  void SetUp() override {
    ZrcpTest::SetUp();
    std::filesystem::create_directory(spaced);
  }
  std::string Spaced(const std::string& name) const { return (spaced / name).string(); }
  // Reads a little-endian word: 34h at a and 12h at a + 1 give 1234h. The shift binds tighter than
  // the OR, and the cast wraps the second address from FFFFh to 0000h.
  uint16_t Word(uint16_t a) {
    return With(
        [&](auto& m) { return static_cast<uint16_t>(m.MemRead(a) | m.MemRead(static_cast<uint16_t>(a + 1)) << 8); });
  }
  // Gives n bytes as upper-case hex, two digits each with no separators, so 0x0A appears as "0A".
  // Addresses wrap after FFFFh.
  std::string Bytes(uint16_t a, size_t n) {
    return With([&](auto& m) {
      std::string out;
      for (size_t i = 0; i < n; ++i) out += fmt::format("{:02X}", m.MemRead(static_cast<uint16_t>(a + i)));
      return out;
    });
  }
  z80::CPU State() {
    return With([](auto& m) { return m.GetCPUState(); });
  }

  // Initialised from dir, so dir has to be constructed before this member.
  const std::filesystem::path spaced = dir.path() / "a dir";
};

// Every command that takes a file name takes it in double quotes, blanks and all; the unquoted forms
// read as they always did.
TEST_F(FilesTest, QuotedNamesWithBlanksWorkForEveryFileCommand) {
  auto c = Connect();
  testsupport::WriteFile(Spaced("a b.bin"), std::vector<uint8_t>{0x11, 0x22, 0x33});
  EXPECT_EQ(Text(*c, "load-binary \"" + Spaced("a b.bin") + "\" 32768 3"), "");
  EXPECT_EQ(Bytes(0x8000, 3), "112233");
  // Without a length the whole file is loaded, here at 36864 = 9000h, clear of the copy already at
  // 8000h.
  EXPECT_EQ(Text(*c, "load-binary \"" + Spaced("a b.bin") + "\" 36864"), "");
  EXPECT_EQ(Bytes(0x9000, 3), "112233");
  // The fields after a quoted name are the fields as before: two blanks give an empty one.
  EXPECT_EQ(Text(*c, "load-binary \"" + Spaced("a b.bin") + "\"  256"), "ERROR loading file");
  // A quoted name alone is refused: load-binary needs an address as well.
  EXPECT_EQ(Text(*c, "load-binary \"" + Spaced("a b.bin") + "\""), "ERROR loading file");
  // Unquoted, the name ends at the first blank.
  EXPECT_EQ(Text(*c, "load-binary " + Spaced("a b.bin") + " 256"), "ERROR loading file");

  EXPECT_EQ(Text(*c, "save-binary 32768 3 \"" + Spaced("out 1.bin") + "\""), "");
  EXPECT_EQ(ReadFile<std::string>(Spaced("out 1.bin")), "\x11\x22\x33");
  EXPECT_EQ(Text(*c, "save-binary 32768 2 " + Spaced("out 2.bin")), "");  // the name is the rest of the line
  EXPECT_EQ(ReadFile<std::string>(Spaced("out 2.bin")), "\x11\x22");

  // 4660 is 1234h. PC is set to 1 after the save and again before smartload, so finding 1234h
  // later proves that each load restored it.
  Text(*c, "set-register PC=4660");
  EXPECT_EQ(Text(*c, "snapshot-save \"" + Spaced("s 1.json") + "\""), "");
  EXPECT_TRUE(std::filesystem::exists(Spaced("s 1.json")));
  // The quotes must be stripped from the name, not end up as part of a path on disk.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "\"a dir"));
  Text(*c, "set-register PC=1");
  EXPECT_EQ(Text(*c, "snapshot-load \"" + Spaced("s 1.json") + "\""), "");
  EXPECT_EQ(State().PC, 0x1234);
  Text(*c, "set-register PC=1");
  EXPECT_EQ(Text(*c, "smartload \"" + Spaced("s 1.json") + "\""), "");
  EXPECT_EQ(State().PC, 0x1234);
  // The same quoted form with a .bin file: smartload takes no address and puts the bytes at 0000h.
  EXPECT_EQ(Text(*c, "smartload \"" + Spaced("a b.bin") + "\""), "");
  EXPECT_EQ(Bytes(0, 3), "112233");
  // A name in quotes that is not the whole text is taken as it stands, quotes included.
  EXPECT_TRUE(Text(*c, "snapshot-load \"" + Spaced("s 1.json") + "\" x").starts_with("Error load snapshot: open \""));
}

// The parts build on each other over one connection: the steps after the first loop run the
// program loaded last, and the PC set before the HEX files must survive both them and the raw
// image. Names in mixed case show that the extension is matched without regard to case.
TEST_F(FilesTest, SmartloadByExtension) {
  auto c = Connect();
  const std::vector<uint8_t> program = {0x3E, 0x07, 0xC9};  // LD A,7; RET
  for (const char* name : {"prog.com", "PROG.COM", "Prog.Com"}) {
    SCOPED_TRACE(name);
    // Fills 38 bytes with FFh (76 digits from 92 = 5Ch), so the zeros and blanks expected below
    // must have been written by smartload in this round, not left from an earlier one.
    Text(*c, "write-memory-raw 92 " + std::string(2 * (0x82 - 0x5C), 'F'));  // 005Ch-0081h
    // 4660 is 1234h, which puts 12h in B for the check that loading a program leaves it alone.
    Text(*c, "set-register BC=4660");
    testsupport::WriteFile(dir.file(name), program);
    EXPECT_EQ(Text(*c, "smartload " + dir.file(name)), "");
    EXPECT_EQ(Bytes(0x0100, 3), "3E07C9");
    const z80::CPU s = State();
    EXPECT_EQ(s.PC, machine::kProgramStart);
    EXPECT_EQ(s.SP, machine::kProgramStackPointer);
    EXPECT_EQ(s.B, 0x12) << "other registers stay";
    EXPECT_EQ(Word(s.SP), 0x0000) << "the program returns to the warm boot";
    // Page zero as an empty command line leaves it: no tail, two file control blocks without a name.
    EXPECT_EQ(Bytes(0x0080, 2), "0000");
    // One 16-byte control block: a zero drive byte, eleven blanks (20h) for name and type, then
    // four zero bytes. The two blocks lie back to back at 005Ch and 006Ch, which makes 007Ch the
    // first byte after them.
    const std::string fcb =
        "00"
        "2020202020202020202020"
        "00000000";
    EXPECT_EQ(Bytes(0x005C, 16), fcb);
    EXPECT_EQ(Bytes(0x006C, 16), fcb);
    EXPECT_EQ(Bytes(0x007C, 1), "00");
  }
  // The program runs and returns to 0000h.
  Text(*c, "cpu-step");
  // The first step ran LD A,7; this one runs RET, which pops the zero word checked above and so
  // lands at 0000h.
  Text(*c, "cpu-step");
  EXPECT_EQ(State().PC, 0x0000);
  EXPECT_EQ(State().A, 7);

  // Intel HEX: the records where they say, PC unchanged.
  Text(*c, "set-register PC=64");
  // Covers the edges of the format: an upper address of zero is accepted, two bytes at FFFEh end
  // exactly at FFFFh, the start address 0100h in the type 05 record does not reach PC, and text
  // after the end record is ignored.
  const std::string hex = HexRecord(0x0000, 0x04, {0x00, 0x00}) + HexRecord(0x4000, 0x00, {0xDE, 0xAD}) +
                          HexRecord(0x4002, 0x00, {0xBE, 0xEF}) + HexRecord(0xFFFE, 0x00, {0x12, 0x34}) +
                          HexRecord(0x0000, 0x05, {0x00, 0x00, 0x01, 0x00}) + HexRecord(0, 0x01, {}) +
                          "anything after the end\n";
  for (const char* name : {"code.hex", "CODE.HEX"}) {
    testsupport::WriteFile(dir.file(name), hex);
    // Clears 4000h-4003h so that the second name cannot pass on bytes loaded under the first.
    Text(*c, "write-memory-raw 16384 00000000");
    EXPECT_EQ(Text(*c, "smartload " + dir.file(name)), "") << name;
    EXPECT_EQ(Bytes(0x4000, 4), "DEADBEEF");
    EXPECT_EQ(Bytes(0xFFFE, 2), "1234");
    EXPECT_EQ(State().PC, 0x0040);
  }

  // A raw image at 0000h, PC unchanged.
  testsupport::WriteFile(dir.file("image.BIN"), std::vector<uint8_t>{0xAA, 0xBB});
  EXPECT_EQ(Text(*c, "smartload " + dir.file("image.BIN")), "");
  EXPECT_EQ(Bytes(0, 2), "AABB");
  EXPECT_EQ(State().PC, 0x0040);

  // A snapshot, as snapshot-load does, errors included.
  Text(*c, "set-register PC=291");
  EXPECT_EQ(Text(*c, "snapshot-save " + dir.file("s.json")), "");
  Text(*c, "set-register PC=0");
  // Only s.json was saved. Where file names are case-sensitive, s.JSON does not exist and both
  // commands must give the same error; elsewhere both load the same file. The comparison holds
  // either way.
  EXPECT_EQ(Text(*c, "smartload " + dir.file("s.JSON")), Text(*c, "snapshot-load " + dir.file("s.JSON")));
  EXPECT_EQ(Text(*c, "smartload " + dir.file("s.json")), "");
  EXPECT_EQ(State().PC, 0x0123);
}

TEST_F(FilesTest, SmartloadRefusesWhatItCannotLoadAndChangesNothing) {
  auto c = Connect();
  testsupport::WriteFile(dir.file("notes.txt"), std::string("hello"));
  testsupport::WriteFile(dir.file("noext"), std::string("hello"));
  // One byte more than fits between 0100h and kProgramMemoryTop, the smallest program that is too
  // large.
  testsupport::WriteFile(dir.file("big.com"), std::vector<uint8_t>(machine::kProgramMemoryTop - 0x100 + 1, 0x76));
  // The first record is good and the second is not: its bytes add up to 142h, so its checksum
  // would have to be BEh, not 00. Since memory must stay unchanged, the good record may not be
  // written before the whole file has been checked.
  testsupport::WriteFile(dir.file("bad.hex"), HexRecord(0x4000, 0, {1, 2}) + ":0240000001FF00\r\n");
  testsupport::WriteFile(dir.file("open.hex"), HexRecord(0x4000, 0, {1, 2}));
  testsupport::WriteFile(dir.file("wide.hex"), HexRecord(0, 4, {0, 1}) + HexRecord(0, 0, {1}) + HexRecord(0, 1, {}));
  // The first byte would fit at FFFFh and the second would not; unlike save-binary, a HEX record
  // does not wrap to 0000h.
  testsupport::WriteFile(dir.file("wrap.hex"), HexRecord(0xFFFF, 0, {1, 2}) + HexRecord(0, 1, {}));
  ASSERT_EQ(::mkfifo(dir.file("fifo.com").c_str(), 0600), 0);
  const std::string kind = ": smartload takes a .com, .hex, .bin or .json file";
  struct Case {
    std::string name;
    std::string reply;
  } cases[] = {
      {"notes.txt", "ERROR loading file: " + dir.file("notes.txt") + kind},
      {"noext", "ERROR loading file: " + dir.file("noext") + kind},
      {"missing.com", "ERROR loading file: open " + dir.file("missing.com") + ": No such file or directory"},
      {"fifo.com", "ERROR loading file: " + dir.file("fifo.com") + ": not a regular file"},
      {"big.com", "ERROR loading file: " + dir.file("big.com") + ": larger than " +
                      std::to_string(machine::kProgramMemoryTop - 0x100) + " bytes"},
      {"bad.hex", "ERROR loading file: " + dir.file("bad.hex") + ": line 2: bad checksum"},
      {"open.hex", "ERROR loading file: " + dir.file("open.hex") + ": no end-of-file record"},
      {"wide.hex", "ERROR loading file: " + dir.file("wide.hex") + ": line 1: an address beyond FFFFh"},
      {"wrap.hex", "ERROR loading file: " + dir.file("wrap.hex") + ": line 1: data beyond FFFFh"},
      {"missing.json", "Error load snapshot: open " + dir.file("missing.json") + ": No such file or directory"},
  };
  // Taken once before all the cases and compared once after them, so a change made by any refused
  // file shows up, though not which file made it.
  const auto before = With([](auto& m) { return m.TakeSnapshot(); });
  LogCapture quiet;
  for (const auto& k : cases) EXPECT_EQ(Text(*c, "smartload " + dir.file(k.name)), k.reply) << k.name;
  const auto after = With([](auto& m) { return m.TakeSnapshot(); });
  EXPECT_TRUE(after.cpu == before.cpu);
  EXPECT_TRUE(after.memory == before.memory);
}

TEST_F(FilesTest, SaveBinaryWritesTheVisibleBytes) {
  auto c = Connect();
  // 65534 is FFFEh. Different bytes on either side of the wrap make their order in the saved file
  // show where each was read.
  Text(*c, "write-memory-raw 65534 A1A2");
  Text(*c, "write-memory-raw 0 B1B2");
  struct Case {
    const char* params;  // the name follows
    size_t size;
    std::string head;  // the first bytes
  } cases[] = {
      {"65534 4", 4, "\xA1\xA2\xB1\xB2"},  // wraps after FFFFh
      {"FFFEH 0x3", 3, "\xA1\xA2\xB1"},
      {"0 0", 0, ""},
      {"0 65536", 65536, "\xB1\xB2"},
  };
  // The cases share one output file, so a shorter save must also drop the old contents: three
  // bytes after four must leave a file of three.
  for (const auto& k : cases) {
    const std::string file = dir.file("out.bin");
    EXPECT_EQ(Text(*c, std::string("save-binary ") + k.params + " " + file), "") << k.params;
    const std::string got = ReadFile<std::string>(file);
    EXPECT_EQ(got.size(), k.size) << k.params;
    EXPECT_EQ(got.substr(0, k.head.size()), k.head) << k.params;
  }
  LogCapture log;
  // In order: a length above 65536, an address above FFFFh, an address that is no number, no name,
  // an empty quoted name and a negative length.
  for (const std::string& bad :
       {std::string("save-binary 0 65537 ") + dir.file("x.bin"),
        std::string("save-binary 65536 1 ") + dir.file("x.bin"), std::string("save-binary zz 1 ") + dir.file("x.bin"),
        std::string("save-binary 0 1"), std::string("save-binary 0 1 \"\""),
        std::string("save-binary 0 -1 ") + dir.file("x.bin")}) {
    EXPECT_EQ(Text(*c, bad), "ERROR saving file") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));
  EXPECT_TRUE(log.Has("E", "Invalid save parameters: 0 1"));
  // Files that cannot be written: the error is logged, the connection goes on.
  for (const std::string& name : {dir.file("no/such/dir.bin"), spaced.string()}) {
    // The first name lies in a folder that does not exist; the second is itself a folder.
    EXPECT_EQ(Text(*c, "save-binary 0 2 " + name), "ERROR saving file") << name;
  }
  EXPECT_TRUE(log.Has("E", "Error writing file: " + spaced.string() + ": not a regular file"));
  EXPECT_EQ(Text(*c, "get-version"), "12.1");
}

}  // namespace
}  // namespace zrcptest
