/*
 * Derives a program's kind from its file name and turns Intel HEX text into chunks of bytes with
 * their addresses. The parser walks the text line by line, decodes and checks a whole record
 * before acting on its type, and carries the base address from one record to the next. Chunks keep
 * the order of the file, and any failure returns an error in their place.
 */
#include "machine/program.h"

#include <fmt/format.h>

#include <span>

#include "common/hex.h"
#include "common/text.h"

namespace machine {

namespace {

common::Result<std::vector<HexChunk>> lineError(size_t line, std::string_view what) {
  return common::fail(fmt::format("line {}: {}", line, what));
}

}  // namespace

// The directory part is cut off first, so a dot in a directory name never counts: "a.bin/prog" has
// no kind, while "a/prog.v2.hex" is Hex by its last dot.
std::optional<ProgramKind> ProgramKindOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  if (common::SameLetters(ext, "com")) return ProgramKind::Com;
  if (common::SameLetters(ext, "hex")) return ProgramKind::Hex;
  if (common::SameLetters(ext, "bin")) return ProgramKind::Bin;
  if (common::SameLetters(ext, "json")) return ProgramKind::Snapshot;
  return std::nullopt;
}

common::Result<std::vector<HexChunk>> ParseIntelHex(std::string_view text) {
  std::vector<HexChunk> chunks;
  uint32_t base = 0;  // from the extended address records
  size_t number = 0;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // The line is consumed before any check, so the skip of a blank line below still moves
    // forward; a last line without a line feed empties the text and ends the loop.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (line[0] != ':') return lineError(number, "a record starts with ':'");
    line.remove_prefix(1);
    // Ten digits are the five bytes each record has even without data: count, two address bytes,
    // type and checksum. This keeps the reads of bytes[0] to bytes[3] in range.
    if (line.size() < 10 || line.size() % 2 != 0) return lineError(number, "a record of the wrong length");
    std::vector<uint8_t> bytes(line.size() / 2);
    uint8_t sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int hi = common::HexDigit(line[2 * i]);
      const int lo = common::HexDigit(line[2 * i + 1]);
      if (hi < 0 || lo < 0) return lineError(number, "not a hexadecimal digit");
      bytes[i] = static_cast<uint8_t>(hi << 4 | lo);
      // The sum wraps at 256 and takes in the checksum byte itself, so a good record ends at zero:
      // 00 00 00 01 FF adds up to 100h, which is kept as 0.
      sum = static_cast<uint8_t>(sum + bytes[i]);
    }
    const size_t count = bytes[0];
    if (bytes.size() != count + 5) return lineError(number, "the byte count does not match the record");
    if (sum != 0) return lineError(number, "bad checksum");
    const uint32_t offset = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
    const uint8_t type = bytes[3];
    const auto data = std::span<const uint8_t>(bytes).subspan(4, count);
    switch (type) {
      case 0x00: {
        // An empty record must not reach the code below, where it could pass the range check at
        // 10000h and leave a chunk at a wrapped address.
        if (count == 0) break;
        const uint32_t at = base + offset;
        // Data may end exactly at 10000h: 10h bytes at FFF0h pass, at FFF1h they fail. With at
        // least one byte, the address therefore fits the 16-bit cast below.
        if (at + count > 0x10000) return lineError(number, "data beyond FFFFh");
        // Consecutive records make one chunk.
        if (!chunks.empty() && chunks.back().address + chunks.back().bytes.size() == at) {
          chunks.back().bytes.insert(chunks.back().bytes.end(), data.begin(), data.end());
        } else {
          chunks.push_back(HexChunk{static_cast<uint16_t>(at), std::vector<uint8_t>(data.begin(), data.end())});
        }
        break;
      }
      case 0x01: return chunks;
      case 0x02:
      case 0x04: {
        if (count != 2) return lineError(number, "an address record holds two bytes");
        const uint32_t value = static_cast<uint32_t>(data[0] << 8 | data[1]);
        // A segment value of 0100h gives base 1000h, and values from 1000h on are refused below. A
        // linear value is the upper 16 bits, so only zero passes.
        base = type == 0x02 ? value << 4 : value << 16;
        if (base >= 0x10000) return lineError(number, "an address beyond FFFFh");
        break;
      }
      case 0x03:
      case 0x05:
        if (count != 4) return lineError(number, "a start address record holds four bytes");
        break;
      default: return lineError(number, fmt::format("unknown record type {:02X}", type));
    }
  }
  // Only an end-of-file record returns the chunks; text that merely runs out, empty text included,
  // ends here.
  return common::fail("no end-of-file record");
}

}  // namespace machine
