// Snapshots (registers and the visible 64 KB as JSON) and the raw memory dump.

#include <nlohmann/json.hpp>
#include <vector>

#include "common/files.h"
#include "common/hex.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "z80/cpu_json.h"

namespace ruzoz240 {
namespace {

// The first address whose pair of characters is not two hexadecimal digits, or -1.
long BadHexPair(std::string_view text) {
  for (size_t a = 0; a < 0x10000; ++a) {
    if (common::HexDigit(text[2 * a]) < 0 || common::HexDigit(text[2 * a + 1]) < 0) return static_cast<long>(a);
  }
  return -1;
}

common::Error BadHexError(std::string_view text, long address) {
  auto err = common::Error(fmt::format("invalid hexadecimal byte \"{}\" at address {:04X}h",
                                       text.substr(2 * static_cast<size_t>(address), 2), address));
  LOG_E("{}", err.message());
  return err;
}

}  // namespace

std::string ComputerType::memoryAsHexStr() const {
  std::string text(kSnapshotMemoryChars, '0');
  for (size_t a = 0; a < 0x10000; ++a) {
    const uint8_t b = memory.MemRead(static_cast<uint16_t>(a));
    text[2 * a] = common::kHexDigits[b >> 4];
    text[2 * a + 1] = common::kHexDigits[b & 0x0F];
  }
  return text;
}

common::Error ComputerType::restoreMemoryFromHex(std::string_view text) {
  for (size_t a = 0; a < 0x10000; ++a) {
    if (2 * a + 1 >= text.size()) {
      return common::Error(fmt::format("snapshot memory ends at address {:04X}h", a));
    }
    const int hi = common::HexDigit(text[2 * a]);
    const int lo = common::HexDigit(text[2 * a + 1]);
    if (hi < 0 || lo < 0) return BadHexError(text, static_cast<long>(a));
    memory.MemWrite(static_cast<uint16_t>(a), static_cast<uint8_t>(hi << 4 | lo));
  }
  return {};
}

common::Error ComputerType::SaveSnapshot(const std::string& fileName) const {
  std::string text;
  try {
    nlohmann::ordered_json j;
    j["cpu"] = z80::ToJSON(GetCPUState());
    j["memory"] = memoryAsHexStr();
    text = j.dump();
  } catch (const std::exception& e) {
    return common::Error(e.what());
  }
  // Replaced whole: an old snapshot of the same name survives a failed save.
  return common::files::ReplaceFile(fileName, text, 0644);
}

// The whole file is checked before anything is loaded, so a bad snapshot leaves the machine as it was.
common::Error ComputerType::LoadSnapshot(const std::string& fileName) {
  auto text = common::files::ReadText(fileName, kSnapshotFileLimit);
  if (!text) return text.error();
  return LoadSnapshotText(*text);
}

common::Error ComputerType::LoadSnapshotText(std::string_view text) {
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const std::exception& e) {
    return common::Error(e.what());
  }
  if (!j.is_object()) return common::Error("snapshot is not a JSON object");

  const auto* cpuJson = z80::FindMember(j, "cpu", /*ignoreCase=*/true);
  if (cpuJson == nullptr || cpuJson->is_null()) return common::Error("snapshot has no cpu member");
  if (!cpuJson->is_object()) return common::Error("snapshot cpu member is not an object");
  auto state = z80::CPUFromJSON(*cpuJson, /*ignoreCase=*/true);
  if (!state) return state.error();

  const auto* memJson = z80::FindMember(j, "memory", /*ignoreCase=*/true);
  if (memJson == nullptr || memJson->is_null()) return common::Error("snapshot has no memory member");
  if (!memJson->is_string()) return common::Error("snapshot memory member is not a string");
  const std::string& hex = memJson->get_ref<const std::string&>();
  if (hex.size() < kSnapshotMemoryChars) {
    return common::Error(
        fmt::format("snapshot memory holds {} characters, {} are needed", hex.size(), kSnapshotMemoryChars));
  }
  if (long bad = BadHexPair(hex); bad >= 0) return BadHexError(hex, bad);

  SetCPUState(*state);
  return restoreMemoryFromHex(hex);
}

void ComputerType::Dump(uint16_t start, uint16_t length) const {
  auto out = common::files::Replacement::Begin("dump.dat", 0666);
  if (!out) {
    LOG_E("{}", out.error().message());
    return;
  }
  const uint16_t end = static_cast<uint16_t>(start + length);
  std::vector<uint8_t> bytes;
  for (uint16_t a = start; a < end; ++a) bytes.push_back(memory.MemRead(a));
  if (common::Error err = out->Write(bytes.data(), bytes.size())) {
    LOG_E("Save memory dump failed:{}", err.message());
    return;
  }
  if (common::Error err = out->Commit()) {
    LOG_E("{}", err.message());
    return;
  }
  LOG_D("Memory dump saved successfully");
}

}  // namespace ruzoz240
