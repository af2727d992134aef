/*
 * Turns the machine code at an address into one line of text. Disassm sets a read cursor, and the
 * decoders and operand helpers then pull bytes through it, so every read moves the cursor and the
 * order of reads must match the order of bytes in the instruction. The first byte goes to
 * unprefixed, which either formats the instruction itself or hands over to the decoder for the CB,
 * ED or DD/FD prefix; DD CB and FD CB go one level deeper. Byte pairs with no entry in the prefix
 * decoders come out as DB data.
 */
#include "z80/dis/z80disasm.h"

#include <fmt/format.h>

namespace z80::dis {

namespace {

// Indexed by a three-bit register field of the opcode, so the order is the processor's encoding
// and must not change. Index 6 is the memory operand, not a register.
constexpr const char* operands[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
// Each entry brings its own separator, since some operations name A and others do not. Callers
// join it to the operand with no space between: "SUB " and "B" give "SUB B".
constexpr const char* aluOp[8] = {"ADD A, ", "ADC A, ", "SUB ", "SBC A, ", "AND ", "XOR ", "OR ", "CP "};
constexpr const char* shiftOps[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
constexpr const char* kConds[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// The two pair tables differ at index 3: loads and 16-bit arithmetic mean SP there, PUSH and POP
// mean AF.
constexpr const char* kPairsSP[4] = {"BC", "DE", "HL", "SP"};
constexpr const char* kPairsAF[4] = {"BC", "DE", "HL", "AF"};

}  // namespace

// The disassembler keeps a reference to core, so core must outlive the returned object.
std::unique_ptr<Disassembler> NewDisassembler(z80::MemIoRW& core) {
  return std::make_unique<Disassembler>(core);
}

// Each call starts afresh from thePc and carries nothing over from the last one. The cursor is 16
// bits wide, so an instruction starting at 0xFFFF takes its next byte from 0x0000.
std::string Disassembler::Disassm(uint16_t thePc) {
  pc = thePc;
  std::string line = fmt::format("  {:04X} ", thePc);
  line += unprefixed(getByte());
  return line;
}

std::string Disassembler::getB() {
  return fmt::format("0x{:02X}", getByte());
}

// Words are stored low byte first: 34 12 reads as 0x1234. The two reads are separate statements
// because C++ does not fix the order in which function arguments are evaluated.
std::string Disassembler::getW() {
  uint8_t lo = getByte();
  uint8_t hi = getByte();
  return fmt::format("0x{:02X}{:02X}", hi, lo);
}

// Formats an index displacement as sign and magnitude, ready to follow IX or IY. 0x05 gives +0x05,
// 0xFB gives -0x05 (256 - 251), and 0x80 gives -0x80.
std::string Disassembler::getRel() {
  uint8_t d = getByte();
  if (d < 0x80) return fmt::format("+0x{:02X}", d);
  return fmt::format("-0x{:02X}", 256 - d);
}

// A null cond means the unconditional form, here and in jr.
std::string Disassembler::jp(const char* op, const char* cond) {
  std::string addr = getW();
  if (cond) return fmt::format("{} {}, {}", op, cond, addr);
  return fmt::format("{} {}", op, addr);
}

// Shows the absolute target instead of the displacement. For 18 FE at 0x0100 the cursor stands at
// 0x0102 after the read, and adding -2 gives 0x0100, a jump to itself. The cast wraps targets
// around the 64K address space.
std::string Disassembler::jr(const char* op, const char* cond) {
  auto d = static_cast<int8_t>(getByte());
  auto target = static_cast<uint16_t>(pc + d);  // pc is already past the displacement
  if (cond) return fmt::format("{} {}, 0x{:04X}", op, cond, target);
  return fmt::format("{} 0x{:04X}", op, target);
}

std::string Disassembler::unprefixed(uint8_t op) {
  // Splits the opcode into its bit fields. 0x39 is 00 111 001: x = 0, y = 7, z = 1, and y splits
  // into p = 3, q = 1, which gives ADD HL, SP.
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  // Single opcodes must be matched before the field patterns below, which would misread some of
  // them: 0x76 would become LD (HL), (HL), and 0xC9 would become POP BC because that case ignores
  // q.
  switch (op) {
    case 0x00: return "NOP";
    case 0x07: return "RLCA";
    case 0x0F: return "RRCA";
    case 0x17: return "RLA";
    case 0x1F: return "RRA";
    case 0x27: return "DAA";
    case 0x2F: return "CPL";
    case 0x37: return "SCF";
    case 0x3F: return "CCF";
    case 0x76: return "HALT";
    case 0xD9: return "EXX";
    case 0xF3: return "DI";
    case 0xFB: return "EI";
    case 0xC9: return "RET";
    case 0x08: return "EX AF, AF'";
    case 0x02: return "LD (BC), A";
    case 0x12: return "LD (DE), A";
    case 0x0A: return "LD A, (BC)";
    case 0x1A: return "LD A, (DE)";
    case 0x22: return fmt::format("LD ({}), HL", getW());
    case 0x2A: return fmt::format("LD HL, ({})", getW());
    case 0x32: return fmt::format("LD ({}), A", getW());
    case 0x3A: return fmt::format("LD A, ({})", getW());
    case 0x10: return jr("DJNZ", nullptr);
    case 0x18: return jr("JR", nullptr);
    case 0x20: return jr("JR", "NZ");
    case 0x28: return jr("JR", "Z");
    case 0x30: return jr("JR", "NC");
    case 0x38: return jr("JR", "C");
    case 0xC3: return jp("JP", nullptr);
    case 0xCD: return jp("CALL", nullptr);
    case 0xD3: return fmt::format("OUT ({}), A", getB());
    case 0xDB: return fmt::format("IN A, ({})", getB());
    case 0xE3: return "EX (SP), HL";
    case 0xEB: return "EX DE, HL";
    case 0xE9: return "JP (HL)";
    case 0xF9: return "LD SP, HL";
    case 0xCB: return opocodeCB();
    case 0xED: return opocodeED();
    case 0xDD:
    case 0xFD: return opocodeDD(op);
    default: break;
  }
  switch (x) {
    case 0:
      switch (z) {
        // getW runs only in the LD branch, so ADD HL takes no operand bytes.
        case 1: return q ? fmt::format("ADD HL, {}", kPairsSP[p]) : fmt::format("LD {}, {}", kPairsSP[p], getW());
        case 3: return fmt::format("{} {}", q ? "DEC" : "INC", kPairsSP[p]);
        case 4: return fmt::format("INC {}", operands[y]);
        case 5: return fmt::format("DEC {}", operands[y]);
        case 6: return fmt::format("LD {}, {}", operands[y], getB());
        default: break;
      }
      break;
    case 1: return fmt::format("LD {}, {}", operands[y], operands[z]);
    case 2: return fmt::format("{}{}", aluOp[y], operands[z]);
    case 3:
      switch (z) {
        case 0: return fmt::format("RET {}", kConds[y]);
        case 1: return fmt::format("POP {}", kPairsAF[p]);
        case 2: return jp("JP", kConds[y]);
        case 4: return jp("CALL", kConds[y]);
        case 5: return fmt::format("PUSH {}", kPairsAF[p]);
        case 6: return fmt::format("{}{}", aluOp[y], getB());
        // The target is 8 * y, written in hex as two digits: bits 4 and 5 give the first, bit 3
        // makes the second 0 or 8. 0xEF gives RST 28H.
        case 7: return fmt::format("RST {}{}H", (op >> 4) & 3, 8 * ((op >> 3) & 1));
        default: break;
      }
      break;
    default: break;
  }
  // Every opcode is covered above; this keeps the function total.
  return fmt::format("DB 0x{:02X}", op);
}

// The top two bits choose the group; y is the kind of shift in the first group and the bit number
// in the others. 0x7E is 01 111 110, so BIT 7, (HL).
std::string Disassembler::opocodeCB() {
  uint8_t op = getByte();
  const unsigned y = (op >> 3) & 7;
  const char* r = operands[op & 7];
  switch (op >> 6) {
    case 0: return fmt::format("{} {}", shiftOps[y], r);
    case 1: return fmt::format("BIT {}, {}", y, r);
    case 2: return fmt::format("RES {}, {}", y, r);
    default: return fmt::format("SET {}, {}", y, r);
  }
}

std::string Disassembler::opocodeDD(uint8_t prefix) {
  const char* iz = prefix == 0xDD ? "IX" : "IY";
  uint8_t op = getByte();
  // Calling this consumes the displacement byte, so a case must call it exactly once, and only if
  // the instruction has one.
  auto idx = [&] { return fmt::format("({}{})", iz, getRel()); };
  switch (op) {
    case 0x09: return fmt::format("ADD {}, BC", iz);
    case 0x19: return fmt::format("ADD {}, DE", iz);
    case 0x21: return fmt::format("LD {}, {}", iz, getW());
    case 0x22: return fmt::format("LD ({}), {}", getW(), iz);
    case 0x23: return fmt::format("INC {}", iz);
    case 0x24: return fmt::format("INC {}H", iz);
    case 0x25: return fmt::format("DEC {}H", iz);
    case 0x26: return fmt::format("LD {}H, {}", iz, getB());
    case 0x29: return fmt::format("ADD {0}, {0}", iz);
    case 0x2A: return fmt::format("LD {}, ({})", iz, getW());
    case 0x2B: return fmt::format("DEC {}", iz);
    case 0x34: return fmt::format("INC {}", idx());
    case 0x35: return fmt::format("DEC {}", idx());
    case 0x36: {
      std::string m = idx();  // the displacement comes before the immediate
      // m is built in its own statement because getB as a neighbouring argument could run first
      // and take the displacement as the immediate.
      return fmt::format("LD {}, {}", m, getB());
    }
    case 0x39: return fmt::format("ADD {}, SP", iz);
    case 0x46:
    case 0x4E:
    case 0x56:
    case 0x5E:
    case 0x66:
    case 0x6E:
    // H and L keep their plain meaning next to an indexed operand: DD 66 05 is LD H, (IX+0x05),
    // not a load of IXH.
    case 0x7E: return fmt::format("LD {}, {}", operands[(op >> 3) & 7], idx());
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x73:
    case 0x74:
    case 0x75:
    // 0x76 is absent from this run of cases, so a prefixed HALT falls to the default.
    case 0x77: return fmt::format("LD {}, {}", idx(), operands[op & 7]);
    case 0x86:
    case 0x8E:
    case 0x96:
    case 0x9E:
    case 0xA6:
    case 0xAE:
    case 0xB6:
    case 0xBE: return fmt::format("{}{}", aluOp[(op >> 3) & 7], idx());
    case 0xCB: return opocodeDDCB(prefix, op);
    case 0xE1: return fmt::format("POP {}", iz);
    case 0xE3: return fmt::format("EX (SP), {}", iz);
    case 0xE5: return fmt::format("PUSH {}", iz);
    case 0xE9: return fmt::format("JP ({})", iz);
    case 0xF9: return fmt::format("LD SP, {}", iz);
    default: return fmt::format("DB 0x{:02X}, 0x{:02X}", prefix, op);
  }
}

std::string Disassembler::opocodeDDCB(uint8_t op1, uint8_t op2) {
  const char* iz = op1 == 0xDD ? "IX" : "IY";
  std::string d = getRel();  // DD CB d op: the displacement stands before the operation byte
  uint8_t op = getByte();
  if ((op & 7) != 6 || op == 0x36) return fmt::format("DB 0x{:02X}, 0x{:02X}, 0x{:02X}", op1, op2, op);
  const unsigned y = (op >> 3) & 7;
  // Here the low three bits are known to be 6, leaving the group and y to decode. DD CB 02 46
  // gives BIT 0, (IX+0x02).
  switch (op >> 6) {
    case 0: return fmt::format("{} ({}{})", shiftOps[y], iz, d);
    case 1: return fmt::format("BIT {}, ({}{})", y, iz, d);
    case 2: return fmt::format("RES {}, ({}{})", y, iz, d);
    default: return fmt::format("SET {}, ({}{})", y, iz, d);
  }
}

// Matches whole opcodes instead of bit fields. Several encodings share one text, so the output
// does not always identify the bytes.
std::string Disassembler::opocodeED() {
  uint8_t op = getByte();
  switch (op) {
    case 0x40: return "IN B, (C)";
    case 0x48: return "IN C, (C)";
    case 0x50: return "IN D, (C)";
    case 0x58: return "IN E, (C)";
    case 0x60: return "IN H, (C)";
    case 0x68: return "IN L, (C)";
    case 0x70: return "INF";
    case 0x78: return "IN A, (C)";
    case 0x41: return "OUT (C), B";
    case 0x49: return "OUT (C), C";
    case 0x51: return "OUT (C), D";
    case 0x59: return "OUT (C), E";
    case 0x61: return "OUT (C), H";
    case 0x69: return "OUT (C), L";
    case 0x71: return "OUT (C), 0";
    case 0x79: return "OUT (C), A";
    case 0x42: return "SBC HL, BC";
    case 0x52: return "SBC HL, DE";
    case 0x62: return "SBC HL, HL";
    case 0x72: return "SBC HL, SP";
    case 0x4A: return "ADC HL, BC";
    case 0x5A: return "ADC HL, DE";
    case 0x6A: return "ADC HL, HL";
    case 0x7A: return "ADC HL, SP";
    case 0x43: return fmt::format("LD ({}), BC", getW());
    case 0x53: return fmt::format("LD ({}), DE", getW());
    // The same text as the unprefixed 0x22, but this form is four bytes long instead of three.
    case 0x63: return fmt::format("LD ({}), HL", getW());
    case 0x73: return fmt::format("LD ({}), SP", getW());
    case 0x4B: return fmt::format("LD BC, ({})", getW());
    case 0x5B: return fmt::format("LD DE, ({})", getW());
    case 0x6B: return fmt::format("LD HL, ({})", getW());
    case 0x7B: return fmt::format("LD SP, ({})", getW());
    case 0x47: return "LD I, A";
    case 0x4F: return "LD R, A";
    case 0x57: return "LD A, I";
    case 0x5F: return "LD A, R";
    case 0x67: return "RRD";
    case 0x6F: return "RLD";
    case 0x4D: return "RETI";
    case 0x44:
    case 0x4C:
    case 0x54:
    case 0x5C:
    case 0x64:
    case 0x6C:
    case 0x74:
    case 0x7C: return "NEG";
    case 0x45:
    case 0x55:
    case 0x5D:
    case 0x65:
    case 0x6D:
    case 0x75:
    case 0x7D: return "RETN";
    case 0x46:
    case 0x4E:
    case 0x66:
    case 0x6E: return "IM 0";
    case 0x56:
    case 0x76: return "IM 1";
    case 0x5E:
    case 0x7E: return "IM 2";
    case 0xA0: return "LDI";
    case 0xA1: return "CPI";
    case 0xA2: return "INI";
    case 0xA3: return "OUTI";
    case 0xA8: return "LDD";
    case 0xA9: return "CPD";
    case 0xAA: return "IND";
    case 0xAB: return "OUTD";
    case 0xB0: return "LDIR";
    case 0xB1: return "CPIR";
    case 0xB2: return "INIR";
    case 0xB3: return "OTIR";
    case 0xB8: return "LDDR";
    case 0xB9: return "CPDR";
    case 0xBA: return "INDR";
    case 0xBB: return "OTDR";
    default: return fmt::format("DB 0xED, 0x{:02X}", op);
  }
}

}  // namespace z80::dis
