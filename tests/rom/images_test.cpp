// The ROM images, the font they carry, the Intel HEX writer and the embedded resources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "support/tempDir.h"

namespace {

using testsupport::ReadFile;

const std::string kRun = TARVEL_BINARY_DIR "/run/rom/";

TEST(RomImages, AreEightKilobytesWithTheirEntryPoints) {
  const auto mon = ReadFile(kRun + "MON_v5.bin");
  const auto sys = ReadFile(kRun + "CPM_v5.bin");
  ASSERT_EQ(mon.size(), 8192u);
  ASSERT_EQ(sys.size(), 8192u);
  // Every entry of the monitor's table is a jump into the monitor's code before the font (E000h-F7FFh).
  for (size_t e = 0; e < 0x15; e += 3) {
    EXPECT_EQ(mon[e], 0xC3) << e;
    EXPECT_GE(mon[e + 2], 0xE0) << e;
    EXPECT_LT(mon[e + 2], 0xF8) << e;
  }
  EXPECT_EQ(mon[0x15] | mon[0x16] << 8, 0xF800);  // the font's address
  for (size_t e = 0x18; e < 0x21; e += 3) {       // page zero writer, the monitor entered from CP/M, key peek
    EXPECT_EQ(mon[e], 0xC3) << e;
    EXPECT_GE(mon[e + 2], 0xE0) << e;
    EXPECT_LT(mon[e + 2], 0xF8) << e;
  }
  // The system image: the BDOS jump, 17 BIOS jumps and the reset entry, all inside C000h-DFFFh.
  for (size_t e = 0; e < 19 * 3; e += 3) {
    EXPECT_EQ(sys[e], 0xC3) << e;
    EXPECT_GE(sys[e + 2], 0xC0) << e;
    EXPECT_LT(sys[e + 2], 0xE0) << e;
  }
}

TEST(RomImages, FontHasDistinctPrintableGlyphs) {
  const auto mon = ReadFile(kRun + "MON_v5.bin");
  ASSERT_EQ(mon.size(), 8192u);
  // The glyph of code X at image offset 1800h + 8X; six pixels a row (bits 0-5).
  auto glyph = [&](int code) {
    return std::string(mon.begin() + 0x1800 + 8 * code, mon.begin() + 0x1800 + 8 * code + 8);
  };
  EXPECT_EQ(glyph(0x20), std::string(8, '\0'));  // space
  std::vector<int> drawn{0xA3, 0xB3};
  for (int code = 0x20; code < 0x80; ++code) drawn.push_back(code);
  for (int code = 0xC0; code < 0x100; ++code) drawn.push_back(code);
  for (int code : drawn) {
    for (char row : glyph(code)) EXPECT_EQ(row & 0xC0, 0) << "glyph of " << std::hex << code << " is wider than a cell";
  }
  std::set<std::string> seen;
  for (int code = 0x20; code < 0x80; ++code) {
    EXPECT_TRUE(seen.insert(glyph(code)).second) << "glyph of " << std::hex << code << " repeats";
    if (code > 0x20) {
      EXPECT_NE(glyph(code), std::string(8, '\0')) << std::hex << code;
    }
  }
  // The Cyrillic letters that have no Latin twin are new shapes (KOI-8: small at C0h-DFh, capitals at
  // E0h-FFh, in the order Ю А Б Ц Д Е Ф Г Х И Й К Л М Н О П Я Р С Т У Ж В Ь Ы З Ш Э Щ Ч Ъ), and so
  // are ё and Ё.
  for (int k : {0, 2, 3, 4, 6, 7, 9, 10, 12, 16, 17, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31}) {
    EXPECT_TRUE(seen.insert(glyph(0xE0 + k)).second) << "Cyrillic capital " << k;
  }
  for (int k : {0, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}) {
    EXPECT_TRUE(seen.insert(glyph(0xC0 + k)).second) << "Cyrillic small letter " << k;
  }
  EXPECT_TRUE(seen.insert(glyph(0xA3)).second);
  EXPECT_TRUE(seen.insert(glyph(0xB3)).second);
}

// The address of a label in a pasmo symbol file ("NAME\t\tEQU 0C4FEH").
int Symbol(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string label, equ, value;
  while (in >> label >> equ >> value) {
    if (label == name) return std::stoi(value.substr(0, value.size() - 1), nullptr, 16);
  }
  ADD_FAILURE() << name << " not in " << file;
  return 0;
}

// The floppy drives' disk parameter block in the BIOS is the format rom/diskdefs gives cpmtools.
TEST(RomImages, FloppyParametersAgreeWithTheCpmtoolsDiskdef) {
  std::ifstream in(TARVEL_SOURCE_DIR "/rom/diskdefs");
  std::map<std::string, std::string> def;
  std::string key, value;
  while (in >> key) {
    if (key[0] == '#') {
      std::getline(in, value);
      continue;
    }
    if (key == "end") break;
    in >> value;
    def[key] = value;
  }
  ASSERT_EQ(def["diskdef"], "tarvel");
  const int seclen = std::stoi(def["seclen"]), tracks = std::stoi(def["tracks"]), sectrk = std::stoi(def["sectrk"]);
  const int block = std::stoi(def["blocksize"]), maxdir = std::stoi(def["maxdir"]), boot = std::stoi(def["boottrk"]);
  EXPECT_EQ(seclen * tracks * sectrk, 737'280);  // the whole image, in its own order (side 0, then side 1)
  EXPECT_EQ(def["skew"], "0");

  const auto sys = ReadFile(kRun + "CPM_v5.bin");
  ASSERT_EQ(sys.size(), 8192u);
  const int at = Symbol(TARVEL_BINARY_DIR "/rom/CPM_v5.bin.sym", "DPBF") - 0xC000;
  ASSERT_GT(at, 0);
  auto word = [&](int i) { return sys[at + i] | sys[at + i + 1] << 8; };
  const int dsm = (tracks - boot) * sectrk * seclen / block - 1;
  EXPECT_EQ(word(0), sectrk * seclen / 128);                                // SPT
  EXPECT_EQ(1 << sys[at + 2], block / 128);                                 // BSH
  EXPECT_EQ(sys[at + 3], block / 128 - 1);                                  // BLM
  EXPECT_EQ(sys[at + 4], dsm > 255 ? block / 2048 - 1 : block / 1024 - 1);  // EXM
  EXPECT_EQ(word(5), dsm);                                                  // DSM
  EXPECT_EQ(word(7), maxdir - 1);                                           // DRM
  const int dirBlocks = maxdir * 32 / block;
  EXPECT_EQ(sys[at + 9] << 8 | sys[at + 10], (0xFFFF << (16 - dirBlocks)) & 0xFFFF);  // AL0, AL1
  EXPECT_EQ(word(11), maxdir / 4);                                                    // CKS: a removable disk
  EXPECT_EQ(word(13), boot);                                                          // OFF
}

struct HexRecord {
  int count, address, type;
  std::vector<uint8_t> data;
};

// Parses Intel HEX lines ending in a line feed; fails the test on a malformed line or checksum.
std::vector<HexRecord> ParseHex(const std::string& text) {
  std::vector<HexRecord> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line[0], ':');
    std::vector<uint8_t> b;
    for (size_t i = 1; i + 1 < line.size(); i += 2)
      b.push_back(static_cast<uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
    EXPECT_GE(b.size(), 5u) << line;
    if (b.size() < 5) break;
    uint8_t sum = 0;
    for (uint8_t v : b) sum += v;
    EXPECT_EQ(sum, 0) << line;
    EXPECT_EQ(b.size(), b[0] + 5u) << line;
    EXPECT_EQ(line, [&] {  // upper-case digits
      std::string u = line;
      for (auto& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return u;
    }());
    out.push_back({b[0], b[1] << 8 | b[2], b[3], {b.begin() + 4, b.end() - 1}});
  }
  EXPECT_EQ(text.back(), '\n');
  return out;
}

// The shape the loader expects: base 0, 32-byte records counting up from 0100h, the end record.
void ExpectShape(const std::vector<HexRecord>& recs, const std::vector<uint8_t>& program) {
  ASSERT_GE(recs.size(), 3u);
  EXPECT_EQ(recs.front().type, 4);
  EXPECT_EQ(recs.front().data, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(recs.back().type, 1);
  EXPECT_EQ(recs.back().count, 0);
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i + 1 < recs.size(); ++i) {
    EXPECT_EQ(recs[i].type, 0);
    EXPECT_EQ(recs[i].address, 0x100 + 32 * static_cast<int>(i - 1));
    if (i + 2 < recs.size()) {
      EXPECT_EQ(recs[i].count, 32);
    }
    bytes.insert(bytes.end(), recs[i].data.begin(), recs[i].data.end());
  }
  EXPECT_EQ(bytes, program);
}

TEST(Resources, SerialTextIsTheTypewriterAsIntelHex) {
  const auto serial = resources::SerialBytes();
  const std::string text(serial.begin(), serial.end());
  ExpectShape(ParseHex(text), ReadFile(TARVEL_BINARY_DIR "/resources/serial.bin"));
}

TEST(Resources, ProgramImagesAreTheAssembledPrograms) {
  const auto r1 = resources::RamBytes1();
  const auto r2 = resources::RamBytes2();
  EXPECT_EQ(std::vector<uint8_t>(r1.begin(), r1.end()), ReadFile(TARVEL_BINARY_DIR "/resources/ram1.bin"));
  EXPECT_EQ(std::vector<uint8_t>(r2.begin(), r2.end()), ReadFile(TARVEL_BINARY_DIR "/resources/ram2.bin"));
  EXPECT_EQ(r1[0], 0x31);  // LD SP,nn: both start at 0100h with their own stack
  EXPECT_EQ(r2[0], 0x31);
}

// The HEX writer on sizes around a record boundary.
TEST(Resources, HexWriterSplitsRecordsAt32Bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("tarvel-hex-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (size_t n : {1u, 31u, 32u, 33u, 100u}) {
    std::vector<uint8_t> program(n);
    for (size_t i = 0; i < n; ++i) program[i] = static_cast<uint8_t>(i * 37 + 11);
    const auto bin = (dir / "p.bin").string(), hex = (dir / "p.hex").string();
    std::ofstream(bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), static_cast<std::streamsize>(n));
    const std::string cmd = std::string(TARVEL_CMAKE) + " -DIN=" + bin + " -DOUT=" + hex +
                            " -P " TARVEL_SOURCE_DIR "/resources/mkhex.cmake";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const auto text = ReadFile(hex);
    const auto recs = ParseHex(std::string(text.begin(), text.end()));
    EXPECT_EQ(recs.size(), (n + 31) / 32 + 2) << n;
    ExpectShape(recs, program);
  }
  std::filesystem::remove_all(dir);
}

// The run folder's utilities disk follows each new build of it, but a copy its user saved onto stays.
TEST(UtilitiesDisk, TheRunFolderCopyIsReplacedOnlyWhileNobodyChangedIt) {
  testsupport::TempDir dir;
  const auto image = dir.file("new.img"), run = dir.file("run.img"), stamp = dir.file("stamp");
  const auto copy = [&] {
    const std::string cmd = std::string(TARVEL_CMAKE) + " -DIMAGE=" + image + " -DRUN=" + run + " -DSTAMP=" + stamp +
                            " -P " TARVEL_SOURCE_DIR "/rom/utils/runcopy.cmake >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  };
  testsupport::WriteFile(image, std::string("first build"));
  copy();  // none yet
  EXPECT_EQ(ReadFile<std::string>(run), "first build");
  testsupport::WriteFile(image, std::string("second build"));
  copy();  // the copy is the last build's
  EXPECT_EQ(ReadFile<std::string>(run), "second build");
  testsupport::WriteFile(run, std::string("saved by the user"));
  testsupport::WriteFile(image, std::string("third build"));
  copy();
  copy();
  EXPECT_EQ(ReadFile<std::string>(run), "saved by the user");
  std::filesystem::remove(run);
  copy();
  EXPECT_EQ(ReadFile<std::string>(run), "third build");
}

}  // namespace
