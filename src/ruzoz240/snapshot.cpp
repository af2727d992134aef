// Snapshot texts.

#include "ruzoz240/snapshot.h"

#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "common/hex.h"
#include "common/text.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "z80/cpuJson.h"

namespace ruzoz240 {
namespace {

common::Error BadHexError(std::string_view text, size_t address) {
  auto err = common::Error(
      fmt::format("invalid hexadecimal byte \"{}\" at address {:04X}h", text.substr(2 * address, 2), address));
  LOG_E("{}", err.message());
  return err;
}

// The decoder's message quotes the token it stopped in, which may be most of the file.
std::string JsonError(const std::exception& e) {
  const std::string_view what = e.what();
  constexpr std::string_view kToken = "last read: '";
  const auto at = what.find(kToken);
  if (at == std::string_view::npos) return std::string(what);
  const size_t head = at + kToken.size();
  return std::string(what.substr(0, head)) + common::Excerpt(what.substr(head));
}

std::string HexText(std::span<const uint8_t> bytes) {
  std::string text(2 * bytes.size(), '0');
  for (size_t a = 0; a < bytes.size(); ++a) {
    text[2 * a] = common::kHexDigits[bytes[a] >> 4];
    text[2 * a + 1] = common::kHexDigits[bytes[a] & 0x0F];
  }
  return text;
}

}  // namespace

common::Result<Snapshot> ParseSnapshot(std::string_view text) {
  if (text.size() > kSnapshotFileLimit) {
    return common::fail(fmt::format("snapshot text holds {} bytes, more than {}", text.size(), kSnapshotFileLimit));
  }
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(text);
  } catch (const std::exception& e) {
    return common::fail(JsonError(e));
  }
  if (!j.is_object()) return common::fail("snapshot is not a JSON object");

  const auto* cpuJson = z80::FindMember(j, "cpu", /*ignoreCase=*/true);
  if (cpuJson == nullptr || cpuJson->is_null()) return common::fail("snapshot has no cpu member");
  if (!cpuJson->is_object()) return common::fail("snapshot cpu member is not an object");
  auto state = z80::CPUFromJSON(*cpuJson, /*ignoreCase=*/true);
  if (!state) return std::unexpected(state.error());

  const auto* memJson = z80::FindMember(j, "memory", /*ignoreCase=*/true);
  if (memJson == nullptr || memJson->is_null()) return common::fail("snapshot has no memory member");
  if (!memJson->is_string()) return common::fail("snapshot memory member is not a string");
  const std::string& hex = memJson->get_ref<const std::string&>();
  if (hex.size() < kSnapshotMemoryChars) {
    return common::fail(
        fmt::format("snapshot memory holds {} characters, {} are needed", hex.size(), kSnapshotMemoryChars));
  }
  Snapshot snap{*state, std::vector<uint8_t>(0x10000)};
  for (size_t a = 0; a < snap.memory.size(); ++a) {
    const int hi = common::HexDigit(hex[2 * a]);
    const int lo = common::HexDigit(hex[2 * a + 1]);
    if (hi < 0 || lo < 0) return std::unexpected(BadHexError(hex, a));
    snap.memory[a] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return snap;
}

common::Result<std::string> EncodeSnapshot(const Snapshot& snapshot) {
  // The memory text is hexadecimal digits only, so it goes in as it is rather than through the
  // encoder's escaping, which would look at each of its 131,072 characters.
  std::string cpu;
  try {
    cpu = z80::ToJSON(snapshot.cpu).dump();
  } catch (const std::exception& e) {
    return common::fail(e.what());
  }
  return "{\"cpu\":" + cpu + ",\"memory\":\"" + HexText(snapshot.memory) + "\"}";
}

Snapshot ComputerType::TakeSnapshot() const {
  Snapshot snap{GetCPUState(), std::vector<uint8_t>(0x10000)};
  for (size_t a = 0; a < snap.memory.size(); ++a) snap.memory[a] = memory.MemRead(static_cast<uint16_t>(a));
  return snap;
}

void ComputerType::ApplySnapshot(const Snapshot& snapshot) {
  SetCPUState(snapshot.cpu);
  // The pushes recorded before belong to another stack.
  cpu.ClearPushKinds();
  for (size_t a = 0; a < 0x10000 && a < snapshot.memory.size(); ++a) {
    memory.MemWrite(static_cast<uint16_t>(a), snapshot.memory[a]);
  }
}

std::string ComputerType::memoryAsHexStr() const {
  return HexText(TakeSnapshot().memory);
}

std::vector<uint8_t> ComputerType::MemBytes(uint16_t start, size_t count) const {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = memory.MemRead(static_cast<uint16_t>(start + i));
  return bytes;
}

common::Error ComputerType::LoadSnapshotText(std::string_view text) {
  auto snap = ParseSnapshot(text);
  if (!snap) return snap.error();
  ApplySnapshot(*snap);
  return {};
}

}  // namespace ruzoz240
