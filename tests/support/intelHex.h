#pragma once
// Intel HEX records for the tests that feed the product's HEX readers: one record with its checksum.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// ":LLAAAATT<data>CC" and the line end (CR LF unless told otherwise).
inline std::string HexRecord(uint16_t address, uint8_t type, const std::vector<uint8_t>& data,
                             std::string_view end = "\r\n") {
  std::string line = fmt::format(":{:02X}{:04X}{:02X}", data.size(), address, type);
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t b : data) {
    line += fmt::format("{:02X}", b);
    sum += b;
  }
  return line + fmt::format("{:02X}", (0x100 - (sum & 0xFF)) & 0xFF) + std::string(end);
}

}  // namespace testsupport
