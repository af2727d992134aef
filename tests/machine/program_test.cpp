// Program files by kind, and the Intel HEX reader.
#include "machine/program.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/intelHex.h"

namespace machine {
namespace {

// One record with its checksum, ended by a bare LF (the test adds CR LF ends where it wants them).
std::string Record(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
  // Keeping the line end fixed here lets the tests build a file by joining records, each on its
  // own line.
  return testsupport::HexRecord(address, type, data, "\n");
}

// A type 01 record without data. The reader requires one, so a text without it is refused even
// when its other records are good.
const std::string kEnd = Record(0, 1, {});

// Only the last extension of the last path component counts: a folder called x.com does not make
// prog a program, and prog.com.bak is not one either.
TEST(ProgramKind, ComesFromTheExtensionInAnyCase) {
  const std::pair<const char*, std::optional<ProgramKind>> cases[] = {
      {"a.com", ProgramKind::Com},
      {"/x/A.COM", ProgramKind::Com},
      {"p.HeX", ProgramKind::Hex},
      {"p.bin", ProgramKind::Bin},
      {"s.Json", ProgramKind::Snapshot},
      {"a b/c d.com", ProgramKind::Com},
      {"notes.txt", std::nullopt},
      {"prog", std::nullopt},
      {"/x.com/prog", std::nullopt},
      {"prog.com.bak", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(ProgramKindOf(path), kind) << path;
}

TEST(IntelHex, RecordsLandWhereTheySay) {
  // The added CR LF forms an empty line, which is skipped. The segment record 0FF0h moves the base
  // to 0FF0h * 16 = FF00h, so the byte 7 lands there. The start address record and the record
  // without data add no chunk, and nothing after the end record is read.
  const std::string text = Record(0x0100, 0, {1, 2, 3}) + "\r\n" + Record(0x0103, 0, {4}) + Record(0x0000, 4, {0, 0}) +
                           Record(0xFFFF, 0, {9}) + Record(0x0000, 2, {0x0F, 0xF0}) + Record(0x0000, 0, {7}) +
                           Record(0, 3, {0, 0, 1, 0}) + Record(0x2000, 0, {}) + kEnd + "garbage after the end";
  auto chunks = ParseIntelHex(text);
  ASSERT_TRUE(chunks) << chunks.error().message();
  ASSERT_EQ(chunks->size(), 3u);
  EXPECT_EQ((*chunks)[0].address, 0x0100);  // consecutive records make one chunk
  EXPECT_EQ((*chunks)[0].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ((*chunks)[1].address, 0xFFFF);
  EXPECT_EQ((*chunks)[2].address, 0xFF00);  // segment 0FF0h
  EXPECT_EQ((*chunks)[2].bytes, (std::vector<uint8_t>{7}));
  // An end record alone is a valid file with nothing to load, not an error.
  EXPECT_EQ(ParseIntelHex(kEnd)->size(), 0u);
}

// The checks have an order: the AAh record has a wrong checksum too, but its byte count is
// reported first. In the checksum case the bytes add up to 03h, so FDh would be right and FEh is
// refused. A base of 10000h is refused at the address record itself, before any data uses it.
TEST(IntelHex, AMalformedFileIsRefusedWithItsLine) {
  const std::string good = Record(0x0100, 0, {1, 2});
  const std::pair<std::string, std::string> cases[] = {
      {"", "no end-of-file record"},
      {good, "no end-of-file record"},
      {good + "0100\n" + kEnd, "line 2: a record starts with ':'"},
      {":0001\n", "line 1: a record of the wrong length"},
      {":000000010\n", "line 1: a record of the wrong length"},
      {":0G000001FF\n", "line 1: not a hexadecimal digit"},
      {":02010000AAFF\n", "line 1: the byte count does not match the record"},
      {":0101000001FE\n", "line 1: bad checksum"},
      {Record(0, 6, {}), "line 1: unknown record type 06"},
      {Record(0xFFFF, 0, {1, 2}), "line 1: data beyond FFFFh"},
      {Record(0, 4, {0, 1}), "line 1: an address beyond FFFFh"},
      {Record(0, 2, {0x10, 0x00}), "line 1: an address beyond FFFFh"},
      {Record(0, 2, {0x0F}), "line 1: an address record holds two bytes"},
      {Record(0, 5, {0, 1}), "line 1: a start address record holds four bytes"},
  };
  // Most of these texts also lack an end record, so they show that a bad line is reported ahead of
  // the missing end.
  for (const auto& [text, error] : cases) {
    auto r = ParseIntelHex(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message(), error) << text;
  }
}

}  // namespace
}  // namespace machine
