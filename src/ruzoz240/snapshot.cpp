// Snapshot texts.

#include "ruzoz240/snapshot.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <vector>

#include "common/hex.h"
#include "common/text.h"
#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "z80/cpuJson.h"

namespace ruzoz240 {
namespace {

// The address counts memory bytes, not characters: address 0100h quotes characters 512 and 513 of
// the text.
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
  // Everything up to and including the opening quote is kept, and only the token after it is
  // shortened. A message without that marker is returned whole.
  const auto at = what.find(kToken);
  if (at == std::string_view::npos) return std::string(what);
  const size_t head = at + kToken.size();
  return std::string(what.substr(0, head)) + common::Excerpt(what.substr(head));
}

// Where the memory text stands: the content of a string of at least kSnapshotMemoryChars characters that
// is the value of a member "memory" (in any case) of the top-level object. None when the text holds a
// backslash anywhere, so no escape in it can spell the placeholder that takes the string's place.
struct Span {
  size_t begin = 0, end = 0;
  bool found() const { return end != 0; }
};
Span findMemoryText(std::string_view text) {
  if (text.find('\\') != std::string_view::npos) return {};
  constexpr std::string_view kSpace = " \t\r\n";
  int depth = 0;
  bool memoryKey = false;  // the last string at depth 1 was the key "memory" and its value comes next
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (c != '"') continue;
    const size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) return {};
    const std::string_view content = text.substr(i + 1, close - i - 1);
    const size_t next = text.find_first_not_of(kSpace, close + 1);
    const bool key = next != std::string_view::npos && text[next] == ':';
    if (depth == 1 && !key && memoryKey && content.size() >= kSnapshotMemoryChars) return Span{i + 1, close};
    memoryKey = depth == 1 && key && common::SameLetters(content, "memory");
    i = close;
  }
  return {};
}

// Stands for the memory text in the document the decoder sees: a string of one NUL, which only an escape
// could spell otherwise.
constexpr std::string_view kPlaceholder = "\\u0000";

// The decoding itself. With `cut`, the memory text goes past the JSON decoder, which would look at each of
// its 131,072 characters, and is read where it stands; whenever that could tell a different story from
// the decoder's (a text it refuses, a memory text that is not digits throughout), the whole text is
// decoded again as it is.
common::Result<Snapshot> parseSnapshot(std::string_view text, bool cut) {
  const Span memoryText = cut ? findMemoryText(text) : Span{};
  nlohmann::ordered_json j;
  try {
    if (memoryText.found()) {
      std::string shorter;
      shorter.reserve(text.size() - (memoryText.end - memoryText.begin) + kPlaceholder.size());
      shorter.append(text.substr(0, memoryText.begin)).append(kPlaceholder).append(text.substr(memoryText.end));
      j = nlohmann::ordered_json::parse(shorter, nullptr, false);
      if (j.is_discarded()) return parseSnapshot(text, false);
    } else {
      j = nlohmann::ordered_json::parse(text);
    }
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
  std::string_view hex = memJson->get_ref<const std::string&>();
  const bool placed = memoryText.found() && hex == std::string_view("\0", 1);
  if (placed) {
    hex = text.substr(memoryText.begin, memoryText.end - memoryText.begin);
    // Beyond the digits read below, the text must still be one the decoder takes.
    const std::string_view rest = hex.substr(kSnapshotMemoryChars);
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return common::HexDigit(c) >= 0; })) {
      return parseSnapshot(text, false);
    }
  }
  if (hex.size() < kSnapshotMemoryChars) {
    return common::fail(
        fmt::format("snapshot memory holds {} characters, {} are needed", hex.size(), kSnapshotMemoryChars));
  }
  Snapshot snap{*state, std::vector<uint8_t>(0x10000)};
  // Decoded in one run with the digits' values gathered, then looked at once: a bad pair is rare.
  int bad = 0;
  const char* digit = hex.data();
  for (uint8_t& b : snap.memory) {
    const int hi = common::HexDigit(digit[0]);
    const int lo = common::HexDigit(digit[1]);
    bad |= hi | lo;
    b = static_cast<uint8_t>((hi & 0x0F) << 4 | (lo & 0x0F));
    digit += 2;
  }
  if (bad < 0) [[unlikely]] {
    if (placed) return parseSnapshot(text, false);
    for (size_t a = 0;; ++a) {
      if ((common::HexDigit(hex[2 * a]) | common::HexDigit(hex[2 * a + 1])) < 0) {
        return std::unexpected(BadHexError(hex, a));
      }
    }
  }
  return snap;
}

}  // namespace

common::Result<Snapshot> ParseSnapshot(std::string_view text) {
  if (text.size() > kSnapshotFileLimit) {
    return common::fail(fmt::format("snapshot text holds {} bytes, more than {}", text.size(), kSnapshotFileLimit));
  }
  return parseSnapshot(text, true);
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
  return "{\"cpu\":" + cpu + ",\"memory\":\"" + common::HexText(snapshot.memory) + "\"}";
}

Snapshot ComputerType::TakeSnapshot() const {
  Snapshot snap{GetCPUState(), std::vector<uint8_t>(0x10000)};
  memory.Read(0, snap.memory);
  return snap;
}

void ComputerType::ApplySnapshot(const Snapshot& snapshot) {
  SetCPUState(snapshot.cpu);
  // The pushes recorded before belong to another stack.
  cpu.ClearPushKinds();
  memory.Write(0, std::span(snapshot.memory).first(std::min<size_t>(snapshot.memory.size(), 0x10000)));
}

std::string ComputerType::memoryAsHexStr() const {
  return common::HexText(TakeSnapshot().memory);
}

std::vector<uint8_t> ComputerType::MemBytes(uint16_t start, size_t count) const {
  std::vector<uint8_t> bytes(count);
  memory.Read(start, bytes);
  return bytes;
}

common::Error ComputerType::LoadSnapshotText(std::string_view text) {
  auto snap = ParseSnapshot(text);
  if (!snap) return snap.error();
  ApplySnapshot(*snap);
  return {};
}

}  // namespace ruzoz240
