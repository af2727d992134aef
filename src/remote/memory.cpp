// Memory, the stack, disassembly and code coverage.

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "common/hex.h"
#include "common/text.h"
#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote {

using common::Excerpt;

namespace {

// The high four bits go first: 3Fh takes digit 3 and then digit 15, and the shift and mask keep
// both indexes within 0..15.
void appendHexByte(std::string& out, uint8_t b) {
  out.push_back(common::kHexDigits[b >> 4]);
  out.push_back(common::kHexDigits[b & 15]);
}

// The bytes widen to int before the shift, so no bit of hi is lost: 12h and 34h give 1234h.
uint16_t pair(uint8_t hi, uint8_t lo) {
  return static_cast<uint16_t>(hi << 8 | lo);
}

std::string_view pushKindName(z80::core::PushKind kind) {
  using z80::core::PushKind;
  switch (kind) {
    case PushKind::Call: return "call";
    case PushKind::Rst: return "rst";
    case PushKind::Push: return "push";
    case PushKind::MaskableInterrupt: return "maskable_interrupt";
    case PushKind::NonMaskableInterrupt: return "non_maskable_interrupt";
    case PushKind::Default: break;
  }
  // Reached for Default and for a value outside the listed kinds, so the caller has a word to
  // print either way.
  return "default";
}

}  // namespace

std::string getNBytes(ruzoz240::ComputerType& c, uint16_t address, size_t n) {
  return common::HexText(c.MemBytes(address, n));
}

namespace cmd {

std::string readMemory(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() != 2) {
    LOG_E("Invalid read memory parameter: {}", Excerpt(params));
    return "error";
  }
  // Decimal as before (counted modulo 10000h, a negative length reads nothing), else the address syntax
  // (C000H, 0xC000); a field that is neither is refused rather than read as 0.
  auto number = [](std::string_view field) -> std::optional<int64_t> {
    if (auto d = ParseDecimal(field)) return *d;
    // Clearing the top bit keeps the signed result from turning negative, so a huge hex length is
    // capped below instead of reading nothing. The low 16 bits, which are all the address uses,
    // are unaffected.
    if (auto a = ParseAddress(field, 64)) return static_cast<int64_t>(*a & 0x7FFF'FFFF'FFFF'FFFF);
    return std::nullopt;
  };
  const auto address = number(f[0]);
  if (!address) {
    LOG_E("Invalid read memory parameter offset: {}", Excerpt(f[0]));
    return "error";
  }
  auto length = number(f[1]);
  if (!length) {
    LOG_E("Invalid read memory parameter size: {}", Excerpt(f[1]));
    return "error";
  }
  // An empty reply, not an error. It must come before the cast to size_t, which would turn a
  // negative length into a huge one.
  if (*length <= 0) return {};
  // Beyond 64 KB the bytes would only repeat; the reply is bounded.
  return getNBytes(t.c, static_cast<uint16_t>(*address), static_cast<size_t>(std::min(*length, kMaxReadMemory)));
}

std::string writeMemory(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() == 2) {
    auto a = ParseDecimalOrAddress(f[0], 16);
    // The value has to fit a byte: 255 is written, while 256 and -1 are refused rather than cut
    // down.
    auto v = ParseDecimalOrAddress(f[1], 8);
    if (a && v) {
      t.c.MemWrite(static_cast<uint16_t>(*a), static_cast<uint8_t>(*v));
      return {};
    }
  }
  LOG_E("Invalid write memory parameters: {}", Excerpt(params));
  return "error";
}

std::string writeMemoryRaw(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  // Two digits make one byte, so an odd count is refused. An empty second field passes, writes
  // nothing and gets the empty success reply.
  if (f.size() == 2 && f[1].size() % 2 == 0) {
    auto a = ParseDecimalOrAddress(f[0], 16);
    bool ok = static_cast<bool>(a);
    for (char ch : f[1]) ok = ok && common::HexDigit(ch) >= 0;
    if (ok) {
      // Checked whole before anything is written: a bad byte leaves memory as it was.
      auto at = static_cast<uint16_t>(*a);
      // The 16-bit address wraps after the last byte: "3FA0" at FFFFH puts 3Fh there and A0h at
      // 0000H.
      for (size_t i = 0; i < f[1].size(); i += 2) {
        t.c.MemWrite(at++, static_cast<uint8_t>(common::HexDigit(f[1][i]) << 4 | common::HexDigit(f[1][i + 1])));
      }
      return {};
    }
  }
  LOG_E("Invalid write memory parameters: {}", Excerpt(params));
  return "error";
}

std::string extendedStack(Target& t, std::string_view params) {
  if (!params.starts_with("get")) return {};
  Computer& c = t.c;
  const bool stackTypes = t.options.stackTypes;
  auto f = SplitFields(params);
  if (f.size() < 2) {
    LOG_E("Will be 2 or 3 params: {}", Excerpt(params));
    return {};
  }
  constexpr uint64_t kMaxLines = 65636;
  int64_t n = 0;
  auto nv = ParseDecimal(f[1]);
  if (nv) n = *nv;
  // The cast makes a negative count huge, so one comparison catches both bad ranges. The command
  // still goes on, and an unreadable count leaves n at 0, which gives no lines.
  if (!nv || static_cast<uint64_t>(n) > kMaxLines) LOG_E("Invalid size param: {}", Excerpt(params));
  // The count is bounded: a negative one gives no lines, a huge one the largest accepted count.
  const uint64_t lines = n < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(n), kMaxLines);
  uint16_t sp = c.GetCPUState().SP;
  // A third field shows the stack from another address without changing the processor's SP. If it
  // is not a decimal within 16 bits, the processor's own SP is used.
  if (f.size() == 3) {
    if (auto s = ParseUnsignedDecimal(f[2], 16)) {
      sp = static_cast<uint16_t>(*s);
    } else {
      LOG_E("Invalid SP param: {}", Excerpt(f[2]));
    }
  }
  std::string out;
  // A line of kind "default" takes 14 bytes: four digits, H, a blank, seven letters and the line
  // feed. Longer kinds only make the string grow.
  out.reserve(lines * 14);
  for (uint64_t k = 0; k < lines; ++k) {
    // The stack entries from the top: the little-endian word at SP + 2k.
    const auto a = static_cast<uint16_t>(sp + 2 * k);
    // Both addresses wrap at 64 KB: with the entry at FFFFH the low byte comes from FFFFH and the
    // high byte from 0000H.
    const uint16_t w = pair(c.MemRead(static_cast<uint16_t>(a + 1)), c.MemRead(a));
    const std::string_view kind = stackTypes ? pushKindName(c.Cpu().PushKindAt(a)) : "default";
    out += fmt::format("{:04X}H {}\n", w, kind);
  }
  return out;
}

std::string disassemble(Target& t, std::string_view params) {
  uint16_t address = 0;
  auto a = ParsePrefixed(params, 16);
  if (a) {
    address = static_cast<uint16_t>(*a);
  } else {
    LOG_E("Invalid disassemble address: {}", Excerpt(params));
    // A bad address still yields a line: one too large is taken as FFFFH, malformed text as 0.
    if (a.error().range) address = 0xFFFF;
  }
  std::string line = t.dis.Disassm(address);
  LOG_D("{}", line);
  return line;
}

std::string codeCoverage(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  auto& cpu = t.c.Cpu();
  if (f[0] == "enabled" && f.size() == 2) {
    // Only "yes" enables; switching off drops the marks.
    cpu.SetCoverage(f[1] == "yes");
  } else if (f[0] == "clear") {
    cpu.ClearCoverage();
  } else if (f[0] == "get" && cpu.Coverage()) {
    std::string out;
    // The counter is wider than an address because a 16-bit one would wrap from FFFFH to 0 and
    // never end the loop. A mark at 8001H adds "8001 " to the reply.
    for (uint32_t a = 0; a < 0x10000; ++a) {
      if (!cpu.Covered(static_cast<uint16_t>(a))) continue;
      appendHexByte(out, static_cast<uint8_t>(a >> 8));
      appendHexByte(out, static_cast<uint8_t>(a));
      out.push_back(' ');
    }
    return out;
  }
  return {};
}

}  // namespace cmd

}  // namespace remote
