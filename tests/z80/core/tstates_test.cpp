// Every opcode's T-states on every page, against the counts the Z80's documentation gives for each
// instruction form. The forms below are written out as the manuals list them, by bit pattern; they are
// deliberately not the core's own per-opcode tables, which this test must be able to catch out.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/logCapture.h"
#include "support/ramBus.h"
#include "z80/core/cpu.h"

namespace {

// When an instruction takes its longer count.
enum class Longer : uint8_t {
  Never,
  Cond,        // the condition in bits 5-3 holds (RET cc, JP cc, CALL cc)
  CondJr,      // the condition in bits 4-3 holds (JR cc)
  Djnz,        // B is not zero after its decrement
  Repeat,      // the block instruction goes round again
  Unprefixed,  // DD/FD before an opcode without an index form: the prefix, then the opcode alone
};

struct Form {
  uint8_t mask, bits;  // the opcode matches when (op & mask) == bits; the first matching form counts
  const char* name;
  int t;
  int tLonger = 0;
  Longer when = Longer::Never;
};

// clang-format off
constexpr Form kMain[] = {
    {0xFF, 0x76, "HALT", 4},
    {0xC7, 0x46, "LD r,(HL)", 7},
    {0xF8, 0x70, "LD (HL),r", 7},
    {0xC0, 0x40, "LD r,r'", 4},
    {0xC7, 0x86, "ALU A,(HL)", 7},
    {0xC0, 0x80, "ALU A,r", 4},
    {0xFF, 0x00, "NOP", 4},
    {0xFF, 0x08, "EX AF,AF'", 4},
    {0xFF, 0x10, "DJNZ e", 8, 13, Longer::Djnz},
    {0xFF, 0x18, "JR e", 12},
    {0xE7, 0x20, "JR cc,e", 7, 12, Longer::CondJr},
    {0xCF, 0x01, "LD dd,nn", 10},
    {0xCF, 0x09, "ADD HL,ss", 11},
    {0xEF, 0x02, "LD (BC),A / LD (DE),A", 7},
    {0xEF, 0x0A, "LD A,(BC) / LD A,(DE)", 7},
    {0xFF, 0x22, "LD (nn),HL", 16},
    {0xFF, 0x2A, "LD HL,(nn)", 16},
    {0xFF, 0x32, "LD (nn),A", 13},
    {0xFF, 0x3A, "LD A,(nn)", 13},
    {0xCF, 0x03, "INC ss", 6},
    {0xCF, 0x0B, "DEC ss", 6},
    {0xFF, 0x34, "INC (HL)", 11},
    {0xFF, 0x35, "DEC (HL)", 11},
    {0xFF, 0x36, "LD (HL),n", 10},
    {0xC7, 0x04, "INC r", 4},
    {0xC7, 0x05, "DEC r", 4},
    {0xC7, 0x06, "LD r,n", 7},
    {0xC7, 0x07, "RLCA RRCA RLA RRA DAA CPL SCF CCF", 4},
    {0xC7, 0xC0, "RET cc", 5, 11, Longer::Cond},
    {0xCF, 0xC1, "POP qq", 10},
    {0xFF, 0xC9, "RET", 10},
    {0xFF, 0xD9, "EXX", 4},
    {0xFF, 0xE9, "JP (HL)", 4},
    {0xFF, 0xF9, "LD SP,HL", 6},
    {0xC7, 0xC2, "JP cc,nn", 10, 10, Longer::Cond},
    {0xFF, 0xC3, "JP nn", 10},
    {0xFF, 0xD3, "OUT (n),A", 11},
    {0xFF, 0xDB, "IN A,(n)", 11},
    {0xFF, 0xE3, "EX (SP),HL", 19},
    {0xFF, 0xEB, "EX DE,HL", 4},
    {0xFF, 0xF3, "DI", 4},
    {0xFF, 0xFB, "EI", 4},
    {0xC7, 0xC4, "CALL cc,nn", 10, 17, Longer::Cond},
    {0xCF, 0xC5, "PUSH qq", 11},
    {0xFF, 0xCD, "CALL nn", 17},
    {0xC7, 0xC6, "ALU A,n", 7},
    {0xC7, 0xC7, "RST p", 11},
};

constexpr Form kCB[] = {
    {0xC7, 0x46, "BIT b,(HL)", 12},
    {0x07, 0x06, "rotate, shift, RES, SET on (HL)", 15},
    {0x00, 0x00, "rotate, shift, BIT, RES, SET on r", 8},
};

constexpr Form kED[] = {
    {0xC7, 0x40, "IN r,(C)", 12},
    {0xC7, 0x41, "OUT (C),r", 12},
    {0xCF, 0x42, "SBC HL,ss", 15},
    {0xCF, 0x4A, "ADC HL,ss", 15},
    {0xCF, 0x43, "LD (nn),dd", 20},
    {0xCF, 0x4B, "LD dd,(nn)", 20},
    {0xC7, 0x44, "NEG", 8},
    {0xC7, 0x45, "RETN / RETI", 14},
    {0xC7, 0x46, "IM", 8},
    {0xE7, 0x47, "LD I,A / LD R,A / LD A,I / LD A,R", 9},
    {0xF7, 0x67, "RRD / RLD", 18},
    {0xF4, 0xB0, "LDIR LDDR CPIR CPDR INIR INDR OTIR OTDR", 16, 21, Longer::Repeat},
    {0xF4, 0xA0, "LDI LDD CPI CPD INI IND OUTI OUTD", 16},
    {0x00, 0x00, "no instruction: as two NOPs", 8},
};

constexpr Form kIndex[] = {
    {0xCF, 0x09, "ADD IX,pp", 15},
    {0xFF, 0x21, "LD IX,nn", 14},
    {0xFF, 0x22, "LD (nn),IX", 20},
    {0xFF, 0x2A, "LD IX,(nn)", 20},
    {0xFF, 0x23, "INC IX", 10},
    {0xFF, 0x2B, "DEC IX", 10},
    {0xF7, 0x24, "INC IXH / IXL", 8},
    {0xF7, 0x25, "DEC IXH / IXL", 8},
    {0xF7, 0x26, "LD IXH / IXL,n", 11},
    {0xFF, 0x34, "INC (IX+d)", 23},
    {0xFF, 0x35, "DEC (IX+d)", 23},
    {0xFF, 0x36, "LD (IX+d),n", 19},
    {0xFF, 0x76, "HALT", 0, 0, Longer::Unprefixed},
    {0xC7, 0x46, "LD r,(IX+d)", 19},
    {0xF8, 0x70, "LD (IX+d),r", 19},
    {0xF0, 0x60, "LD IXH / IXL,r", 8},
    {0xC6, 0x44, "LD r,IXH / IXL", 8},
    {0xC7, 0x86, "ALU A,(IX+d)", 19},
    {0xC6, 0x84, "ALU A,IXH / IXL", 8},
    {0xFF, 0xE1, "POP IX", 14},
    {0xFF, 0xE3, "EX (SP),IX", 23},
    {0xFF, 0xE5, "PUSH IX", 15},
    {0xFF, 0xE9, "JP (IX)", 8},
    {0xFF, 0xF9, "LD SP,IX", 10},
    {0x00, 0x00, "no index form", 0, 0, Longer::Unprefixed},
};

constexpr Form kIndexCB[] = {
    {0xC0, 0x40, "BIT b,(IX+d)", 20},
    {0x00, 0x00, "rotate, shift, RES, SET on (IX+d)", 23},
};
// clang-format on

// The registers each instruction starts from. Between them the three settings take every branch both
// ways and run every block instruction once repeating and once not.
struct Setting {
  const char* name;
  uint8_t a, f, b, c;
};
constexpr Setting kSettings[] = {
    {"F 00h, BC 0100h, A unlike (HL)", 0x55, 0x00, 0x01, 0x00},
    {"F FFh, BC 0001h, A unlike (HL)", 0x55, 0xFF, 0x00, 0x01},
    {"F 00h, BC 0100h, A like (HL)", 0x00, 0x00, 0x01, 0x00},
};
constexpr uint8_t kMemAtHL = 0x00;  // all memory but the program is zero

const Form& Match(std::span<const Form> page, uint8_t op) {
  for (const Form& f : page) {
    if ((op & f.mask) == f.bits) return f;
  }
  ADD_FAILURE() << "no form for " << int{op};
  return page.back();
}

bool Holds(int cc, uint8_t f) {
  switch (cc) {
    case 0: return !(f & 0x40);  // NZ
    case 1: return f & 0x40;     // Z
    case 2: return !(f & 0x01);  // NC
    case 3: return f & 0x01;     // C
    case 4: return !(f & 0x04);  // PO
    case 5: return f & 0x04;     // PE
    case 6: return !(f & 0x80);  // P
    default: return f & 0x80;    // M
  }
}

bool TakesLonger(const Form& form, uint8_t op, const Setting& s) {
  const int bc = s.b << 8 | s.c;
  switch (form.when) {
    case Longer::Cond: return Holds((op >> 3) & 7, s.f);
    case Longer::CondJr: return Holds((op >> 3) & 3, s.f);
    case Longer::Djnz: return s.b != 1;
    case Longer::Repeat:
      switch (op & 3) {
        case 0: return bc != 1;                     // LDxR: BC not yet zero
        case 1: return bc != 1 && s.a != kMemAtHL;  // CPxR: nor a match
        default: return s.b != 1;                   // INxR, OTxR: B not yet zero
      }
    default: return false;
  }
}

// The documented count of the instruction at the start of `code`, with its name.
int Documented(std::span<const uint8_t> code, const Setting& s, std::string& name);

int FromPage(std::span<const Form> page, uint8_t op, const Setting& s, std::string& name) {
  const Form& form = Match(page, op);
  name += form.name;
  return TakesLonger(form, op, s) ? form.tLonger : form.t;
}

int Documented(std::span<const uint8_t> code, const Setting& s, std::string& name) {
  switch (code[0]) {
    case 0xCB: return FromPage(kCB, code[1], s, name);
    case 0xED: return FromPage(kED, code[1], s, name);
    case 0xDD:
    case 0xFD: {
      if (code[1] == 0xCB) return FromPage(kIndexCB, code[3], s, name);
      const Form& form = Match(kIndex, code[1]);
      if (form.when != Longer::Unprefixed) {
        name += form.name;
        return form.t;
      }
      name += "prefix, then ";
      return 4 + Documented(code.subspan(1), s, name);
    }
    default: return FromPage(kMain, code[0], s, name);
  }
}

std::string Hex(std::span<const uint8_t> code) {
  std::string out;
  for (uint8_t v : code) out += fmt::format("{:02X} ", v);
  return out;
}

class TStates : public ::testing::Test {
 protected:
  // Runs one step of `code` at 0100h from the setting and checks its count.
  void Check(std::vector<uint8_t> code, const Setting& s) {
    code.resize(6, 0x00);  // operands and displacements: zero
    bus.mem.fill(0);
    std::copy(code.begin(), code.end(), bus.mem.begin() + 0x100);
    cpu.Reset();
    z80::CPU st = cpu.GetState();
    st.PC = 0x100, st.SP = 0x8000;
    st.A = s.a, st.B = s.b, st.C = s.c, st.D = 0x50, st.E = 0x00, st.H = 0x40, st.L = 0x00;
    st.IX = st.IY = 0x6000;
    st.Flags.SetFlags(s.f);
    cpu.SetState(st);
    std::string name;
    const int want = Documented(code, s, name);
    EXPECT_EQ(cpu.RunInstruction().tstates, static_cast<uint32_t>(want))
        << Hex(std::span(code).first(code[0] == 0xDD || code[0] == 0xFD ? 4 : 2)) << "(" << name << ") with " << s.name;
  }

  testsupport::VirtualRamBus bus;
  z80::core::Z80 cpu{bus};
  testsupport::LogCapture log;  // the undefined ED opcodes log themselves
};

constexpr bool IsPrefix(int op) {
  return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD;
}

TEST_F(TStates, Unprefixed) {
  for (const Setting& s : kSettings) {
    for (int op = 0; op < 256; ++op) {
      if (!IsPrefix(op)) Check({static_cast<uint8_t>(op)}, s);
    }
  }
}

TEST_F(TStates, CBAndED) {
  for (const Setting& s : kSettings) {
    for (int op = 0; op < 256; ++op) {
      Check({0xCB, static_cast<uint8_t>(op)}, s);
      Check({0xED, static_cast<uint8_t>(op)}, s);
    }
  }
}

// Every byte after DD or FD, prefixes too (a later prefix runs after the first one's 4 T-states), and
// every byte of the indexed CB page.
TEST_F(TStates, IndexPrefixes) {
  for (const Setting& s : kSettings) {
    for (uint8_t prefix : {0xDD, 0xFD}) {
      for (int op = 0; op < 256; ++op) {
        if (op != 0xCB) Check({prefix, static_cast<uint8_t>(op)}, s);
        Check({prefix, 0xCB, 0x01, static_cast<uint8_t>(op)}, s);
      }
    }
  }
}

}  // namespace
