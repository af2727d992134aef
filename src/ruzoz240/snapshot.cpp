// Snapshots (registers and the visible 64 KB as JSON) and the raw memory dump.

#include <nlohmann/json.hpp>
#include <vector>

#include "common/files.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"

namespace ruzoz240 {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A case-blind member lookup; the last match wins, as a decoder filling one field would leave it.
const nlohmann::ordered_json* Member(const nlohmann::ordered_json& j, std::string_view key) {
  const nlohmann::ordered_json* found = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (EqualsIgnoreCase(it.key(), key)) found = &it.value();
  }
  return found;
}

// The first address whose pair of characters is not two hexadecimal digits, or -1.
long BadHexPair(std::string_view text) {
  for (size_t a = 0; a < 0x10000; ++a) {
    if (HexValue(text[2 * a]) < 0 || HexValue(text[2 * a + 1]) < 0) return static_cast<long>(a);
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
    text[2 * a] = kHexDigits[b >> 4];
    text[2 * a + 1] = kHexDigits[b & 0x0F];
  }
  return text;
}

common::Error ComputerType::restoreMemoryFromHex(std::string_view text) {
  for (size_t a = 0; a < 0x10000; ++a) {
    if (2 * a + 1 >= text.size()) {
      return common::Error(fmt::format("snapshot memory ends at address {:04X}h", a));
    }
    const int hi = HexValue(text[2 * a]);
    const int lo = HexValue(text[2 * a + 1]);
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

  const auto* cpuJson = Member(j, "cpu");
  if (cpuJson == nullptr || cpuJson->is_null()) return common::Error("snapshot has no cpu member");
  if (!cpuJson->is_object()) return common::Error("snapshot cpu member is not an object");
  auto state = z80::CPUFromJSON(*cpuJson, /*ignoreCase=*/true);
  if (!state) return state.error();

  const auto* memJson = Member(j, "memory");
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
