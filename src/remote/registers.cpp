// The register lines, get-register and set-register.

#include <fmt/format.h>

#include "common/text.h"
#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote {

using common::Excerpt;

namespace {

uint16_t pair(uint8_t hi, uint8_t lo) {
  return static_cast<uint16_t>(hi << 8 | lo);
}

// The fields both register lines share, up to and including R.
std::string commonFields(const z80::CPU& s) {
  // Each 8-bit pair is joined high byte first, with the flags as the low byte of AF and AF'. The
  // letters name the registers in a fixed order, so the arguments must keep the order of the
  // format text.
  return fmt::format(
      "PC={:04x} SP={:04x} AF={:04x} BC={:04x} HL={:04x} DE={:04x} IX={:04x} IY={:04x} AF'={:04x} BC'={:04x} "
      "HL'={:04x} DE'={:04x} I={:02x} R={:02x}",
      s.PC, s.SP, pair(s.A, s.Flags.GetFlags()), pair(s.B, s.C), pair(s.H, s.L), pair(s.D, s.E), s.IX, s.IY,
      pair(s.AAlt, s.FlagsAlt.GetFlags()), pair(s.BAlt, s.CAlt), pair(s.HAlt, s.LAlt), pair(s.DAlt, s.EAlt), s.I, s.R);
}

// Sets the register called `name` (as written, upper case) from the low 8 or 16 bits of the value; false
// for a name that is not a register.
bool assignRegister(z80::CPU& s, std::string_view name, uint16_t v) {
  using z80::CPU;
  using R8 = uint8_t CPU::*;
  using R16 = uint16_t CPU::*;
  // The four table types differ in how a register is stored: a byte member, a word member, two
  // byte members, or one half of a word member. Pointers to members let the constant tables serve
  // whichever CPU state is passed in.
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
  // Names are compared exactly, so lower case is not found. No name stands in two tables, so the
  // order of the searches does not matter.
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
      // Only the low byte is used: 300 (012CH) sets an 8-bit register to 2CH.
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
    // The other half must survive. With IX at 1234H, writing 56H to IXH gives 5634H, and to IXL
    // 1256H.
    s.*r.reg = r.high ? static_cast<uint16_t>(lo << 8 | (old & 0xFF)) : static_cast<uint16_t>((old & 0xFF00) | lo);
    return true;
  }
  // The flags are set through a method, not a byte member, so F and AF cannot stand in the tables.
  // F alone leaves A as it was.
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

}  // namespace

// The VPS and MMU parts are constant text, not taken from the state passed in.
std::string registersResponse(const z80::CPU& s) {
  std::string line =
      fmt::format("{}  F={} F'={} MEMPTR={:04x} IM0 IFF{} VPS: 0 MMU=00000000000000000000000000000000", commonFields(s),
                  s.Flags.GetFlagsStr(), s.FlagsAlt.GetFlagsStr(), s.MemPtr, s.IIFStr());
  LOG_T("{}", line);
  return line;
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

std::string getRegisters(Target& t, std::string_view) {
  return registersResponse(t.c.GetCPUState());
}

std::string setRegister(Target& t, std::string_view params) {
  Computer& c = t.c;
  // The changes are made on a copy, and the early error returns leave before it is stored, so a
  // refused request alters nothing.
  z80::CPU s = c.GetCPUState();
  auto parts = SplitFields(params, '=');
  // Exactly one equals sign is required: "PC" and "PC=1=2" are both refused.
  if (parts.size() != 2) {
    LOG_E("Invalid set register parameter: {}", Excerpt(params));
    return "error";
  }
  // Only decimal is read here, so "PC=8000H" is an error where "PC=32768" works.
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
  // Read back from the computer after storing, so the reply shows the state it now holds rather
  // than the local copy.
  return registersResponse(c.GetCPUState());
}

}  // namespace cmd

}  // namespace remote
