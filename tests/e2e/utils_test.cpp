// The utilities disk in drive C: on our CP/M: PIP, STAT, SUBMIT, DUMP and XFER at work on disks that
// cpmtools makes and reads on the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cpmdisk.h"
#include "machine.h"
#include "support/intelHex.h"

namespace e2e {
namespace {

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::string>;

Bytes Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// Bytes that no two files of a test share.
Bytes Noise(size_t size, unsigned seed) {
  Bytes b(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& byte : b) {
    x = x * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(x >> 16);
  }
  return b;
}

// A file as CP/M keeps it: whole records, the last filled up with Ctrl+Z.
Bytes Records(Bytes b, uint8_t fill = 0x1A) {
  b.resize((b.size() + 127) / 128 * 128, fill);
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// B: holds a disk the test makes with cpmtools; C: a copy of the utilities disk the build wrote.
class Utils : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
    ASSERT_FALSE(m.M().LoadFloppy(1));
  }

  static config::TarvelConfig Config(const CpmDisk& diskB, const CpmDisk& diskC) {
    config::TarvelConfig conf;
    conf.FDC.FloppyB = diskB.Path();
    conf.FDC.FloppyC = diskC.Path();
    return conf;
  }

  void InsertB() { ASSERT_FALSE(m.M().LoadFloppy(0)); }
  void SaveB() { ASSERT_FALSE(m.M().SaveFloppy(0)); }
  void SaveC() { ASSERT_FALSE(m.M().SaveFloppy(1)); }

  // The running program waits in the console input: the monitor's loop from CI1 to CI2.
  bool WaitsForKey() {
    static const auto symbols = [] {
      std::map<std::string, uint16_t> found;
      std::istringstream in(ReadFile<std::string>(TARVEL_BINARY_DIR "/rom/MON_v5.bin.sym"));
      std::string name, equ, value;
      while (in >> name >> equ >> value) found[name] = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
      return found;
    }();
    const uint16_t pc = m.C().GetCPUState().PC;
    return pc >= symbols.at("CI1") && pc < symbols.at("CI2");
  }

  // Types `text` once the program asks for a key: one typed while it works at the disks would make way
  // for the next after a while.
  void TypeWhenAsked(const std::string& text) {
    ASSERT_TRUE(m.RunUntil([&] { return WaitsForKey(); })) << m.Screen();
    m.Type(text);
  }

  // Runs until the CCP's prompt waits for a command. The screen, which costs far more to read than
  // the machine to run, is looked at only while the console waits.
  bool RunUntilPrompt(uint64_t limit = 120 * kSecond) {
    return m.RunUntil([&] { return WaitsForKey() && m.AtCcpPrompt(); }, limit, 2000);
  }

  // The rows a command printed: those after its own row, up to the new prompt.
  Rows Reply(const std::string& line) {
    m.Type(line + "\r");
    EXPECT_TRUE(RunUntilPrompt()) << "no prompt after " << line << "\n" << m.Screen();
    return Printed(line);
  }

  // The rows after the last row that ends with `line`, up to the prompt at the bottom.
  Rows Printed(const std::string& line) {
    const auto rows = m.Rows();
    auto last = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return !r.empty(); });
    auto it = last + 1;
    while (it != rows.rend() &&
           !(it->size() >= line.size() && it->compare(it->size() - line.size(), line.size(), line) == 0))
      ++it;
    if (it == rows.rend()) return {"(command row not found)"};
    return {it.base(), last.base() - 1};
  }

  CpmDisk b;
  CpmDisk c{TARVEL_UTILS_IMAGE};
  Machine m{Config(b, c)};
};

// Used blocks of the disk as fsck.cpm counts them.
unsigned UsedBlocks(CpmDisk& disk) {
  const std::string out = disk.Run("fsck.cpm -f tarvel -n disk.img");
  const auto at = out.find("/357 blocks");
  EXPECT_NE(at, std::string::npos) << out;
  if (at == std::string::npos) return 0;
  const auto start = out.rfind(' ', at) + 1;
  return static_cast<unsigned>(std::stoul(out.substr(start, at - start)));
}

// The directory entries of user 0's file NAME.TYP in the image (the directory: track 1, 128 entries).
std::vector<Bytes> Entries(const std::string& image, const std::string& name) {
  const auto disk = ReadFile(image);
  std::string want(11, ' ');
  const auto dot = name.find('.');
  want.replace(0, std::min<size_t>(dot, 8), name.substr(0, dot));
  if (dot != std::string::npos) want.replace(8, name.size() - dot - 1, name.substr(dot + 1));
  std::vector<Bytes> found;
  for (size_t e = 0; e < 128; ++e) {
    const auto entry = disk.begin() + 36 * 128 + 32 * e;
    std::string entryName;
    for (int i = 1; i <= 11; ++i) entryName += static_cast<char>(entry[i] & 0x7F);
    if (entry[0] == 0 && entryName == want) found.emplace_back(entry, entry + 32);
  }
  return found;
}

// " 0A 0B ..." for DUMP's rows.
std::string Hex(const Bytes& bytes, size_t from, size_t count) {
  std::string s;
  char two[4];
  for (size_t i = from; i < from + count; ++i) {
    std::snprintf(two, sizeof two, " %02X", bytes[i]);
    s += two;
  }
  return s;
}

// Intel HEX of the parts, each bytes at an address: 16 bytes a record, an extended linear address
// record wherever the upper 16 bits change, CR LF line ends, the end record.
std::string IntelHex(const std::vector<std::pair<uint32_t, Bytes>>& parts) {
  std::string hex;
  uint32_t upper = 0;
  for (const auto& [base, data] : parts) {
    for (size_t at = 0; at < data.size(); at += 16) {
      const uint32_t address = base + static_cast<uint32_t>(at);
      if (address >> 16 != upper) {
        upper = address >> 16;
        hex += testsupport::HexRecord(0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
      }
      const auto from = data.begin() + static_cast<std::ptrdiff_t>(at);
      hex += testsupport::HexRecord(
          static_cast<uint16_t>(address), 0,
          Bytes(from, from + static_cast<std::ptrdiff_t>(std::min<size_t>(16, data.size() - at))));
    }
  }
  hex += testsupport::HexRecord(0, 1, {});
  return hex;
}

TEST_F(Utils, TheDiskHoldsTheProgramsTheBuildAssembled) {
  std::map<std::string, size_t> assembled;
  const auto dir = std::filesystem::path(TARVEL_UTILS_IMAGE).parent_path() / "disk";
  for (const auto& f : std::filesystem::directory_iterator(dir)) assembled[f.path().filename()] = f.file_size();
  EXPECT_EQ(assembled.size(), 5u);
  EXPECT_EQ(c.List(), assembled);
}

// Files of every shape copied B: -> A: (the RAM disk, two extents an entry) -> C: with wildcards and
// verification, and checked byte for byte on the host; system files only with R, other users never.
TEST_F(Utils, PipCopiesWithWildcardsAndVerifies) {
  const std::map<std::string, Bytes> files = {
      {"EMPTY.DAT", {}},
      {"ONE.DAT", Noise(128, 1)},
      {"ODD.TXT", Noise(300, 2)},
      {"EXTENT.DAT", Noise(16384, 3)},
      {"CROSS.DAT", Noise(20000, 4)},
      {"BIG.DAT", Noise(100000, 5)},
  };
  for (const auto& [name, bytes] : files) b.Put(name, bytes);
  b.Put("HIDDEN.SYS", Noise(200, 6));
  b.Run("cpmchattr -f tarvel disk.img s 0:HIDDEN.SYS");
  b.Put("OTHER.DAT", Noise(200, 7), 3);
  InsertB();
  const auto copying = Reply("C:PIP A:=B:*.*[V]");
  ASSERT_FALSE(copying.empty());
  EXPECT_EQ(copying[0], "COPYING -");
  EXPECT_EQ(std::set<std::string>(copying.begin() + 1, copying.end()),
            (std::set<std::string>{"EMPTY.DAT", "ONE.DAT", "ODD.TXT", "EXTENT.DAT", "CROSS.DAT", "BIG.DAT"}));
  EXPECT_EQ(Reply("C:PIP A:=B:*.SYS"), Rows{"NO FILE: B:*.SYS"});
  EXPECT_EQ(Reply("C:PIP A:=B:*.SYS[R]"), (Rows{"COPYING -", "HIDDEN.SYS"}));
  Reply("C:PIP C:=A:*.*[V]");
  SaveC();
  auto listed = c.List();
  for (const char* program : {"PIP.COM", "STAT.COM", "SUBMIT.COM", "DUMP.COM", "XFER.COM"}) listed.erase(program);
  std::map<std::string, size_t> expected;
  for (const auto& [name, bytes] : files) expected[name] = Records(bytes).size();
  expected["HIDDEN.SYS"] = 256;
  EXPECT_EQ(listed, expected);
  // cpmcp fills a file's last record with zeros, and PIP copies whole records
  for (const auto& [name, bytes] : files) EXPECT_EQ(c.Get(name), Records(bytes, 0)) << name;
  EXPECT_EQ(c.Get("HIDDEN.SYS"), Records(Noise(200, 6), 0));
}

// Renaming, joining, text options, the devices and PIP's own prompt.
TEST_F(Utils, PipRenamesJoinsAndUsesTheDevices) {
  const Bytes one = Text("First line\r\nsecond\r\n\x1A"), two = Text("Two\tTabs\r\n\x1A");
  b.Put("ONE.TXT", one);
  b.Put("TWO.TXT", two);
  b.Put("A.BIN", Noise(256, 1));
  b.Put("B.BIN", Noise(130, 2));
  b.Put("THEIRS.TXT", one, 3);
  InsertB();
  const std::vector<std::pair<std::string, Rows>> lines = {
      {"C:PIP B:NEW.TXT=B:ONE.TXT", {}},
      {"C:PIP B:ALL.TXT=B:ONE.TXT,B:TWO.TXT+B:ONE.TXT", {}},
      {"C:PIP B:BOTH.BIN=B:A.BIN,B:B.BIN[O]", {}},
      {"C:PIP B:UP.TXT=B:ONE.TXT[U]", {}},
      {"C:PIP B:=B:THEIRS.TXT[G3]", {}},
      {"C:PIP CON:=B:ONE.TXT", {"First line", "second"}},
      {"C:PIP CON:=B:ONE.TXT,B:TWO.TXT[NT4]", {"     1: First line", "     2: second", "     3: Two Tabs"}},
      {"C:PIP LST:=B:ONE.TXT", {}},
      {"C:PIP PUN:=B:ALL.TXT", {}},
  };
  for (const auto& [line, rows] : lines) EXPECT_EQ(Reply(line), rows) << line;
  // typed text up to Ctrl+Z, each Return a line end
  m.Type("C:PIP B:TYPED.TXT=CON:\r");
  TypeWhenAsked("Typed here\rand there\r\x1A");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Printed("C:PIP B:TYPED.TXT=CON:"), (Rows{"Typed here", "and there"}));
  // PIP alone: a command after each '*', until an empty line
  m.Type("C:PIP\r");
  TypeWhenAsked("b:last.txt=b:two.txt\r");
  TypeWhenAsked("B:NO.TXT=B:NONE.TXT\r");
  TypeWhenAsked("\r");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Printed("C:PIP"), (Rows{"*b:last.txt=b:two.txt", "*B:NO.TXT=B:NONE.TXT", "NO FILE: B:NONE.TXT", "*"}));

  SaveB();
  const auto text = [](const Bytes& bytes) {
    return Bytes(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0x1A));
  };
  EXPECT_EQ(b.Get("NEW.TXT"), Records(one, 0));
  EXPECT_EQ(b.Get("ALL.TXT"), Records(Join({text(one), text(two), text(one), {0x1A}})));
  EXPECT_EQ(b.Get("BOTH.BIN"), Join({Noise(256, 1), Records(Noise(130, 2), 0)}));
  EXPECT_EQ(b.Get("UP.TXT"), Records(Text("FIRST LINE\r\nSECOND\r\n\x1A")));
  EXPECT_EQ(b.Get("THEIRS.TXT"), Records(one, 0));
  EXPECT_EQ(b.Get("TYPED.TXT"), Records(Text("Typed here\r\nand there\r\n\x1A")));
  EXPECT_EQ(b.Get("LAST.TXT"), Records(two, 0));
  EXPECT_EQ(b.List().count("NO.TXT"), 0u);
}

// A copy that cannot finish leaves the disk as it was: no part of the new file, the old one intact,
// every block free again.
TEST_F(Utils, PipLeavesNoPartialFileBehind) {
  const Bytes keep = Noise(10000, 1), big = Noise(120000, 2);
  b.Put("FILL.DAT", Noise(600 * 1024, 3));
  b.Put("KEEP.DAT", keep);
  b.Put("RO.DAT", keep);
  b.Run("cpmchattr -f tarvel disk.img r 0:RO.DAT");
  c.Put("BIG.DAT", big);
  ASSERT_FALSE(m.M().LoadFloppy(1));
  InsertB();
  const auto before = b.List();
  const unsigned used = UsedBlocks(b);
  const auto remaining = Reply("C:STAT B:");
  EXPECT_EQ(Reply("C:PIP B:KEEP.DAT=C:BIG.DAT[V]"), Rows{"DISK WRITE ERROR: B:KEEP.DAT"});
  EXPECT_EQ(Reply("C:PIP B:=C:BIG.DAT"), Rows{"DISK WRITE ERROR: B:BIG.DAT"});
  EXPECT_EQ(Reply("C:STAT B:"), remaining);
  // a read-only destination is replaced only when the user says so, or with W
  m.Type("C:PIP B:RO.DAT=B:KEEP.DAT\r");
  TypeWhenAsked("n");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Printed("C:PIP B:RO.DAT=B:KEEP.DAT"), (Rows{"DESTINATION IS R/O, DELETE (Y/N)? n", "**NOT DELETED**"}));
  // a key ends a copy
  m.Type("C:PIP B:KEY.DAT=B:KEEP.DAT\r ");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Printed("C:PIP B:KEY.DAT=B:KEEP.DAT"), Rows{"ABORTED"});
  SaveB();
  EXPECT_EQ(b.List(), before);
  EXPECT_EQ(UsedBlocks(b), used);
  EXPECT_EQ(b.Get("KEEP.DAT"), keep);
  EXPECT_EQ(Reply("C:PIP B:RO.DAT=C:STAT.COM[W]"), Rows{});
  SaveB();
  EXPECT_EQ(b.Get("RO.DAT"),
            Records(ReadFile(std::filesystem::path(TARVEL_UTILS_IMAGE).parent_path() / "disk/STAT.COM"), 0));
}

TEST_F(Utils, PipRefusesWhatItCannotDo) {
  b.Put("ONE.TXT", Text("one\r\n\x1A"));
  b.Put("X.$$$", Text("x\r\n\x1A"));
  InsertB();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:PIP B:=B:NONE.TXT", "NO FILE: B:NONE.TXT"},
      {"C:PIP B:=B:*.XYZ", "NO FILE: B:*.XYZ"},
      {"C:PIP B:", "INVALID FORMAT"},
      {"C:PIP B:=B:", "INVALID FORMAT"},
      {"C:PIP B:X.TXT=B:*.TXT", "INVALID FORMAT"},
      {"C:PIP B:=CON:", "INVALID FORMAT"},
      {"C:PIP B:X.TXT=B:ONE.TXT B:TWO.TXT", "INVALID FORMAT"},
      {"C:PIP B:X.$$$=B:X.$$$", "INVALID FORMAT"},
      {"C:PIP B:=B:ONE.TXT[Q]", "BAD PARAMETER"},
      {"C:PIP B:=B:ONE.TXT[G16]", "BAD PARAMETER"},
      {"C:PIP B:=B:ONE.TXT[V", "BAD PARAMETER"},
      {"C:PIP XYZ:=B:ONE.TXT", "INVALID DESTINATION"},
      {"C:PIP B:X.TXT=LST:", "INVALID SOURCE"},
  };
  const auto before = b.List();
  for (const auto& [line, error] : cases) EXPECT_EQ(Reply(line), Rows{error}) << line;
  SaveB();
  EXPECT_EQ(b.List(), before);
}

struct StatRow {
  unsigned recs, k, ext;
  std::string access;
};

// STAT's table against the sizes cpmls gives, the entries in the directory and the blocks fsck.cpm
// counts.
TEST_F(Utils, StatFiguresAgreeWithCpmtools) {
  for (size_t size : {0, 1, 128, 300, 2048, 16384, 16385, 20000, 100000}) {
    b.Put("F" + std::to_string(size) + ".DAT", Noise(size, static_cast<unsigned>(size)));
  }
  b.Put("LOCKED.TXT", Noise(5000, 1));
  b.Run("cpmchattr -f tarvel disk.img r 0:LOCKED.TXT");
  b.Put("HIDDEN.SYS", Noise(3000, 2));
  b.Run("cpmchattr -f tarvel disk.img s 0:HIDDEN.SYS");
  b.Put("OTHER.DAT", Noise(3000, 3), 3);
  InsertB();
  const std::string remaining = "Bytes Remaining On B: " + std::to_string((357 - UsedBlocks(b)) * 2) + "k";
  auto rows = Reply("C:STAT B:*.*");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), " Recs  Bytes  Ext Acc");
  EXPECT_EQ(rows.back(), remaining);
  std::map<std::string, StatRow> shown;
  std::vector<std::string> order;
  for (size_t i = 1; i + 1 < rows.size(); ++i) {
    std::istringstream in(rows[i]);
    StatRow row;
    std::string k, name;
    in >> row.recs >> k >> row.ext >> row.access >> name;
    row.k = std::stoul(k);
    EXPECT_EQ(k.back(), 'k') << rows[i];
    if (name.front() == '(') name = name.substr(1, name.size() - 2);
    ASSERT_EQ(name.substr(0, 2), "B:") << rows[i];
    order.push_back(name.substr(2));
    shown[name.substr(2)] = row;
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << rows.size();
  auto listed = b.List();
  listed.erase("OTHER.DAT");  // user 3's
  ASSERT_EQ(listed.size(), shown.size());
  for (const auto& [name, bytes] : listed) {
    const auto it = shown.find(name);
    ASSERT_NE(it, shown.end()) << name;
    EXPECT_EQ(it->second.recs, (bytes + 127) / 128) << name;
    EXPECT_EQ(it->second.k, (bytes + 2047) / 2048 * 2) << name;
    EXPECT_EQ(it->second.ext, Entries(b.Path(), name).size()) << name;
    EXPECT_EQ(it->second.access, name == "LOCKED.TXT" ? "R/O" : "R/W") << name;
  }
  EXPECT_NE(std::find(rows.begin(), rows.end(), "   24     4k    1 R/W (B:HIDDEN.SYS)"), rows.end());
  EXPECT_EQ(Reply("C:STAT B:F100000.DAT $S"),
            (Rows{" Size Recs  Bytes  Ext Acc", "  782  782    98k    7 R/W B:F100000.DAT", remaining}));
  EXPECT_EQ(Reply("C:STAT B:"), Rows{remaining});
  Reply("B:");
  EXPECT_EQ(Reply("C:STAT"), (Rows{"A: R/W, Space: 378k", "B: R/W, Space: " + remaining.substr(22),
                                   "C: R/W, Space: " + std::to_string((357 - UsedBlocks(c)) * 2) + "k", remaining}));
  EXPECT_EQ(Reply("C:STAT NONE.*"), Rows{"File Not Found"});
}

TEST_F(Utils, StatSetsAttributesAndMakesADriveReadOnly) {
  b.Put("A.TXT", Text("a\r\n\x1A"));
  b.Put("B.TXT", Text("b\r\n\x1A"));
  InsertB();
  EXPECT_EQ(Reply("C:STAT B:*.TXT $R/O"), (Rows{"B:A.TXT set to R/O", "B:B.TXT set to R/O"}));
  EXPECT_EQ(Reply("C:STAT B:B.TXT $SYS"), Rows{"B:B.TXT set to SYS"});
  EXPECT_EQ(Reply("DIR B:"), Rows{"B: A        TXT   2K"});
  SaveB();
  EXPECT_EQ(b.Run("cpmls -f tarvel -l disk.img").substr(0, 41), "0:\n-r--r--r--       4 Jan 01 1970  a.txt\n");
  EXPECT_NE(b.Run("cpmls -f tarvel -A disk.img").find("----s---- b.txt"), std::string::npos);
  EXPECT_EQ(Reply("C:STAT B:B.TXT $DIR"), Rows{"B:B.TXT set to DIR"});
  EXPECT_EQ(Reply("C:STAT B:*.TXT $R/W"), (Rows{"B:A.TXT set to R/W", "B:B.TXT set to R/W"}));
  EXPECT_EQ(Reply("C:STAT B:*.*"), (Rows{" Recs  Bytes  Ext Acc", "    1     2k    1 R/W B:A.TXT",
                                         "    1     2k    1 R/W B:B.TXT", "Bytes Remaining On B: 706k"}));
  SaveB();
  EXPECT_EQ(b.Run("cpmls -f tarvel -l disk.img"),
            "0:\n-rw-rw-rw-       4 Jan 01 1970  a.txt\n-rw-rw-rw-       4 Jan 01 1970  b.txt\n");
  // STAT d:=R/O holds until the next warm boot
  EXPECT_EQ(Reply("C:STAT B:=R/O"), Rows{});
  EXPECT_EQ(Reply("C:STAT"),
            (Rows{"A: R/W, Space: 378k", "B: R/O, Space: 706k",
                  "C: R/W, Space: " + std::to_string((357 - UsedBlocks(c)) * 2) + "k", "Bytes Remaining On A: 378k"}));
  m.Type("ERA B:A.TXT\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Bdos Err On B: R/O")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Reply("ERA B:A.TXT"), Rows{});
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"C:STAT B:A.TXT $XYZ", "Invalid File Indicator"},
      {"C:STAT B:B.TXT $R/O X", "Invalid File Indicator"},
      {"C:STAT B:=R/W", "Invalid Assignment"},
      {"C:STAT =R/O", "Bad Delimiter"},
      {"C:STAT B: X", "Bad Delimiter"},
      {"C:STAT XYZ:", "Bad Delimiter"},
  };
  for (const auto& [line, error] : errors) EXPECT_EQ(Reply(line), Rows{error}) << line;
}

TEST_F(Utils, StatShowsTheDrivesUsersAndDevices) {
  b.Put("MINE.TXT", Text("x\x1A"));
  b.Put("THEIRS.TXT", Text("x\x1A"), 3);
  b.Put("MORE.TXT", Text("x\x1A"), 12);
  InsertB();
  EXPECT_EQ(Reply("C:STAT B:DSK:"),
            (Rows{"    B: Drive Characteristics", " 5712: 128 Byte Record Capacity", "  714: Kilobyte Drive  Capacity",
                  "  128: 32  Byte Directory Entries", "  128: Checked  Directory Entries", "  128: Records/ Extent",
                  "   16: Records/ Block", "   36: Sectors/ Track", "    1: Reserved  Tracks"}));
  const auto all = Reply("C:STAT DSK:");  // every drive logged in, the RAM disk first
  ASSERT_EQ(all.size(), 27u);
  EXPECT_EQ(Rows(all.begin(), all.begin() + 9),
            (Rows{"    A: Drive Characteristics", " 3056: 128 Byte Record Capacity", "  382: Kilobyte Drive  Capacity",
                  "  128: 32  Byte Directory Entries", "    0: Checked  Directory Entries", "  256: Records/ Extent",
                  "   16: Records/ Block", "  510: Sectors/ Track", "    0: Reserved  Tracks"}));
  EXPECT_EQ(Rows(all.begin() + 9, all.begin() + 18), Reply("C:STAT B:DSK:"));
  EXPECT_EQ(all[18], "    C: Drive Characteristics");
  EXPECT_EQ(Reply("C:STAT B:USR:"), (Rows{"Active User : 0", "Active Files: 0 3 12"}));
  EXPECT_EQ(Reply("C:STAT DEV:"), (Rows{"CON: is TTY:", "RDR: is TTY:", "PUN: is TTY:", "LST: is TTY:"}));
  EXPECT_EQ(Reply("C:STAT VAL:").front(), "Temp R/O Disk: d:=R/O");
}

// A:$$$.SUB as the CCP takes it: a record a line, the last line first, each its length, its text and a
// zero; the parameters, $$ and ^X in place. The batch's first line copies what is left of the file, its
// second ends the batch, so the lines after them are seen as SUBMIT wrote them.
TEST_F(Utils, SubmitWritesTheBatchForTheCcp) {
  b.Put("JOB.SUB", Text("C:PIP $1LEFT.SUB=A:$$$$$$.SUB\r\nERA A:$$$$$$.SUB\r\nTYPE $2.TXT\r\necho $$5 ^a^z $3$9.\r\n"
                        "\r\nLAST\nONE\r\n\x1A"));
  b.Put("BAD1.SUB", Text("OK\r\nX $0\r\n"));
  b.Put("BAD2.SUB", Text("OK\r\nOK\r\nX ^1\r\n"));
  b.Put("BAD3.SUB", Text(std::string(130, 'L') + "\r\n"));
  b.Put("BAD4.SUB", Text("X $\x1A"));
  InsertB();
  const std::vector<std::pair<std::string, std::string>> errors = {
      {"C:SUBMIT B:NONE", "No 'SUB' File Present"},
      {"C:SUBMIT", "No 'SUB' File Present"},
      {"C:SUBMIT B:J?B", "No 'SUB' File Present"},
      {"C:SUBMIT CON:", "No 'SUB' File Present"},
      {"C:SUBMIT B:BAD1", "Error On Line 002: Invalid Parameter"},
      {"C:SUBMIT B:BAD2", "Error On Line 003: Invalid Control Character"},
      {"C:SUBMIT B:BAD3", "Error On Line 001: Command Too Long"},
      {"C:SUBMIT B:BAD4", "Error On Line 001: Invalid Parameter"},
      {"C:SUBMIT B:JOB 1 2 3 4 5 6 7 8 9 10", "Too Many Parameters"},
  };
  for (const auto& [line, error] : errors) EXPECT_EQ(Reply(line), Rows{error}) << line;
  EXPECT_EQ(Reply("DIR A:"), Rows{"NO FILE"});

  EXPECT_EQ(Reply("C:SUBMIT B:JOB.SUB B: HELLO"), (Rows{"A>C:PIP B:LEFT.SUB=A:$$$.SUB", "A>ERA A:$$$.SUB"}));
  EXPECT_EQ(Reply("DIR A:"), Rows{"NO FILE"});
  SaveB();
  const auto record = [](const std::string& text) {
    Bytes r(128, 0);
    r[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), r.begin() + 1);
    return r;
  };
  EXPECT_EQ(b.Get("LEFT.SUB"), Join({record("ONE"), record("LAST"), record("echo $5 \x01\x1A ."),
                                     record("TYPE HELLO.TXT"), record("ERA A:$$$.SUB")}));
}

// A batch with parameters runs its lines in order; SUBMIT run from a batch runs its own batch first,
// then the rest of the outer one.
TEST_F(Utils, SubmitRunsABatchAndABatchWithinIt) {
  b.Put("ONE.TXT", Text("one\r\n\x1A"));
  b.Put("TWO.TXT", Text("two\r\n\x1A"));
  b.Put("THREE.TXT", Text("three\r\n\x1A"));
  b.Put("OUTER.SUB", Text("TYPE $1ONE.TXT\r\nC:SUBMIT $1INNER $2 $3\r\nTYPE $1THREE.TXT\r\n\x1A"));
  b.Put("INNER.SUB", Text("TYPE B:$1.TXT\r\nDIR B:$2.*\r\n\x1A"));
  InsertB();
  EXPECT_EQ(Reply("C:SUBMIT B:OUTER B: TWO INNER"),
            (Rows{"A>TYPE B:ONE.TXT", "one", "A>C:SUBMIT B:INNER TWO INNER", "A>TYPE B:TWO.TXT", "two",
                  "A>DIR B:INNER.*", "B: INNER    SUB   2K", "A>TYPE B:THREE.TXT", "three"}));
  EXPECT_EQ(Reply("DIR A:"), Rows{"NO FILE"});
}

TEST_F(Utils, DumpShowsAFileInHex) {
  Bytes all(256);
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
  b.Put("ALL.BIN", all);
  InsertB();
  Rows expected;
  for (size_t at = 0; at < 256; at += 16) {
    char offset[8];
    std::snprintf(offset, sizeof offset, "%04X", static_cast<unsigned>(at));
    expected.push_back(offset + Hex(all, at, 16));
  }
  EXPECT_EQ(Reply("C:DUMP B:ALL.BIN"), expected);
  EXPECT_EQ(Reply("C:DUMP B:NONE.BIN"), Rows{"NO INPUT FILE PRESENT ON DISK"});
  for (const char* line : {"C:DUMP", "C:DUMP B:", "C:DUMP B:*.BIN", "C:DUMP CON:"})
    EXPECT_EQ(Reply(line), Rows{"NO INPUT FILE PRESENT ON DISK"}) << line;
}

// XFER throws away what waits on the line, then takes a file as Intel HEX the way the host sends it:
// made by objcopy, or a program's HEX for the monitor's L. Whatever goes wrong leaves no file.
TEST_F(Utils, XferReceivesAFileFromTheSerialLine) {
  b.Put("OLD.BIN", Noise(50, 9));
  InsertB();
  // Types the command, sends the text once XFER waits for it; gives the row XFER ended with.
  const auto receive = [&](const std::string& line, const std::string& hex) {
    m.Type(line + "\r");
    EXPECT_TRUE(m.RunUntil([&] { return m.LastRow().starts_with("Waiting for "); }, 20 * kSecond, kFrame))
        << m.Screen();
    m.C().SetSerialBytes(Text(hex));
    EXPECT_TRUE(RunUntilPrompt()) << m.Screen();
    const auto rows = m.Rows();
    auto prompt = std::find_if(rows.rbegin(), rows.rend(), [](const std::string& r) { return !r.empty(); });
    return prompt + 1 == rows.rend() ? std::string() : *(prompt + 1);
  };
  m.C().SetSerialBytes(Text("stale bytes"));
  const Bytes program = Noise(300, 1);
  EXPECT_EQ(receive("C:XFER B:PROG.COM", IntelHex({{0x0100, program}})),
            "20 records read, 300 bytes written to B:PROG.COM");
  EXPECT_EQ(Printed("C:XFER B:PROG.COM").front(), "11 bytes waiting on the serial line were thrown away");
  // past 64 KB and over an old file, as objcopy writes it (extended segment addresses)
  const Bytes big = Noise(70000, 2);
  const auto folder = std::filesystem::path(b.Path()).parent_path();
  testsupport::WriteFile(folder / "big.bin", big);
  b.Run("objcopy -I binary -O ihex big.bin big.hex");
  EXPECT_EQ(receive("C:XFER B:OLD.BIN", ReadFile<std::string>(folder / "big.hex")),
            "4377 records read, 70000 bytes written to B:OLD.BIN");
  // a gap is zeros; extended linear addresses
  const Bytes one = Noise(40, 3), two = Noise(10, 4);
  EXPECT_EQ(receive("C:XFER B:GAP.BIN", IntelHex({{0xFFE0, one}, {0x10020, two}})),
            "6 records read, 74 bytes written to B:GAP.BIN");

  const std::string good = IntelHex({{0, Noise(64, 5)}});
  std::string badSum = good, badDigit = good, late = IntelHex({{0x20, Noise(16, 6)}, {0x10, Noise(16, 7)}});
  badSum[20] = badSum[20] == '0' ? '1' : '0';
  badDigit[5] = 'G';
  const std::vector<std::pair<std::string, std::string>> errors = {
      {badSum, "?Checksum error in record 1"},
      {badDigit, "?Bad hex digit in record 1"},
      {"\r\n" + good.substr(0, 88) + "x", "?Record does not start with ':' in record 3"},
      {late, "?Address below the data before it in record 2"},
      {IntelHex({{0, Noise(16, 8)}, {0x800000, Noise(16, 8)}}), "?Address past 8 MB in record 3"},
      {":00000006FA\r\n", "?Unknown record type in record 1"},
  };
  for (const auto& [hex, error] : errors) EXPECT_EQ(receive("C:XFER B:BAD.BIN", hex), error) << hex;
  m.Type("C:XFER B:BAD.BIN\r");
  ASSERT_TRUE(m.RunUntil([&] { return m.LastRow().starts_with("Waiting for "); }, 20 * kSecond, kFrame)) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Printed("C:XFER B:BAD.BIN").back(), "?Aborted in record 1");
  // one plain file name and nothing after it
  for (const char* line : {"C:XFER B:*.BIN", "C:XFER", "C:XFER B:", "C:XFER RDR:", "C:XFER B:X.BIN MORE"})
    EXPECT_EQ(Reply(line), Rows{"?Usage: XFER d:name.typ"}) << line;

  SaveB();
  EXPECT_EQ(b.List(),
            (std::map<std::string, size_t>{{"PROG.COM", 384}, {"OLD.BIN", Records(big).size()}, {"GAP.BIN", 128}}));
  EXPECT_EQ(b.Get("PROG.COM"), Records(program));
  EXPECT_EQ(b.Get("OLD.BIN"), Records(big));
  EXPECT_EQ(b.Get("GAP.BIN"), Records(Join({one, Bytes(24, 0), two})));
}

}  // namespace
}  // namespace e2e
