// Registers, memory, the stack, disassembly, loading and snapshots.

#include <fmt/format.h>

#include <vector>

#include "common/files.h"
#include "common/hex.h"
#include "common/text.h"
#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote {

using common::Excerpt;

namespace {

void appendHexByte(std::string& out, uint8_t b) {
  out.push_back(common::kHexDigits[b >> 4]);
  out.push_back(common::kHexDigits[b & 15]);
}

uint16_t pair(uint8_t hi, uint8_t lo) {
  return static_cast<uint16_t>(hi << 8 | lo);
}

// The fields both register lines share, up to and including R.
std::string commonFields(const z80::CPU& s) {
  return fmt::format(
      "PC={:04x} SP={:04x} AF={:04x} BC={:04x} HL={:04x} DE={:04x} IX={:04x} IY={:04x} AF'={:04x} BC'={:04x} "
      "HL'={:04x} DE'={:04x} I={:02x} R={:02x}",
      s.PC, s.SP, pair(s.A, s.Flags.GetFlags()), pair(s.B, s.C), pair(s.H, s.L), pair(s.D, s.E), s.IX, s.IY,
      pair(s.AAlt, s.FlagsAlt.GetFlags()), pair(s.BAlt, s.CAlt), pair(s.HAlt, s.LAlt), pair(s.DAlt, s.EAlt), s.I, s.R);
}

// A field that is a number in the decimal syntax or, failing that, an address (C000H, 0x8000).
NumResult<uint64_t> decimalOrAddress(std::string_view field, int bits) {
  auto d = ParseDecimal(field);
  if (d) {
    if (*d < 0 || (bits < 64 && static_cast<uint64_t>(*d) >> bits)) return std::unexpected(NumError{true, "range"});
    return static_cast<uint64_t>(*d);
  }
  return ParseAddress(field, bits);
}

// Sets the register called `name` (as written, upper case) from the low 8 or 16 bits of the value; false
// for a name that is not a register.
bool assignRegister(z80::CPU& s, std::string_view name, uint16_t v) {
  using z80::CPU;
  using R8 = uint8_t CPU::*;
  using R16 = uint16_t CPU::*;
  struct Reg8 {
    std::string_view name;
    R8 reg;
  };
  struct Reg16 {
    std::string_view name;
    R16 reg;
  };
  struct Pair {
    std::string_view name;
    R8 hi, lo;
  };
  struct Half {
    std::string_view name;
    R16 reg;
    bool high;
  };
  static constexpr Reg8 kRegs8[] = {{"A", &CPU::A}, {"B", &CPU::B}, {"C", &CPU::C}, {"D", &CPU::D}, {"E", &CPU::E},
                                    {"H", &CPU::H}, {"L", &CPU::L}, {"I", &CPU::I}, {"R", &CPU::R}};
  static constexpr Reg16 kRegs16[] = {{"PC", &CPU::PC}, {"SP", &CPU::SP}, {"IX", &CPU::IX}, {"IY", &CPU::IY}};
  static constexpr Pair kPairs[] = {{"BC", &CPU::B, &CPU::C},        {"DE", &CPU::D, &CPU::E},
                                    {"HL", &CPU::H, &CPU::L},        {"BC'", &CPU::BAlt, &CPU::CAlt},
                                    {"DE'", &CPU::DAlt, &CPU::EAlt}, {"HL'", &CPU::HAlt, &CPU::LAlt}};
  static constexpr Half kHalves[] = {
      {"IXH", &CPU::IX, true}, {"IXL", &CPU::IX, false}, {"IYH", &CPU::IY, true}, {"IYL", &CPU::IY, false}};
  const auto hi = static_cast<uint8_t>(v >> 8);
  const auto lo = static_cast<uint8_t>(v);
  for (const auto& r : kRegs8) {
    if (r.name == name) {
      s.*r.reg = lo;
      return true;
    }
  }
  for (const auto& r : kRegs16) {
    if (r.name == name) {
      s.*r.reg = v;
      return true;
    }
  }
  for (const auto& r : kPairs) {
    if (r.name == name) {
      s.*r.hi = hi;
      s.*r.lo = lo;
      return true;
    }
  }
  for (const auto& r : kHalves) {
    if (r.name != name) continue;
    const uint16_t old = s.*r.reg;
    s.*r.reg = r.high ? static_cast<uint16_t>(lo << 8 | (old & 0xFF)) : static_cast<uint16_t>((old & 0xFF00) | lo);
    return true;
  }
  if (name == "F" || name == "AF") {
    if (name == "AF") s.A = hi;
    s.Flags.SetFlags(lo);
    return true;
  }
  if (name == "AF'") {
    s.AAlt = hi;
    s.FlagsAlt.SetFlags(lo);
    return true;
  }
  return false;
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
  return "default";
}

}  // namespace

std::string registersResponse(const z80::CPU& s) {
  std::string line =
      fmt::format("{}  F={} F'={} MEMPTR={:04x} IM0 IFF{} VPS: 0 MMU=00000000000000000000000000000000", commonFields(s),
                  s.Flags.GetFlagsStr(), s.FlagsAlt.GetFlagsStr(), s.MemPtr, s.IIFStr());
  LOG_T("{}", line);
  return line;
}

std::string getNBytes(ruzoz240::ComputerType& c, uint16_t address, size_t n) {
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) appendHexByte(out, c.MemRead(static_cast<uint16_t>(address + i)));
  return out;
}

std::string stateResponse(ruzoz240::ComputerType& c, const z80::CPU& s) {
  // (SP) is the word on top of the stack, shown as a number (high byte first); (PC) stays the
  // instruction bytes in memory order.
  const uint16_t top = pair(c.MemRead(static_cast<uint16_t>(s.SP + 1)), c.MemRead(s.SP));
  std::string line = fmt::format("{} IM0 IFF{} (PC)={} (SP)={:04X} MMU=00000000000000000000000000000000",
                                 commonFields(s), s.IIFStr(), getNBytes(c, s.PC, 4), top);
  LOG_T("{}", line);
  return line;
}

namespace cmd {

std::string setRegister(Computer& c, std::string_view params) {
  z80::CPU s = c.GetCPUState();
  auto parts = SplitFields(params, '=');
  if (parts.size() != 2) {
    LOG_E("Invalid set register parameter: {}", Excerpt(params));
    return "error";
  }
  auto v = ParseDecimal(parts[1]);
  if (!v) {
    LOG_E("Invalid set register parameter value: {}", Excerpt(parts[1]));
    return "error";
  }
  std::string_view name = parts[0];
  if (name == "IM") {
    // Only the three modes the processor has.
    if (*v < 0 || *v > 2) {
      LOG_E("Invalid set register parameter value: {}", Excerpt(parts[1]));
      return "error";
    }
    s.IMode = static_cast<uint8_t>(*v);
  } else if (!assignRegister(s, name, static_cast<uint16_t>(*v))) {
    LOG_E("Unsupported set register parameter: {}", Excerpt(params));
  }
  c.SetCPUState(s);
  return registersResponse(c.GetCPUState());
}

std::string readMemory(Computer& c, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() != 2) {
    LOG_E("Invalid read memory parameter: {}", Excerpt(params));
    return "error";
  }
  int64_t address = 0, length = 0;
  if (auto a = ParseDecimal(f[0])) {
    address = *a;
  } else {
    LOG_E("Invalid read memory parameter offset: {}", Excerpt(f[0]));
  }
  if (auto l = ParseDecimal(f[1])) {
    length = *l;
  } else {
    LOG_E("Invalid read memory parameter size: {}", Excerpt(f[1]));
  }
  if (length <= 0) return {};
  // Beyond 64 KB the bytes would only repeat; the reply is bounded.
  if (length > kMaxReadMemory) length = kMaxReadMemory;
  return getNBytes(c, static_cast<uint16_t>(address), static_cast<size_t>(length));
}

std::string getExtendedStack(Computer& c, std::string_view params, bool stackTypes) {
  auto f = SplitFields(params);
  if (f.size() < 2) {
    LOG_E("Will be 2 or 3 params: {}", Excerpt(params));
    return {};
  }
  constexpr uint64_t kMaxLines = 65636;
  int64_t n = 0;
  auto nv = ParseDecimal(f[1]);
  if (nv) n = *nv;
  if (!nv || static_cast<uint64_t>(n) > kMaxLines) LOG_E("Invalid size param: {}", Excerpt(params));
  // The count is bounded: a negative one gives no lines, a huge one the largest accepted count.
  const uint64_t lines = n < 0 ? 0 : std::min<uint64_t>(static_cast<uint64_t>(n), kMaxLines);
  uint16_t sp = c.GetCPUState().SP;
  if (f.size() == 3) {
    if (auto s = ParseUnsignedDecimal(f[2], 16)) {
      sp = static_cast<uint16_t>(*s);
    } else {
      LOG_E("Invalid SP param: {}", Excerpt(f[2]));
    }
  }
  std::string out;
  out.reserve(lines * 14);
  for (uint64_t k = 0; k < lines; ++k) {
    // The stack entries from the top: the little-endian word at SP + 2k.
    const auto a = static_cast<uint16_t>(sp + 2 * k);
    const uint16_t w = pair(c.MemRead(static_cast<uint16_t>(a + 1)), c.MemRead(a));
    const std::string_view kind = stackTypes ? pushKindName(c.Cpu().PushKindAt(a)) : "default";
    out += fmt::format("{:04X}H {}\n", w, kind);
  }
  return out;
}

std::string disassemble(Computer& c, z80::dis::Disassembler& dis, std::string_view params) {
  (void)c;
  uint16_t address = 0;
  auto a = ParsePrefixed(params, 16);
  if (a) {
    address = static_cast<uint16_t>(*a);
  } else {
    LOG_E("Invalid disassemble address: {}", Excerpt(params));
    if (a.error().range) address = 0xFFFF;
  }
  std::string line = dis.Disassm(address);
  LOG_D("{}", line);
  return line;
}

std::string loadBinary(machine::Machine& machine, std::string_view params) {
  static constexpr const char* kError = "ERROR loading file";
  auto f = SplitFields(params);
  if (f.size() < 2) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  std::string_view name = Trim(f[0]);
  if (name.starts_with('"')) name.remove_prefix(1);
  if (name.size() > 1 && name.ends_with('"')) name.remove_suffix(1);
  auto addr = ParseDecimal(f[1]);
  if (!addr || *addr < 0 || *addr > 0xFFFF || name.empty()) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  std::optional<int64_t> length;
  if (f.size() >= 3) {
    if (auto l = ParsePrefixedSigned(f[2], 32)) length = *l;
  }

  // Read without the machine lock; a larger file cannot be placed in the 64 KB address space without
  // overwriting its own start.
  auto bytes = common::files::ReadBytes(std::string(name), kMaxLoadBinary);
  if (!bytes) {
    LOG_E("Error reading file: {}", bytes.error().message());
    return kError;
  }
  if (length && *length != static_cast<int64_t>(bytes->size())) {
    LOG_W("File size does not match the specified length. Expected {} bytes, got {}.", *length, bytes->size());
  }
  machine.With([&](Computer& c) {
    auto a = static_cast<uint16_t>(*addr);
    for (uint8_t b : *bytes) c.MemWrite(a++, b);
  });
  return {};
}

std::string snapshotSave(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.SaveSnapshot(std::string(Trim(params)))) return "Error saving snapshot: " + err.message();
  return {};
}

std::string snapshotLoad(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.LoadSnapshot(std::string(Trim(params)))) return "Error load snapshot: " + err.message();
  return {};
}

std::string writeMemory(Computer& c, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() == 2) {
    auto a = decimalOrAddress(f[0], 16);
    auto v = decimalOrAddress(f[1], 8);
    if (a && v) {
      c.MemWrite(static_cast<uint16_t>(*a), static_cast<uint8_t>(*v));
      return {};
    }
  }
  LOG_E("Invalid write memory parameters: {}", Excerpt(params));
  return "error";
}

std::string writeMemoryRaw(Computer& c, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() == 2 && f[1].size() % 2 == 0) {
    auto a = decimalOrAddress(f[0], 16);
    bool ok = static_cast<bool>(a);
    for (char ch : f[1]) ok = ok && common::HexDigit(ch) >= 0;
    if (ok) {
      // Checked whole before anything is written: a bad byte leaves memory as it was.
      auto at = static_cast<uint16_t>(*a);
      for (size_t i = 0; i < f[1].size(); i += 2) {
        c.MemWrite(at++, static_cast<uint8_t>(common::HexDigit(f[1][i]) << 4 | common::HexDigit(f[1][i + 1])));
      }
      return {};
    }
  }
  LOG_E("Invalid write memory parameters: {}", Excerpt(params));
  return "error";
}

std::string codeCoverage(Computer& c, std::string_view params) {
  auto f = SplitFields(params);
  auto& cpu = c.Cpu();
  if (f[0] == "enabled" && f.size() == 2) {
    // Only "yes" enables; switching off drops the marks.
    cpu.SetCoverage(f[1] == "yes");
  } else if (f[0] == "clear") {
    cpu.ClearCoverage();
  } else if (f[0] == "get" && cpu.Coverage()) {
    std::string out;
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
