/*
 * Checks the JSON snapshot of processor state and 64 KB of memory, and the raw memory dump, by
 * comparing files and machine state before and after each call. The fixture fills memory with a
 * known pattern and sets a few registers, so a restored state can be told from a cleared one. A
 * load must be all or nothing: the whole text is judged before the processor or memory changes. A
 * save is repeated with each system call failing in turn and must leave the earlier file. The dump
 * tests change the working directory, since the dump's file name is fixed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug/debuger.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "support/failingOps.h"
#include "testMachine.h"
#include "z80/cpuJson.h"

// Snapshot files through the machine: saves, loads, refused files and failed saves.

namespace machine {
namespace {

using ruzoz240::ComputerType;
using ruzoz240::kSnapshotMemoryChars;

using ruzoz240::testing::LogCapture;
using ruzoz240::testing::MachineTest;

// Binary mode returns the bytes as stored, so sizes and offsets in the text can be compared
// exactly.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// this returns.
void WriteText(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The constructor hands the base fixture's computer over to the machine, so the tests reach it
// through C() and no longer through the base's member.
class SnapshotTest : public MachineTest {
 protected:
  SnapshotTest() {
    // The mapping is changed before the fill, because under the initial one memory reads as a
    // repeated ROM image and would not give the pattern back.
    Map(0x10);
    machine = std::make_unique<Machine>(std::move(computer), debugger);
    // a * 7 alone repeats every 256 bytes; adding the high byte makes neighbouring pages differ.
    // Address 1234h holds 6Ch + 12h = 7Eh.
    for (int a = 0; a < 0x10000; ++a) C().MemWrite(static_cast<uint16_t>(a), static_cast<uint8_t>(a * 7 + (a >> 8)));
    z80::CPU s;
    s.A = 0x12;
    s.B = 0x34;
    s.SP = 0xBEEF;
    s.PC = 0x0100;
    C().SetCPUState(s);
  }
  std::string Path(const char* name) const { return (dir.path() / name).string(); }
  // Serialises the current registers without spaces, in the form the snapshot file uses, so the
  // result can be compared with or pasted into a file's text.
  std::string CpuJson() { return z80::ToJSON(C().GetCPUState()).dump(); }
  ComputerType& C() { return machine->UnlockedComputer(); }

  debug::Debugger debugger;
  std::unique_ptr<Machine> machine;
};

TEST_F(SnapshotTest, SaveWritesCompactJsonAndLoadRestores) {
  const std::string file = Path("snap.json");
  ASSERT_FALSE(machine->SaveSnapshot(file));
  const std::string text = ReadText(file);
  const std::string head = "{\"cpu\":" + CpuJson() + ",\"memory\":\"";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // After the head come two digits for each of 65536 addresses, 131072 characters, and then the
  // closing quote and brace.
  EXPECT_EQ(text.size(), head.size() + kSnapshotMemoryChars + 2);
  EXPECT_EQ(text.substr(text.size() - 2), "\"}");
  EXPECT_EQ(text.find(' '), std::string::npos);
  const std::string mem = text.substr(head.size(), kSnapshotMemoryChars);
  EXPECT_TRUE(std::all_of(mem.begin(), mem.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }));
  EXPECT_EQ(mem, C().memoryAsHexStr());
  // Address a sits at character 2 * a of the memory text, so 1234h is read at 2468h and must be
  // the digits 7E.
  EXPECT_EQ(mem.substr(2 * 0x1234, 2), fmt::format("{:02X}", static_cast<uint8_t>(0x1234 * 7 + 0x12)));

  const z80::CPU saved = C().GetCPUState();
  C().SetCPUState(z80::CPU{});
  // Clearing every third byte is enough to make memory differ from the file, so a load that
  // restored only the registers would be noticed.
  for (int a = 0; a < 0x10000; a += 3) C().MemWrite(static_cast<uint16_t>(a), 0);
  // The cycle counter is not part of the snapshot, and a load leaves it running on from its
  // present value.
  const uint64_t cycles = C().Cycles();
  ASSERT_FALSE(machine->LoadSnapshot(file));
  EXPECT_EQ(C().GetCPUState(), saved);
  EXPECT_EQ(C().memoryAsHexStr(), mem);
  EXPECT_EQ(C().Cycles(), cycles);
}

// Uses the base fixture, because the other one changes the mapping. 4000h characters are 2000h
// bytes, so the 64 KB consist of eight equal 8 KB blocks.
TEST_F(MachineTest, SnapshotOfTheMonitorMappingRepeatsItsImage) {
  const std::string mem = computer->memoryAsHexStr();
  const std::string first = mem.substr(0, 0x4000);
  for (size_t i = 1; i < 8; ++i) EXPECT_EQ(mem.substr(i * 0x4000, 0x4000), first) << i;
}

TEST_F(SnapshotTest, LoadIgnoresLetterCaseOfMembersAndDigits) {
  z80::CPU s;
  s.PC = 0x4321;
  s.H = 0x99;
  std::string mem = C().memoryAsHexStr();
  // Places letters among the first digits, so the test does not depend on the pattern having any
  // at addresses 0 and 1.
  mem.replace(0, 4, "ab0f");
  std::transform(mem.begin(), mem.end(), mem.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  std::string cpu = z80::ToJSON(s).dump();
  std::transform(cpu.begin(), cpu.end(), cpu.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  // Memory comes before the processor here and an unknown member follows, so neither the order nor
  // extra members may matter.
  WriteText(Path("lower.json"), "{\"Memory\":\"" + mem + "\",\"CPU\":" + cpu + ",\"extra\":1}");
  ASSERT_FALSE(machine->LoadSnapshot(Path("lower.json")));
  EXPECT_EQ(C().GetCPUState().PC, 0x4321);
  EXPECT_EQ(C().MemRead(0x0000), 0xAB);
  EXPECT_EQ(C().MemRead(0x0001), 0x0F);
}

TEST_F(SnapshotTest, AFailedLoadChangesNothing) {
  const std::string good = C().memoryAsHexStr();
  std::string badPair = good;
  // Characters 10 and 11 belong to address 5, which is the address the message must give.
  badPair.replace(10, 2, "zz");
  std::string badLast = good;
  // Spoils only the very last digit, the low half of FFFFh. Memory written while the digits were
  // still being decoded would already have changed by then.
  badLast.replace(kSnapshotMemoryChars - 1, 1, "g");
  z80::CPU other;
  // A program counter unlike the fixture's 0100h reveals a load that applies the processor before
  // it has checked the memory text.
  other.PC = 0x7777;
  const std::string cpu = z80::ToJSON(other).dump();

  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
    std::string error;
  };
  const Case cases[] = {
      {"no file", "", "No such file or directory"},
      {"not JSON", "this is not json", "parse error"},
      {"truncated JSON", "{\"cpu\":{", "parse error"},
      {"not an object", "[1,2]", "snapshot is not a JSON object"},
      {"no cpu", "{\"memory\":\"" + good + "\"}", "snapshot has no cpu member"},
      {"cpu not an object", "{\"cpu\":5,\"memory\":\"" + good + "\"}", "snapshot cpu member is not an object"},
      {"cpu member of the wrong type", "{\"cpu\":{\"a\":\"x\"},\"memory\":\"" + good + "\"}", "cannot unmarshal"},
      {"no memory", "{\"cpu\":" + cpu + "}", "snapshot has no memory member"},
      {"memory not text", "{\"cpu\":" + cpu + ",\"memory\":7}", "snapshot memory member is not a string"},
      {"memory too short", "{\"cpu\":" + cpu + ",\"memory\":\"" + good.substr(1) + "\"}",
       "snapshot memory holds 131071 characters, 131072 are needed"},
      {"bad pair at 0005h", "{\"cpu\":" + cpu + ",\"memory\":\"" + badPair + "\"}",
       "invalid hexadecimal byte \"zz\" at address 0005h"},
      {"bad last digit", "{\"cpu\":" + cpu + ",\"memory\":\"" + badLast + "\"}", "at address FFFFh"},
  };
  const z80::CPU before = C().GetCPUState();
  for (const auto& c : cases) {
    const std::string file = Path("bad.json");
    // Every case uses the same file name, so the earlier file is removed first; otherwise a case
    // without a file would find the text of another one.
    std::filesystem::remove(file);
    if (!c.text.empty()) WriteText(file, c.text);
    LogCapture log;
    auto err = machine->LoadSnapshot(file);
    ASSERT_TRUE(err) << c.what;
    EXPECT_NE(err.message().find(c.error), std::string::npos) << c.what << ": " << err.message();
    EXPECT_EQ(C().GetCPUState(), before) << c.what;
    EXPECT_EQ(C().memoryAsHexStr(), good) << c.what;
  }
}

// The memory text goes past the JSON decoder when it can; the outcome is the decoder's in every case:
// the member that counts, escapes, nesting, and the decoder's own message for a text it refuses.
TEST_F(SnapshotTest, TheMemoryTextReadsAsTheDecoderReadsIt) {
  // Gives a full-length text whose first digit marks it: '4' makes byte 0 equal 40h and all others
  // 0. Reading address 0 then tells which memory member was used.
  auto memory = [](char first) { return std::string(1, first) + std::string(kSnapshotMemoryChars - 1, '0'); };
  const std::string cpu = CpuJson();
  struct Case {
    const char* what;
    std::string text;
    int firstByte;  // -1: an error, the decoder's own
  };
  const Case cases[] = {
      {"plain", "{\"cpu\":" + cpu + ",\"memory\":\"" + memory('1') + "\"}", 0x10},
      {"white space", "{ \"cpu\" : " + cpu + " ,\n \"MEMORY\" :\t\"" + memory('2') + "\" }", 0x20},
      {"the last of two wins",
       "{\"memory\":\"" + memory('3') + "\",\"cpu\":" + cpu + ",\"Memory\":\"" + memory('4') + "\"}", 0x40},
      {"a nested memory does not count",
       "{\"x\":{\"memory\":\"" + memory('5') + "\"},\"cpu\":" + cpu + ",\"memory\":\"" + memory('6') + "\"}", 0x60},
      {"an array value does not count", "{\"cpu\":" + cpu + ",\"memory\":[\"" + memory('7') + "\"]}", -1},
      {"an escape elsewhere", "{\"n\":\"a\\\"b\",\"cpu\":" + cpu + ",\"memory\":\"" + memory('8') + "\"}", 0x80},
      {"an escape inside", "{\"cpu\":" + cpu + ",\"memory\":\"\\u0041" + memory('9').substr(1) + "\"}", 0xA0},
      {"a syntax error after it", "{\"cpu\":" + cpu + ",\"memory\":\"" + memory('A') + "\",}", -1},
      {"a syntax error before it", "{\"cpu\":" + cpu + ",,\"memory\":\"" + memory('B') + "\"}", -1},
      {"a key that is not memory", "{\"cpu\":" + cpu + ",\"memoryx\":\"" + memory('C') + "\"}", -1},
  };
  for (const auto& c : cases) {
    // EEh is not the first byte of any text in the table, so finding it after a refused load
    // proves that memory was not touched.
    C().MemWrite(0, 0xEE);
    WriteText(Path("s.json"), c.text);
    LogCapture quiet;
    const common::Error err = machine->LoadSnapshot(Path("s.json"));
    if (c.firstByte >= 0) {
      EXPECT_FALSE(err) << c.what << ": " << err.message();
      EXPECT_EQ(C().MemRead(0), c.firstByte) << c.what;
      continue;
    }
    ASSERT_TRUE(err) << c.what;
    EXPECT_EQ(C().MemRead(0), 0xEE) << c.what;
    // What the decoder says of the whole text, when it refuses it: the same place in the same words.
    std::string decoder;
    // Parsing throws only for the two syntax errors. The array value and the key memoryx are valid
    // JSON, so for them the string stays empty and just the failure and the untouched byte are
    // checked.
    try {
      const auto doc = nlohmann::ordered_json::parse(c.text);
      (void)doc;
    } catch (const std::exception& e) {
      decoder = e.what();
    }
    if (!decoder.empty()) {
      // The first 80 characters include the line and column the parser reports, so the position
      // has to agree and not only the kind of error.
      EXPECT_EQ(err.message().substr(0, 80), decoder.substr(0, 80)) << c.what;
    }
  }
}

TEST_F(SnapshotTest, BadHexPairIsLoggedAtLevelE) {
  std::string mem = C().memoryAsHexStr();
  // One wrong digit spoils the pair: x1 at characters 10 and 11 is reported for address 5,
  // although its second digit is good.
  mem.replace(10, 2, "x1");
  WriteText(Path("bad.json"), "{\"cpu\":" + CpuJson() + ",\"memory\":\"" + mem + "\"}");
  LogCapture log;
  EXPECT_TRUE(machine->LoadSnapshot(Path("bad.json")));
  EXPECT_TRUE(log.Contains("[E]"));
  EXPECT_TRUE(log.Contains("address 0005h"));
}

TEST_F(SnapshotTest, ASaveFailingAtAnyStepKeepsTheOldSnapshot) {
  const std::string file = Path("snap.json");
  ASSERT_FALSE(machine->SaveSnapshot(file));
  const std::string old = ReadText(file);
  // Changes one byte so the new snapshot differs from the old; with equal texts the comparisons
  // below could not tell a kept file from a replaced one.
  C().MemWrite(0x1234, 0x99);
  // A failing index of -1 matches no call, so this run succeeds and only counts the calls. At
  // 50,000 bytes a write, the text of over 131,072 characters needs at least three writes, which
  // gives failures between them as well.
  testsupport::FailingWriteOps counting(-1, 50'000);
  ASSERT_FALSE(WriteSnapshot(file, C().TakeSnapshot(), counting.ops()));
  const std::string fresh = ReadText(file);
  ASSERT_NE(fresh, old);
  for (int k = 0; k < counting.calls(); ++k) {
    // The counting run has left the new snapshot in the file, so the old text is put back before
    // each round.
    WriteText(file, old);
    testsupport::FailingWriteOps f(k, 50'000);
    EXPECT_TRUE(WriteSnapshot(file, C().TakeSnapshot(), f.ops())) << k;
    EXPECT_EQ(ReadText(file), old) << "step " << k;
  }
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 3u) << "the two ROM images and the snapshot, no temporary";
}

// The message is searched for the system's reason only, so the test does not fix how the path is
// worded.
TEST_F(SnapshotTest, SaveToAnUnwritablePathIsAnError) {
  auto err = machine->SaveSnapshot((dir.path() / "missing" / "snap.json").string());
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("No such file or directory"), std::string::npos) << err.message();
}

// Dump writes into the working directory, so these run inside the temporary one.
class DumpTest : public SnapshotTest {
 protected:
  // The old directory is remembered before the change. The destructor returns to it before the
  // base fixture is destroyed, so the process does not stay in a directory that is about to go
  // away.
  DumpTest() : previous(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
  ~DumpTest() override { std::filesystem::current_path(previous); }
  std::filesystem::path previous;
};

// The end is start + length in 16 bits and is itself excluded; an end below the start gives an
// empty file. F000h + 2000h wraps to 1000h, so nothing is written, while FFF0h + 000Fh = FFFFh
// gives the 15 bytes up to FFFEh.
TEST_F(DumpTest, WritesTheRangeUpToItsWrappedEnd) {
  struct Case {
    uint16_t start, length;
    uint16_t first;
    size_t count;
  };
  const Case cases[] = {
      {0x0000, 0x0000, 0, 0},           {0x0100, 0x0010, 0x0100, 16}, {0xF000, 0x2000, 0, 0},
      {0xFFF0, 0x0010, 0, 0},           {0xFFF0, 0x000F, 0xFFF0, 15}, {0x1000, 0xFFFF, 0, 0},
      {0x0000, 0xFFFF, 0x0000, 0xFFFF},
  };
  for (const auto& c : cases) {
    // The file starts with other content, so the empty ranges also show that it is truncated and
    // not left alone.
    WriteText("dump.dat", "old content");
    LogCapture log;
    machine->Dump(c.start, c.length);
    const std::string got = ReadText("dump.dat");
    ASSERT_EQ(got.size(), c.count) << c.start << "+" << c.length;
    for (size_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(static_cast<uint8_t>(got[i]), C().MemRead(static_cast<uint16_t>(c.first + i)));
    }
    EXPECT_TRUE(log.Contains("Memory dump saved successfully"));
  }
}

// A directory under the dump's name cannot be replaced by a file. The refusal is logged once with
// its own reason, without the general failure line and without the success line.
TEST_F(DumpTest, FailureToOpenIsLogged) {
  std::filesystem::create_directory("dump.dat");
  LogCapture log;
  machine->Dump(0x0100, 0x10);
  EXPECT_TRUE(log.Contains("[E]"));
  EXPECT_FALSE(log.Contains("saved successfully"));
  EXPECT_TRUE(log.Has("E", "dump.dat: not a regular file"));
  EXPECT_FALSE(log.Contains("Save memory dump failed"));
}

}  // namespace
}  // namespace machine
