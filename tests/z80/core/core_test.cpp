// Behaviour of the Z80 core, driven through short byte programs over a recording RAM bus.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "support/logCapture.h"
#include "z80/core/cpu.h"
#include "z80/cpuJson.h"

namespace {

using z80::core::kAccessRead;
using z80::core::kAccessWrite;

// One call the core made on the bus. For reads, value is the byte handed back, and for writes the
// byte sent. The defaulted equality compares all three fields, so a test that compares a whole
// vector of these checks kind, address, data and order in one go.
struct BusCall {
  char kind;  // 'r' memory read, 'w' memory write, 'i' port read, 'o' port write
  uint16_t addr;
  uint8_t value;
  bool operator==(const BusCall&) const = default;
};

// Memory bus that appends each MemRead, MemWrite, IORead and IOWrite to calls in the order the
// core makes them. Tests that poke mem directly leave no record, so a program can be loaded
// without disturbing the list.
class TestBus : public z80::MemIoRW {
 public:
  std::array<uint8_t, 65536> mem{};
  uint8_t portValue = 0xFF;  // what every port read returns
  std::vector<BusCall> calls;

  // Opcode and operand fetches come through here as well, so a step's record starts with the bytes
  // of the instruction itself, ahead of its data accesses.
  uint8_t MemRead(uint16_t addr) override {
    calls.push_back({'r', addr, mem[addr]});
    return mem[addr];
  }
  void MemWrite(uint16_t addr, uint8_t v) override {
    calls.push_back({'w', addr, v});
    mem[addr] = v;
  }
  // The interface demands this override, but the core under test is expected to fetch through
  // MemRead. A call marks the test as failed without ending it, and the byte is still returned so
  // the step can finish.
  uint8_t M1MemRead(uint16_t addr) override {
    ADD_FAILURE() << "the core reads opcodes with MemRead";
    return mem[addr];
  }
  uint8_t IORead(uint16_t port) override {
    calls.push_back({'i', port, portValue});
    return portValue;
  }
  void IOWrite(uint16_t port, uint8_t v) override { calls.push_back({'o', port, v}); }
};

using testsupport::LogCapture;
constexpr auto Message = LogCapture::Message;
constexpr auto Level = LogCapture::Level;

// Base fixture for the core tests. googletest builds a new one for each test and each parameter,
// so memory starts as zeros, which the core runs as NOPs. A test that loops over several programs
// shares one fixture and has to clear memory and reset the core between rounds itself.
class CoreTest : public ::testing::Test {
 protected:
  // Writes straight into memory, past the call record. The address is a 16-bit copy that counts
  // up, so bytes loaded at FFFFh would continue at 0000h.
  void Load(uint16_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) bus.mem[at++] = v;
  }
  // Takes a copy of the whole state, lets the caller change it and puts all of it back, so fields
  // the lambda leaves alone carry over from the previous step. Because it ends in SetState, it
  // also restarts the cycle counter.
  template <class F>
  void Edit(F f) {
    z80::CPU s = cpu.GetState();
    f(s);
    cpu.SetState(s);
  }
  z80::CPU State() const { return cpu.GetState(); }
  // The T-states cover the whole step, including an interrupt accepted at its end: a NOP followed
  // by a mode 1 acceptance returns 4 + 13 = 17.
  uint32_t Step() { return cpu.RunInstruction().tstates; }
  // Packs the separate flags into the Z80 flag byte, so a test can check all eight with one hex
  // value.
  uint8_t F() const { return cpu.GetState().Flags.GetFlags(); }

  TestBus bus;
  // Declared after bus because it is constructed from a reference to it; members are built in
  // declaration order and destroyed in reverse, so the bus outlives the core.
  z80::core::Z80 cpu{bus};
};

// ---------------------------------------------------------------------------------------------------
// State in and out

TEST_F(CoreTest, ResetStateAndFirstFetchFromZero) {
  // Fields are set away from their reset values first, so that the check below proves Reset clears
  // them and not just that a new core starts clean.
  Edit([](z80::CPU& s) { s.B = 1, s.PC = 0x1234, s.Iff1 = true, s.Halted = true, s.InterruptOccurred = true; });
  // Queued before the reset on purpose. If the request survived, the step below would cost 4 + 11
  // T-states and end at 0066h instead of 0001h.
  cpu.GenNMI();
  cpu.Reset();
  const z80::CPU s = State();
  // The dump is compared as exact text: A is FFh, SP is FFFFh, the main flags are all set and the
  // alternate ones are not. None of the fields changed above may turn up in it.
  EXPECT_EQ(
      z80::ToJSON(s).dump(),
      R"({"a":255,"SP":65535,"flags":{"s":true,"z":true,"y":true,"h":true,"x":true,"p":true,"n":true,"c":true},"flagsAlt":{}})");
  bus.calls.clear();
  EXPECT_EQ(Step(), 4u);  // NOP at 0000h, and the cleared NMI is not taken
  EXPECT_EQ(bus.calls.front(), (BusCall{'r', 0x0000, 0x00}));
  EXPECT_EQ(State().PC, 1);
}

TEST_F(CoreTest, SetStateRoundTripsAndRestartsTheCounter) {
  // Each register gets a value of its own, so two registers swapped on the way in or out would
  // show. The flag bytes A5h and 5Ah are complements, which catches a mix-up of the main and
  // alternate set in any bit.
  z80::CPU in;
  in.A = 1, in.B = 2, in.C = 3, in.D = 4, in.E = 5, in.H = 6, in.L = 7;
  in.AAlt = 8, in.BAlt = 9, in.CAlt = 10, in.DAlt = 11, in.EAlt = 12, in.HAlt = 13, in.LAlt = 14;
  in.IX = 0x1111, in.IY = 0x2222, in.I = 0x33, in.R = 0x44, in.SP = 0x5555, in.PC = 0x6666;
  in.Flags.SetFlags(0xA5);
  in.FlagsAlt.SetFlags(0x5A);
  in.IMode = 2, in.Iff1 = true, in.Iff2 = false, in.Halted = true;
  in.InterruptOccurred = true, in.MemPtr = 0x7777, in.CycleCount = 1000;
  cpu.SetState(in);
  z80::CPU out = cpu.GetState();
  // Three fields do not come back as they went in: the cycle count restarts at 0 and the two
  // delayed-interrupt fields read true. They are checked here and then set back to the input's
  // values, so the final comparison can cover the rest of the state at once.
  EXPECT_EQ(out.CycleCount, 0u);
  EXPECT_TRUE(out.DoDelayedDI);
  EXPECT_TRUE(out.DoDelayedEI);
  out.CycleCount = 1000;
  out.DoDelayedDI = out.DoDelayedEI = false;
  EXPECT_EQ(out, in);
}

// ---------------------------------------------------------------------------------------------------
// Flag results

struct FlagCase {
  // One row of the flag table: the registers and flags to start with, the program placed at 0000h,
  // and the A and flag byte wanted at the end. In the 16-bit rows wantA only confirms that A was
  // not touched, because HL itself is not compared.
  const char* name;
  uint8_t a, f;
  uint16_t bc, de, hl;
  std::vector<uint8_t> program;
  // Only the state after the last step is checked. The rows that pair an ADD or SUB with DAA use
  // 2, so the DAA works on the H, N and C that the core itself produced.
  int steps;
  uint8_t wantA, wantF;
};

class FlagResults : public CoreTest, public ::testing::WithParamInterface<FlagCase> {};

// Runs the row's program from address 0 and compares A and the flags. In the first row 7Fh + 01h
// gives 80h: S (80h), H (10h) from the carry out of bit 3, and P/V (04h) because two positive
// numbers gave a negative one, together 94h.
TEST_P(FlagResults, GiveTheResultAndFlagByte) {
  const FlagCase& t = GetParam();
  for (size_t k = 0; k < t.program.size(); ++k) bus.mem[k] = t.program[k];
  Edit([&](z80::CPU& s) {
    s.A = t.a;
    s.Flags.SetFlags(t.f);
    s.B = t.bc >> 8, s.C = t.bc & 0xFF, s.D = t.de >> 8, s.E = t.de & 0xFF, s.H = t.hl >> 8, s.L = t.hl & 0xFF;
  });
  for (int k = 0; k < t.steps; ++k) Step();
  EXPECT_EQ(State().A, t.wantA) << t.name;
  // Both sides are turned into letter strings, so a failure shows which flag differs instead of
  // two hex numbers. The wanted byte passes through the same FlagsType conversion as the core's.
  EXPECT_EQ(z80::FlagsType{State().Flags}.GetFlagsStr(), [&] {
    z80::FlagsType f;
    f.SetFlags(t.wantF);
    return f.GetFlagsStr();
  }()) << t.name;
}

// Flag bytes: S 80, Z 40, Y 20, H 10, X 08, P/V 04, N 02, C 01.
INSTANTIATE_TEST_SUITE_P(
    Core, FlagResults,
    ::testing::Values(
        FlagCase{"ADD overflow into the sign", 0x7F, 0x00, 0, 0, 0, {0xC6, 0x01}, 1, 0x80, 0x94},
        FlagCase{"ADC adds the carry", 0x0F, 0x01, 0, 0, 0, {0xCE, 0x00}, 1, 0x10, 0x10},
        FlagCase{"SUB borrows through every bit", 0x00, 0x00, 0, 0, 0, {0xD6, 0x01}, 1, 0xFF, 0xBB},
        FlagCase{"SBC subtracts the carry", 0x00, 0x01, 0, 0, 0, {0xDE, 0x00}, 1, 0xFF, 0xBB},
        FlagCase{"ADD then DAA", 0x15, 0x00, 0, 0, 0, {0xC6, 0x27, 0x27}, 2, 0x42, 0x14},
        FlagCase{"SUB then DAA", 0x42, 0x00, 0, 0, 0, {0xD6, 0x15, 0x27}, 2, 0x27, 0x26},
        FlagCase{"DAA above 99h sets C", 0x9A, 0x00, 0, 0, 0, {0x27}, 1, 0x00, 0x55},
        FlagCase{"AND to zero", 0xF0, 0x01, 0, 0, 0, {0xE6, 0x0F}, 1, 0x00, 0x54},
        FlagCase{"XOR with odd parity", 0x0F, 0x11, 0, 0, 0, {0xEE, 0x0E}, 1, 0x01, 0x00},
        FlagCase{"OR keeps Y and X of the result", 0x20, 0x00, 0, 0, 0, {0xF6, 0x08}, 1, 0x28, 0x2C},
        FlagCase{"CP takes Y and X from the operand", 0x10, 0x00, 0, 0, 0, {0xFE, 0x28}, 1, 0x10, 0xBB},
        FlagCase{"INC into the sign keeps C", 0x7F, 0x01, 0, 0, 0, {0x3C}, 1, 0x80, 0x95},
        FlagCase{"DEC out of the sign", 0x80, 0x00, 0, 0, 0, {0x3D}, 1, 0x7F, 0x3E},
        FlagCase{"NEG of 80h overflows", 0x80, 0x00, 0, 0, 0, {0xED, 0x44}, 1, 0x80, 0x87},
        FlagCase{"RLCA leaves S Z P", 0x81, 0xC4, 0, 0, 0, {0x07}, 1, 0x03, 0xC5},
        FlagCase{"RRA through the carry", 0x01, 0x01, 0, 0, 0, {0x1F}, 1, 0x80, 0x01},
        FlagCase{"CPL", 0x0F, 0x00, 0, 0, 0, {0x2F}, 1, 0xF0, 0x32},
        FlagCase{"SCF ORs A's bits into Y and X", 0x28, 0x00, 0, 0, 0, {0x37}, 1, 0x28, 0x29},
        FlagCase{"SCF keeps set Y and X", 0x00, 0x28, 0, 0, 0, {0x37}, 1, 0x00, 0x29},
        FlagCase{"CCF moves C into H", 0x00, 0x01, 0, 0, 0, {0x3F}, 1, 0x00, 0x10},
        FlagCase{"SRA of 80h", 0x80, 0x00, 0, 0, 0, {0xCB, 0x2F}, 1, 0xC0, 0x84},
        FlagCase{"SRA of 01h", 0x01, 0x00, 0, 0, 0, {0xCB, 0x2F}, 1, 0x00, 0x45},
        FlagCase{"SLL shifts a 1 in", 0x00, 0x40, 0, 0, 0, {0xCB, 0x37}, 1, 0x01, 0x00},
        FlagCase{"RL through the carry", 0x80, 0x01, 0, 0, 0, {0xCB, 0x17}, 1, 0x01, 0x01},
        FlagCase{"BIT 7 of a set sign", 0x80, 0x01, 0, 0, 0, {0xCB, 0x7F}, 1, 0x80, 0x91},
        FlagCase{"BIT on a clear bit takes Y X of the value", 0x28, 0x00, 0, 0, 0, {0xCB, 0x47}, 1, 0x28, 0x7C},
        FlagCase{"ADD HL keeps S Z P", 0x00, 0xC4, 0x0001, 0, 0x0FFF, {0x09}, 1, 0x00, 0xD4},
        FlagCase{"ADC HL overflows to 8000h", 0x00, 0x01, 0x0000, 0, 0x7FFF, {0xED, 0x4A}, 1, 0x00, 0x94},
        FlagCase{"SBC HL of itself", 0x00, 0x00, 0, 0x1234, 0x1234, {0xED, 0x52}, 1, 0x00, 0x42},
        FlagCase{"LD A,I shows IFF2 in P/V", 0x55, 0xFF, 0, 0, 0, {0xED, 0x57}, 1, 0x00, 0x41},
        // P/V is the carry into bit 7 against the carry out of it: each alone overflows, both together
        // do not. The subtractions count their borrows the same way.
        FlagCase{"ADD 40h+40h: into bit 7 only", 0x40, 0x00, 0, 0, 0, {0xC6, 0x40}, 1, 0x80, 0x84},
        FlagCase{"ADD 80h+80h: out of bit 7 only", 0x80, 0x00, 0, 0, 0, {0xC6, 0x80}, 1, 0x00, 0x45},
        FlagCase{"ADD C0h+C0h: into and out of bit 7", 0xC0, 0x00, 0, 0, 0, {0xC6, 0xC0}, 1, 0x80, 0x81},
        FlagCase{"ADC 3Fh+40h+1: into bit 7 through the chain", 0x3F, 0x01, 0, 0, 0, {0xCE, 0x40}, 1, 0x80, 0x94},
        FlagCase{"ADC 80h+80h+1: out of bit 7 only", 0x80, 0x01, 0, 0, 0, {0xCE, 0x80}, 1, 0x01, 0x05},
        FlagCase{"SUB 40h-80h: borrow out only", 0x40, 0x00, 0, 0, 0, {0xD6, 0x80}, 1, 0xC0, 0x87},
        FlagCase{"SUB 80h-01h: borrow into bit 7 only", 0x80, 0x00, 0, 0, 0, {0xD6, 0x01}, 1, 0x7F, 0x3E},
        FlagCase{"SUB C0h-40h: no overflow", 0xC0, 0x00, 0, 0, 0, {0xD6, 0x40}, 1, 0x80, 0x82},
        FlagCase{"SBC 40h-BFh-1 overflows", 0x40, 0x01, 0, 0, 0, {0xDE, 0xBF}, 1, 0x80, 0x97},
        FlagCase{"SBC 80h-00h-1 overflows", 0x80, 0x01, 0, 0, 0, {0xDE, 0x00}, 1, 0x7F, 0x3E},
        FlagCase{"CP 40h,80h overflows", 0x40, 0x00, 0, 0, 0, {0xFE, 0x80}, 1, 0x40, 0x87},
        FlagCase{"CP 80h,01h overflows", 0x80, 0x00, 0, 0, 0, {0xFE, 0x01}, 1, 0x80, 0x16},
        // DAA on its own: after a subtraction H survives only below a low nibble of 6.
        FlagCase{"DAA after SUB, low 5 with H keeps H", 0x15, 0x12, 0, 0, 0, {0x27}, 1, 0x0F, 0x1E},
        FlagCase{"DAA after SUB, low 6 with H clears H", 0x16, 0x12, 0, 0, 0, {0x27}, 1, 0x10, 0x02},
        FlagCase{"DAA after SUB, low 5 without H", 0x15, 0x02, 0, 0, 0, {0x27}, 1, 0x15, 0x02},
        FlagCase{"DAA after SBC with H and C", 0x75, 0x13, 0, 0, 0, {0x27}, 1, 0x0F, 0x1F},
        FlagCase{"DAA after ADD, low Ah sets H", 0x0A, 0x00, 0, 0, 0, {0x27}, 1, 0x10, 0x10},
        FlagCase{"DAA after ADD with H, low 3 clears H", 0x13, 0x10, 0, 0, 0, {0x27}, 1, 0x19, 0x08},
        // CPI and CPD: Y is bit 1 and X bit 3 of A - (HL) - H; HL points at the byte after the opcode.
        FlagCase{"CPI 00h,08h: H moves Y and X", 0x00, 0x00, 0x0002, 0, 0x0002, {0xED, 0xA1, 0x08}, 1, 0x00, 0xB6},
        FlagCase{"CPI 00h,02h: H moves X, keeps C", 0x00, 0x01, 0x0001, 0, 0x0002, {0xED, 0xA1, 0x02}, 1, 0x00, 0x9B},
        FlagCase{
            "CPI 20h,00h: Y is bit 1, not bit 5", 0x20, 0x00, 0x0002, 0, 0x0002, {0xED, 0xA1, 0x00}, 1, 0x20, 0x06},
        FlagCase{"CPD 00h,08h: H moves Y and X", 0x00, 0x00, 0x0002, 0, 0x0002, {0xED, 0xA9, 0x08}, 1, 0x00, 0xB6},
        FlagCase{
            "CPD 20h,00h: Y is bit 1, not bit 5", 0x20, 0x00, 0x0001, 0, 0x0002, {0xED, 0xA9, 0x00}, 1, 0x20, 0x02}),
    [](const auto& info) { return std::to_string(info.index); });

// 0FFFh + 0001h is 1000h. MemPtr takes HL from before the addition plus one, which with BC at 1 is
// also 1000h.
TEST_F(CoreTest, AddHLSetsMemPtrAndHalfCarry) {
  Load(0, {0x09});  // ADD HL,BC
  Edit([](z80::CPU& s) { s.H = 0x0F, s.L = 0xFF, s.B = 0, s.C = 1, s.Flags.SetFlags(0); });
  Step();
  EXPECT_EQ(State().H << 8 | State().L, 0x1000);
  EXPECT_EQ(State().MemPtr, 0x1000);
}

// Two EX AF,AF' in a row. D7h and 28h are complements, so every flag bit has to change on each
// exchange and a flag left out of the swap would show.
TEST_F(CoreTest, ExAfTwiceRestoresAllFlags) {
  Load(0, {0x08, 0x08});
  Edit([](z80::CPU& s) { s.A = 0x12, s.Flags.SetFlags(0xD7), s.AAlt = 0x34, s.FlagsAlt.SetFlags(0x28); });
  Step();
  EXPECT_EQ(State().A, 0x34);
  EXPECT_EQ(F(), 0x28);
  EXPECT_EQ(State().FlagsAlt.GetFlags(), 0xD7);
  Step();
  EXPECT_EQ(State().A, 0x12);
  EXPECT_EQ(F(), 0xD7);
}

// The low byte on the stack goes to F and the high byte to A. D7h has all bits set but 20h and
// 08h, so the string shows dashes in the places of Y and X.
TEST_F(CoreTest, PopAfUnpacksTheFlagByte) {
  Load(0, {0xF1});
  Load(0x8000, {0xD7, 0x12});
  Edit([](z80::CPU& s) { s.SP = 0x8000; });
  Step();
  EXPECT_EQ(State().A, 0x12);
  EXPECT_EQ(State().Flags.GetFlagsStr(), "SZ-H-PNC");
}

// Three small programs at separate addresses, each started by setting PC in Edit. The starting
// flags are chosen so that a bit the instruction must clear begins set, or one it must set begins
// clear.
TEST_F(CoreTest, BlockHelperFlags) {
  // LDI with A 0 copying 0Ah: Y from bit 1 and X from bit 3 of A + byte.
  Load(0, {0xED, 0xA0});
  Load(0x4000, {0x0A});
  Edit([](z80::CPU& s) { s.A = 0, s.H = 0x40, s.L = 0, s.D = 0x50, s.E = 0, s.B = 0, s.C = 2, s.Flags.SetFlags(0); });
  Step();
  EXPECT_EQ(bus.mem[0x5000], 0x0A);
  EXPECT_EQ(F(), 0x2C);  // Y, X, P/V (BC 1)

  // CPI with A 10h against 01h: H and N, and n = 0Fh - 1 sets Y (bit 1) and X (bit 3).
  Load(0x10, {0xED, 0xA1});
  Load(0x4000, {0x01});
  // C starts set because the block compares must leave it alone. 10h - 01h borrows from bit 4,
  // which gives H, so n is 0Fh - 1 = 0Eh, with bits 1 and 3 both set.
  Edit([](z80::CPU& s) { s.PC = 0x10, s.A = 0x10, s.H = 0x40, s.L = 0, s.B = 0, s.C = 1, s.Flags.SetFlags(0x01); });
  Step();
  EXPECT_EQ(F(), 0x3B);  // Y H X N, C kept, P/V clear (BC 0)

  // INI: C FFh and input 10h clear H and C; C 10h and input F0h set H, C and N.
  Load(0x20, {0xED, 0xA2, 0xED, 0xA2});
  bus.portValue = 0x10;
  // H and C come from the input byte plus the low eight bits of C + 1. With C at FFh that term
  // wraps to 00h, and 00h + 10h does not pass FFh. All flags start set so that the clearing is
  // visible.
  Edit([](z80::CPU& s) { s.PC = 0x20, s.B = 2, s.C = 0xFF, s.H = 0x40, s.L = 0, s.Flags.SetFlags(0xFF); });
  Step();
  EXPECT_FALSE(State().Flags.H);
  EXPECT_FALSE(State().Flags.C);
  bus.portValue = 0xF0;
  // PC is left where the first INI ended, on the second one. Now 10h + 1 + F0h is 101h, past FFh,
  // so H and C are set, and N follows bit 7 of the input.
  Edit([](z80::CPU& s) { s.B = 2, s.C = 0x10; });
  Step();
  EXPECT_TRUE(State().Flags.H);
  EXPECT_TRUE(State().Flags.C);
  EXPECT_TRUE(State().Flags.N);
}

// ---------------------------------------------------------------------------------------------------
// T-states decided by behaviour, and where PC ends

struct TimingCase {
  // One row of the timing table. Only the flag byte and B differ between rows as inputs, since
  // they are what the conditional jumps and DJNZ decide on.
  const char* name;
  std::vector<uint8_t> program;  // at 0100h
  uint8_t f, b;
  uint32_t wantT;
  uint16_t wantPC;
};

class Timing : public CoreTest, public ::testing::WithParamInterface<TimingCase> {};

// Runs one instruction at 0100h and checks its cost together with where it ends, so a right cost
// on the wrong path still fails. The stack at 8000h holds zeros, which is why a taken RET M lands
// on 0000h.
TEST_P(Timing, TakesTheTStatesOfThePathTaken) {
  const TimingCase& t = GetParam();
  for (size_t k = 0; k < t.program.size(); ++k) bus.mem[0x100 + k] = t.program[k];
  Edit([&](z80::CPU& s) {
    s.PC = 0x100, s.SP = 0x8000, s.B = t.b;
    s.Flags.SetFlags(t.f);
  });
  EXPECT_EQ(Step(), t.wantT) << t.name;
  EXPECT_EQ(State().PC, t.wantPC) << t.name;
}

// Relative jumps count from the byte after the instruction: 0100h + 2 + 10h is 0112h, and FEh,
// which is -2, leads back to 0100h. An ignored prefix costs 4, so DD FD 21 takes 4 + 14 = 18. DJNZ
// at B 0 decrements to FFh and therefore jumps. Tests are named by index because googletest takes
// only letters, digits and underscores there; the readable name goes into the failure message.
INSTANTIATE_TEST_SUITE_P(
    Core, Timing,
    ::testing::Values(TimingCase{"JR NZ taken", {0x20, 0x10}, 0x00, 0, 12, 0x112},
                      TimingCase{"JR NZ not taken", {0x20, 0x10}, 0x40, 0, 7, 0x102},
                      TimingCase{"JR to itself", {0x18, 0xFE}, 0x00, 0, 12, 0x100},
                      TimingCase{"JR forward 7Fh", {0x18, 0x7F}, 0x00, 0, 12, 0x181},
                      TimingCase{"DJNZ falls through at B 1", {0x10, 0xFE}, 0x00, 1, 8, 0x102},
                      TimingCase{"DJNZ at B 0 wraps and jumps", {0x10, 0xFE}, 0x00, 0, 13, 0x100},
                      TimingCase{"JP C not taken", {0xDA, 0x00, 0x20}, 0x00, 0, 10, 0x103},
                      TimingCase{"JP C taken", {0xDA, 0x00, 0x20}, 0x01, 0, 10, 0x2000},
                      TimingCase{"CALL NZ not taken", {0xC4, 0x00, 0x20}, 0x40, 0, 10, 0x103},
                      TimingCase{"CALL PE taken", {0xEC, 0x00, 0x20}, 0x04, 0, 17, 0x2000},
                      TimingCase{"RET M not taken", {0xF8}, 0x00, 0, 5, 0x101},
                      TimingCase{"RET M taken", {0xF8}, 0x80, 0, 11, 0x0000},
                      TimingCase{"DD before a plain opcode", {0xDD, 0x00}, 0x00, 0, 8, 0x102},
                      TimingCase{"DD ED: the later prefix runs", {0xDD, 0xED, 0x44}, 0x00, 0, 12, 0x103},
                      TimingCase{"prefix chain DD FD 21", {0xDD, 0xFD, 0x21, 0, 0}, 0x00, 0, 18, 0x105},
                      TimingCase{"LD IX,nn", {0xDD, 0x21, 0, 0}, 0x00, 0, 14, 0x104},
                      TimingCase{"RLC (HL)", {0xCB, 0x06}, 0x00, 0, 15, 0x102},
                      TimingCase{"BIT 0,(HL)", {0xCB, 0x46}, 0x00, 0, 12, 0x102},
                      TimingCase{"BIT 0,(IX+d)", {0xDD, 0xCB, 0x01, 0x46}, 0x00, 0, 20, 0x104},
                      TimingCase{"SET 0,(IX+d)", {0xDD, 0xCB, 0x01, 0xC6}, 0x00, 0, 23, 0x104},
                      TimingCase{"INC (IY+d)", {0xFD, 0x34, 0x01}, 0x00, 0, 23, 0x103},
                      TimingCase{"unknown ED", {0xED, 0x00}, 0x00, 0, 8, 0x102}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(CoreTest, CallNotTakenStillSetsMemPtr) {
  Load(0, {0xC4, 0x34, 0x12});  // CALL NZ,1234h with Z set
  // Flag byte 40h is Z alone, so NZ fails. The operand has been read by then, which is why MemPtr
  // holds 1234h although the step costs 10 and not 17 T-states.
  Edit([](z80::CPU& s) { s.Flags.SetFlags(0x40); });
  EXPECT_EQ(Step(), 10u);
  EXPECT_EQ(State().PC, 3);
  EXPECT_EQ(State().MemPtr, 0x1234);
}

// ---------------------------------------------------------------------------------------------------
// R and MEMPTR

TEST_F(CoreTest, RefreshCountsOnlyItsLowSevenBits) {
  // The count wraps inside bits 0 to 6 and bit 7 stays as loaded: 7Fh goes to 00h, but FFh goes to
  // 80h. The second Edit changes R alone, so the next step runs the NOP at 0001h.
  Load(0, {0x00, 0x00});
  Edit([](z80::CPU& s) { s.R = 0x7F; });
  Step();
  EXPECT_EQ(State().R, 0x00);
  Edit([](z80::CPU& s) { s.R = 0xFF; });
  Step();
  EXPECT_EQ(State().R, 0x80);
}

TEST_F(CoreTest, RefreshCountsOncePerOpcodeAndPrefix) {
  // A row for the R count: wantR is the value after all the steps, starting from the 0 that Reset
  // leaves.
  struct Case {
    std::vector<uint8_t> program;
    int steps;
    uint8_t wantR;
  };
  const Case cases[] = {
      {{0x00}, 1, 1},                       // NOP
      {{0xCB, 0x00}, 1, 2},                 // RLC B
      {{0xED, 0x44}, 1, 2},                 // NEG
      {{0xDD, 0x21, 0, 0}, 1, 2},           // LD IX,nn
      {{0xDD, 0x00}, 1, 2},                 // prefix before an opcode without an index form
      {{0xDD, 0xCB, 0x00, 0x06}, 1, 2},     // RLC (IX+0): d and op are not counted
      {{0xDD, 0xDD, 0xFD, 0x00}, 1, 4},     // a chain counts every prefix
      {{0xED, 0x4F, 0xED, 0x5F}, 2, 0x00},  // LD R,A with A 7Eh, then LD A,R carries round
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& t = cases[n];
    // The rows share one core. Without the clearing, bytes of a longer program could follow a
    // shorter one, and without the reset PC and R would carry over from the previous row.
    bus.mem.fill(0);
    for (size_t k = 0; k < t.program.size(); ++k) bus.mem[k] = t.program[k];
    cpu.Reset();
    Edit([](z80::CPU& s) { s.A = 0x7E; });
    for (int k = 0; k < t.steps; ++k) Step();
    EXPECT_EQ(State().R, t.wantR) << "case " << n;
  }
}

TEST_F(CoreTest, LdARAfterLdRA) {
  Load(0, {0xED, 0x4F, 0xED, 0x5F});
  // LD R,A stores 7Eh after its own two fetches were counted. The two fetches of LD A,R then take
  // R through 7Fh to 00h before it is read, so A is 0 and Z is set. The flags start with Y and X
  // set to show that the load leaves them.
  Edit([](z80::CPU& s) { s.A = 0x7E, s.Flags.SetFlags(0x28); });
  Step();
  Step();
  EXPECT_EQ(State().A, 0x00);
  EXPECT_TRUE(State().Flags.Z);
  EXPECT_TRUE(State().Flags.Y);  // Y and X are left alone
  EXPECT_TRUE(State().Flags.X);

  // The same program with bit 7 set: FEh goes to FFh and then 80h, so A is negative and S is set.
  Edit([](z80::CPU& s) { s.PC = 0, s.A = 0xFE; });
  Step();
  Step();
  EXPECT_EQ(State().A, 0x80);
  EXPECT_TRUE(State().Flags.S);
}

// One row of the MemPtr table; want is the register's value after a single step.
struct MemPtrCase {
  const char* name;
  std::vector<uint8_t> program;  // at 0100h, with A 12h, BC 2010h, DE 3020h, HL 4030h, IX 5000h
  uint16_t want;
};

class MemPtr : public CoreTest, public ::testing::WithParamInterface<MemPtrCase> {};

// MemPtr starts at AAAAh, a value none of the addresses used here would produce. A row that must
// leave it alone can then be told from one that sets it, and CPI and CPD show as one up and one
// down.
TEST_P(MemPtr, FollowsTheInstruction) {
  const MemPtrCase& t = GetParam();
  for (size_t k = 0; k < t.program.size(); ++k) bus.mem[0x100 + k] = t.program[k];
  // Becomes the new B in the IN B,(C) row, whose result is then 3010h + 1 = 3011h. The IN C,(C)
  // row keeps the port address from before the read, 2010h + 1.
  bus.portValue = 0x30;
  Edit([](z80::CPU& s) {
    s.PC = 0x100, s.SP = 0x8000, s.A = 0x12, s.B = 0x20, s.C = 0x10, s.D = 0x30, s.E = 0x20, s.H = 0x40, s.L = 0x30;
    s.IX = 0x5000, s.MemPtr = 0xAAAA;
  });
  Step();
  EXPECT_EQ(State().MemPtr, t.want) << t.name;
}

// Stores through A put A in the high byte and count only the low one: LD (60FFh),A gives 1200h,
// while LD A,(60FFh) carries over to 6100h. OUT (FFh),A and IN A,(FFh) differ in the same way,
// 1200h against 1300h. CPDR finds no match in the zeroed memory and repeats, so it leaves its own
// address plus one, 0101h.
INSTANTIATE_TEST_SUITE_P(
    Core, MemPtr,
    ::testing::Values(
        MemPtrCase{"LD (BC),A", {0x02}, 0x1211}, MemPtrCase{"LD A,(DE)", {0x1A}, 0x3021},
        MemPtrCase{"LD (nn),A wraps the low byte", {0x32, 0xFF, 0x60}, 0x1200},
        MemPtrCase{"LD A,(nn)", {0x3A, 0xFF, 0x60}, 0x6100}, MemPtrCase{"LD HL,(nn)", {0x2A, 0x00, 0x60}, 0x6001},
        MemPtrCase{"OUT (40h),A", {0xD3, 0x40}, 0x1241}, MemPtrCase{"OUT (FFh),A", {0xD3, 0xFF}, 0x1200},
        MemPtrCase{"IN A,(FFh)", {0xDB, 0xFF}, 0x1300}, MemPtrCase{"IN B,(C) counts the new B", {0xED, 0x40}, 0x3011},
        MemPtrCase{"IN C,(C) counts the old C", {0xED, 0x48}, 0x2011}, MemPtrCase{"OUT (C),A", {0xED, 0x79}, 0x2011},
        MemPtrCase{"JP (HL) leaves it", {0xE9}, 0xAAAA}, MemPtrCase{"RST 28h", {0xEF}, 0x0028},
        MemPtrCase{"EX (SP),HL takes the new HL", {0xE3}, 0x0000},
        MemPtrCase{"LD r,(IX+d)", {0xDD, 0x7E, 0xFE}, 0x4FFE}, MemPtrCase{"SBC HL,BC", {0xED, 0x42}, 0x4031},
        MemPtrCase{"RLD", {0xED, 0x6F}, 0x4031}, MemPtrCase{"BIT b,(HL) leaves it", {0xCB, 0x46}, 0xAAAA},
        MemPtrCase{"CPI counts up", {0xED, 0xA1}, 0xAAAB}, MemPtrCase{"CPD counts down", {0xED, 0xA9}, 0xAAA9},
        MemPtrCase{"CPDR repeating points at its second byte", {0xED, 0xB9}, 0x0101}),
    [](const auto& info) { return std::to_string(info.index); });

// BIT on (HL) takes Y and X from the high byte of MemPtr. 2800h has 28h there, which is both bits,
// while the tested byte 80h has neither, so they can only have come from MemPtr.
TEST_F(CoreTest, BitOnMemoryShowsMemPtrInYAndX) {
  Load(0, {0xCB, 0x7E});  // BIT 7,(HL)
  Load(0x4000, {0x80});
  Edit([](z80::CPU& s) { s.H = 0x40, s.L = 0, s.MemPtr = 0x2800, s.Flags.SetFlags(0); });
  const auto result = cpu.RunInstruction();
  EXPECT_EQ(result.tstates, 12u);
  EXPECT_EQ(F(), 0xB8);  // S Y H X; Z clear
  // The opcode fetches are not in the log, only the data read at HL. The check is an assertion
  // because the next line relies on the entry being there.
  ASSERT_EQ(result.log->size(), 1u);
  EXPECT_EQ(result.log->kindAt(0x4000), kAccessRead);
}

// ---------------------------------------------------------------------------------------------------
// The memory-access log

TEST(MemAccessLog, LastAccessWinsAndClearEmpties) {
  // The log keeps one entry per address: three additions over two addresses give size 2, and 10h
  // reports the write that came last. An address that is not in the log gives 0, which is how the
  // tests tell absent from read or written.
  z80::core::MemAccessLog log;
  EXPECT_TRUE(log.empty());
  log.add(0x10, kAccessRead);
  log.add(0x20, kAccessRead);
  log.add(0x10, kAccessWrite);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(log.kindAt(0x10), kAccessWrite);
  EXPECT_EQ(log.kindAt(0x20), kAccessRead);
  EXPECT_EQ(log.kindAt(0x30), 0);
  log.clear();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(log.kindAt(0x10), 0);
  // More addresses than it holds: it keeps its bound and the newest entry.
  for (int k = 0; k < 100; ++k) log.add(static_cast<uint16_t>(k), kAccessRead);
  // The loop above adds 100 different addresses, so this holds only while kCapacity is at most
  // 100. Raise the loop's count along with the capacity.
  EXPECT_EQ(log.size(), z80::core::MemAccessLog::kCapacity);
  EXPECT_EQ(log.kindAt(99), kAccessRead);
}

// want names each address once, with the kind of its last access, so an instruction that reads and
// then rewrites a byte lists only the write.
struct LogCase {
  const char* name;
  std::vector<uint8_t> program;  // at 0100h, with HL 4000h, DE 5000h, BC 0001h, SP 8000h, IX 6000h
  std::vector<z80::core::MemAccess> want;
};

class AccessLog : public CoreTest, public ::testing::WithParamInterface<LogCase> {};

// The size and the kind at each wanted address are checked together. As the wanted addresses in a
// row are distinct, that leaves no room for an extra or missing entry, and the order of the
// entries does not matter.
TEST_P(AccessLog, HoldsTheDataAccessesOfTheStep) {
  const LogCase& t = GetParam();
  for (size_t k = 0; k < t.program.size(); ++k) bus.mem[0x100 + k] = t.program[k];
  Edit([](z80::CPU& s) {
    s.PC = 0x100, s.H = 0x40, s.L = 0, s.D = 0x50, s.E = 0, s.B = 0, s.C = 1, s.SP = 0x8000, s.IX = 0x6000;
  });
  const auto result = cpu.RunInstruction();
  // The result points at the core's own log and not at a copy, so it has to be read before the
  // next step empties it.
  EXPECT_EQ(result.log, &cpu.MemAccessLogRef());
  EXPECT_EQ(result.log->size(), t.want.size()) << t.name;
  for (const auto& w : t.want) {
    EXPECT_EQ(result.log->kindAt(w.addr), w.kind) << t.name << " at " << std::hex << w.addr;
  }
}

// The fetch-only row and the port row expect nothing, which pins down that operand bytes and port
// traffic stay out of the log. Pushes start from SP 8000h and therefore land at 7FFEh and 7FFFh.
INSTANTIATE_TEST_SUITE_P(
    Core, AccessLog,
    ::testing::Values(LogCase{"fetches only", {0xDD, 0x21, 0x00, 0x40}, {}},
                      LogCase{"LD A,(nn)", {0x3A, 0x34, 0x12}, {{0x1234, kAccessRead}}},
                      LogCase{"INC (HL) rewrites", {0x34}, {{0x4000, kAccessWrite}}},
                      LogCase{"PUSH BC", {0xC5}, {{0x7FFE, kAccessWrite}, {0x7FFF, kAccessWrite}}},
                      LogCase{"POP BC", {0xC1}, {{0x8000, kAccessRead}, {0x8001, kAccessRead}}},
                      LogCase{"EX (SP),HL rewrites both", {0xE3}, {{0x8000, kAccessWrite}, {0x8001, kAccessWrite}}},
                      LogCase{"CALL", {0xCD, 0, 0x20}, {{0x7FFE, kAccessWrite}, {0x7FFF, kAccessWrite}}},
                      LogCase{"LDI", {0xED, 0xA0}, {{0x4000, kAccessRead}, {0x5000, kAccessWrite}}},
                      LogCase{"RLD", {0xED, 0x6F}, {{0x4000, kAccessWrite}}},
                      LogCase{"SET 0,(IX+5)", {0xDD, 0xCB, 0x05, 0xC6}, {{0x6005, kAccessWrite}}},
                      LogCase{"OUT (C),A touches no memory", {0xED, 0x79}, {}}),
    [](const auto& info) { return std::to_string(info.index); });

// SP is lowered before each byte is stored, in 16 bits: from 0000h the high byte goes to FFFFh and
// the low byte to FFFEh. The log must use the wrapped addresses too.
TEST_F(CoreTest, PushWrapsBelowZero) {
  Load(0, {0xC5});
  Edit([](z80::CPU& s) { s.SP = 0x0000, s.B = 0x12, s.C = 0x34; });
  const auto result = cpu.RunInstruction();
  EXPECT_EQ(State().SP, 0xFFFE);
  EXPECT_EQ(bus.mem[0xFFFE], 0x34);
  EXPECT_EQ(bus.mem[0xFFFF], 0x12);
  EXPECT_EQ(result.log->kindAt(0xFFFE), kAccessWrite);
  EXPECT_EQ(result.log->kindAt(0xFFFF), kAccessWrite);
}

// Each of the three instructions touches 4000h, so each would leave an entry if the log were on.
// The middle one runs with it off and has to change memory all the same, 5Ah to 5Bh.
TEST_F(CoreTest, SwitchedOffLogStaysEmptyUntilSwitchedOn) {
  Load(0, {0x7E, 0x34, 0x7E});  // LD A,(HL); INC (HL); LD A,(HL)
  Load(0x4000, {0x5A});
  Edit([](z80::CPU& s) { s.H = 0x40, s.L = 0; });
  EXPECT_TRUE(cpu.MemAccessLogOn());
  Step();
  cpu.SetMemAccessLog(false);
  EXPECT_TRUE(cpu.MemAccessLogRef().empty()) << "switching off drops the last step's entries";
  const auto result = cpu.RunInstruction();
  EXPECT_TRUE(result.log->empty());
  EXPECT_EQ(bus.mem[0x4000], 0x5B) << "the write itself still happens";
  cpu.SetMemAccessLog(true);
  Step();
  EXPECT_EQ(cpu.MemAccessLogRef().kindAt(0x4000), kAccessRead);
}

// The load leaves one entry and the NOP has no data access of its own, so an empty log after it
// shows that the step began by clearing the old one.
TEST_F(CoreTest, LogStartsEmptyEachStep) {
  Load(0, {0x7E, 0x00});  // LD A,(HL); NOP
  Step();
  EXPECT_EQ(cpu.MemAccessLogRef().size(), 1u);
  Step();
  EXPECT_TRUE(cpu.MemAccessLogRef().empty());
}

// ---------------------------------------------------------------------------------------------------
// Bus order and port addresses

TEST_F(CoreTest, BusCallsComeInInstructionOrder) {
  // A row for the bus order: want is the complete list of calls for one instruction, fetches
  // included.
  struct Case {
    const char* name;
    std::vector<uint8_t> program;  // at 0, with A 12h, BC 2010h, HL 4000h, SP 8000h, IX 6000h
    std::vector<BusCall> want;
  };
  // EX (SP),HL reads both stack bytes before it writes either, and LD (IX+d),n reads the
  // displacement before the value. The port rows check all 16 address lines: A 12h with port 40h
  // gives 1240h, and the (C) forms put out BC, 2010h. The input rows see FFh, the bus's default
  // port value.
  const std::vector<Case> cases = {
      {"INC (HL)", {0x34}, {{'r', 0, 0x34}, {'r', 0x4000, 0x00}, {'w', 0x4000, 0x01}}},
      {"EX (SP),HL",
       {0xE3},
       {{'r', 0, 0xE3}, {'r', 0x8000, 0}, {'r', 0x8001, 0}, {'w', 0x8000, 0x00}, {'w', 0x8001, 0x40}}},
      {"LD (IX+d),n",
       {0xDD, 0x36, 0x02, 0x99},
       {{'r', 0, 0xDD}, {'r', 1, 0x36}, {'r', 2, 0x02}, {'r', 3, 0x99}, {'w', 0x6002, 0x99}}},
      {"OUT (n),A puts A on the high lines", {0xD3, 0x40}, {{'r', 0, 0xD3}, {'r', 1, 0x40}, {'o', 0x1240, 0x12}}},
      {"IN A,(n)", {0xDB, 0xFF}, {{'r', 0, 0xDB}, {'r', 1, 0xFF}, {'i', 0x12FF, 0xFF}}},
      {"IN D,(C) puts BC on the lines", {0xED, 0x50}, {{'r', 0, 0xED}, {'r', 1, 0x50}, {'i', 0x2010, 0xFF}}},
      {"OUT (C),0", {0xED, 0x71}, {{'r', 0, 0xED}, {'r', 1, 0x71}, {'o', 0x2010, 0x00}}},
  };
  for (const Case& t : cases) {
    bus.mem.fill(0);
    for (size_t k = 0; k < t.program.size(); ++k) bus.mem[k] = t.program[k];
    cpu.Reset();
    Edit([](z80::CPU& s) { s.A = 0x12, s.B = 0x20, s.C = 0x10, s.H = 0x40, s.L = 0, s.SP = 0x8000, s.IX = 0x6000; });
    // Emptied right before the step, so the list compared below begins with this instruction's
    // first fetch and holds nothing from earlier rows.
    bus.calls.clear();
    Step();
    EXPECT_EQ(bus.calls, t.want) << t.name;
  }
}

// ---------------------------------------------------------------------------------------------------
// Prefixes

TEST_F(CoreTest, IndexedCbCopiesTheResultIntoARegister) {
  // In this form the displacement comes before the operation byte. 81h rotated left is 03h with
  // the top bit moved into C, and the result goes both to memory and to the register named by the
  // low three bits, here B.
  Load(0, {0xDD, 0xCB, 0x05, 0x00});  // RLC (IX+5),B
  Load(0x4005, {0x81});
  Edit([](z80::CPU& s) { s.IX = 0x4000, s.B = 0; });
  Step();
  EXPECT_EQ(bus.mem[0x4005], 0x03);
  EXPECT_EQ(State().B, 0x03);
  EXPECT_TRUE(State().Flags.C);
  EXPECT_EQ(State().MemPtr, 0x4005);
}

// The FD prefix turns the memory operand into (IY+d) but does not redirect the register copy: H
// receives the 80h, and IY keeps 4000h. With an IYH target it would have become 8000h.
TEST_F(CoreTest, IndexedCbCopiesIntoTheRealHAndL) {
  Load(0, {0xFD, 0xCB, 0x00, 0xFC});  // SET 7,(IY+0),H
  Edit([](z80::CPU& s) { s.IY = 0x4000, s.IX = 0x1111, s.H = 0x00; });
  Step();
  EXPECT_EQ(bus.mem[0x4000], 0x80);
  EXPECT_EQ(State().H, 0x80);
  EXPECT_EQ(State().IY, 0x4000);
}

// The state is saved before the step and compared as a whole afterwards. PC, R, MemPtr and the
// cycle count are expected to move, so they are put back first; a change in anything else, the 5Ah
// flag pattern included, fails.
TEST_F(CoreTest, SetOnIndexedMemoryChangesNothingElse) {
  Load(0, {0xDD, 0xCB, 0x05, 0xC6});  // SET 0,(IX+5)
  Edit([](z80::CPU& s) { s.IX = 0x4000, s.Flags.SetFlags(0x5A); });
  const z80::CPU before = State();
  Step();
  z80::CPU after = State();
  EXPECT_EQ(bus.mem[0x4005], 0x01);
  EXPECT_EQ(after.MemPtr, 0x4005);
  after.PC = before.PC, after.R = before.R, after.MemPtr = before.MemPtr, after.CycleCount = before.CycleCount;
  EXPECT_EQ(after, before);
}

// The displacement is signed: FEh is -2, so the tested byte is at 3FFEh. The single read entry in
// the log shows that nothing was written back, unlike the other indexed CB operations.
TEST_F(CoreTest, IndexedBitTestsBelowTheBaseAndWritesNothing) {
  Load(0, {0xFD, 0xCB, 0xFE, 0x46});  // BIT 0,(IY-2)
  Load(0x3FFE, {0x01});
  Edit([](z80::CPU& s) { s.IY = 0x4000; });
  const auto result = cpu.RunInstruction();
  EXPECT_FALSE(State().Flags.Z);
  EXPECT_EQ(result.log->size(), 1u);
  EXPECT_EQ(result.log->kindAt(0x3FFE), kAccessRead);
  EXPECT_TRUE(State().Flags.Y);  // bit 13 of 3FFEh
  EXPECT_TRUE(State().Flags.X);  // bit 11
}

TEST_F(CoreTest, IndexHalvesAndTheRealHL) {
  // Six prefixed instructions run one after another, each checked before the next. With a memory
  // operand the prefix affects only the address, so the load goes to the real H; without one, H
  // and L stand for the halves of the index register.
  Load(0, {0xDD, 0x66, 0x01,  // LD H,(IX+1): the real H
           0xDD, 0x60,        // LD IXH,B
           0xDD, 0x6D,        // LD IXL,IXL
           0xDD, 0x2C,        // INC IXL
           0xFD, 0x7C,        // LD A,IYH
           0xDD, 0x85});      // ADD A,IXL
  Load(0x4001, {0x77});
  Edit([](z80::CPU& s) { s.IX = 0x4000, s.IY = 0x9900, s.B = 0x12, s.L = 0x34; });
  Step();
  EXPECT_EQ(State().H, 0x77);
  EXPECT_EQ(State().IX, 0x4000);
  Step();
  // Only the high half takes B's 12h and the low half keeps 00h. H still holds the 77h loaded
  // before.
  EXPECT_EQ(State().IX, 0x1200);
  EXPECT_EQ(State().H, 0x77);
  Step();
  Step();
  // Two steps are checked at once: LD IXL,IXL changes nothing and INC IXL takes 1200h to 1201h.
  EXPECT_EQ(State().IX, 0x1201);
  Step();
  EXPECT_EQ(State().A, 0x99);
  Step();
  // 99h from IYH plus 01h from IXL. L is still 34h at the end, so none of the half-register forms
  // reached it.
  EXPECT_EQ(State().A, 0x9A);
  EXPECT_EQ(State().L, 0x34);
}

TEST_F(CoreTest, PrefixOnlyMemoryStillEndsEachStep) {
  // A chain of prefixes with no opcode would keep a step going for good, so the core has to end it
  // somewhere. The test does not fix where: it asks that PC moves in each step and that the total
  // is 4 T-states per byte passed. The total relies on PC not wrapping past FFFFh within the ten
  // steps.
  bus.mem.fill(0xDD);
  uint64_t t = 0;
  uint16_t lastPC = 0;
  for (int k = 0; k < 10; ++k) {
    t += Step();
    EXPECT_NE(State().PC, lastPC);
    lastPC = State().PC;
  }
  // Every prefix costs its 4 T-states, however the chain is cut into steps.
  EXPECT_EQ(t, 4u * lastPC);
}

// ---------------------------------------------------------------------------------------------------
// Block instructions over several steps

TEST_F(CoreTest, LdirRepeatsOneTransferPerStep) {
  Load(0x100, {0xED, 0xB0});
  Load(0x4000, {1, 2, 3});
  // Three bytes take three steps. While BC is not yet 0 the instruction costs 21 and leaves PC on
  // itself, with MemPtr one past that; the last transfer costs 16 and moves on to 0102h. R goes up
  // by 2 for each transfer, 6 in all.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.H = 0x40, s.L = 0, s.D = 0x50, s.E = 0, s.B = 0, s.C = 3, s.R = 0; });
  EXPECT_EQ(Step(), 21u);
  EXPECT_EQ(State().PC, 0x100);
  EXPECT_EQ(State().MemPtr, 0x101);
  EXPECT_EQ(Step(), 21u);
  EXPECT_EQ(Step(), 16u);
  const z80::CPU s = State();
  EXPECT_EQ(s.PC, 0x102);
  EXPECT_EQ(s.B << 8 | s.C, 0);
  EXPECT_FALSE(s.Flags.P);
  EXPECT_EQ(s.R, 6);
  EXPECT_EQ(bus.mem[0x5000], 1);
  EXPECT_EQ(bus.mem[0x5002], 3);
}

TEST_F(CoreTest, LddrWalksDownward) {
  Load(0x100, {0xED, 0xB8});
  Load(0x4000, {7, 8});
  // HL and DE start at the last byte of their blocks. The first step copies the 8 and the second
  // the 7, after which HL has gone from 4001h to 3FFFh, hence L at FFh.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.H = 0x40, s.L = 0x01, s.D = 0x50, s.E = 0x01, s.B = 0, s.C = 2; });
  Step();
  Step();
  EXPECT_EQ(bus.mem[0x5000], 7);
  EXPECT_EQ(bus.mem[0x5001], 8);
  EXPECT_EQ(State().L, 0xFF);
  EXPECT_EQ(State().PC, 0x102);
}

TEST_F(CoreTest, CpirStopsOnAMatch) {
  Load(0x100, {0xED, 0xB1});
  Load(0x4000, {0x05, 0x07, 0x09});
  // A match at the first compare stops at once.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.A = 0x05, s.H = 0x40, s.L = 0, s.B = 0, s.C = 3; });
  EXPECT_EQ(Step(), 16u);
  EXPECT_TRUE(State().Flags.Z);
  EXPECT_TRUE(State().Flags.P);  // BC 2 left
  EXPECT_EQ(State().PC, 0x102);
  // A match at the second compare repeats once.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.A = 0x07, s.H = 0x40, s.L = 0, s.B = 0, s.C = 3; });
  // 05h does not match, so the first step repeats. The match at 4001h ends the search with HL
  // already one further, at 4002h, so the address found is HL - 1.
  EXPECT_EQ(Step(), 21u);
  EXPECT_EQ(Step(), 16u);
  EXPECT_TRUE(State().Flags.Z);
  EXPECT_EQ(State().L, 0x02);
}

TEST_F(CoreTest, BlockPortsUseTheNewB) {
  Load(0x100, {0xED, 0xB3});  // OTIR with B 1
  Load(0x4000, {0x5A});
  // B is lowered before the output, so the upper address lines carry 00h and the port is 0042h and
  // not 0142h. B reaches 0 in the same step, which makes it the short 16 T-state form.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.H = 0x40, s.L = 0, s.B = 1, s.C = 0x42; });
  bus.calls.clear();
  EXPECT_EQ(Step(), 16u);
  ASSERT_EQ(bus.calls.back(), (BusCall{'o', 0x0042, 0x5A}));
  EXPECT_EQ(State().PC, 0x102);
  EXPECT_TRUE(State().Flags.Z);

  Load(0x200, {0xED, 0xB2});  // INIR with B 2 stores each byte
  bus.portValue = 0x33;
  // With B at 2 the first step repeats and the second ends the block. The bus gives 33h both
  // times, so the two stored bytes show that HL moved on between them.
  Edit([](z80::CPU& s) { s.PC = 0x200, s.H = 0x60, s.L = 0, s.B = 2, s.C = 0x42; });
  EXPECT_EQ(Step(), 21u);
  EXPECT_EQ(Step(), 16u);
  EXPECT_EQ(bus.mem[0x6000], 0x33);
  EXPECT_EQ(bus.mem[0x6001], 0x33);
  EXPECT_EQ(State().B, 0);
}

// ---------------------------------------------------------------------------------------------------
// Interrupts

TEST_F(CoreTest, EiDelaysAcceptanceByOneInstruction) {
  Load(0x100, {0xFB, 0x00});  // EI; NOP
  Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x8000, s.IMode = 1; });
  // Requested while interrupts are still disabled. The EI step enables them but must not accept,
  // so its cost stays at 4; the NOP's step then adds the 13 of a mode 1 acceptance. The return
  // address is 0102h, after the NOP.
  cpu.GenINT(0xFF);
  EXPECT_EQ(Step(), 4u);
  EXPECT_EQ(State().PC, 0x101);
  EXPECT_TRUE(State().Iff1);
  EXPECT_EQ(Step(), 4u + 13u);
  const z80::CPU s = State();
  EXPECT_EQ(s.PC, 0x0038);
  EXPECT_EQ(s.MemPtr, 0x0038);
  EXPECT_EQ(s.SP, 0x7FFE);
  EXPECT_EQ(bus.mem[0x7FFE] | bus.mem[0x7FFF] << 8, 0x102);
  EXPECT_FALSE(s.Iff1);
  EXPECT_FALSE(s.Iff2);
  EXPECT_FALSE(s.InterruptOccurred);
}

// IFF1 is clear here, so the step is a plain NOP. The request is kept and not dropped, so it can
// still be accepted once interrupts are enabled.
TEST_F(CoreTest, MaskedRequestStaysPending) {
  Load(0, {0x00, 0x00});
  Edit([](z80::CPU& s) { s.IMode = 1; });
  cpu.GenINT(0);
  Step();
  EXPECT_EQ(State().PC, 1);
  EXPECT_TRUE(State().InterruptOccurred);
}

TEST_F(CoreTest, Mode2ReadsTheVectorBeforePushing) {
  Load(0x100, {0x00});
  Load(0x8010, {0x34, 0x12});
  Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x9000, s.IMode = 2, s.I = 0x80, s.Iff1 = s.Iff2 = true; });
  cpu.GenINT(0x10);
  bus.calls.clear();
  const auto result = cpu.RunInstruction();
  EXPECT_EQ(result.tstates, 4u + 19u);
  EXPECT_EQ(State().PC, 0x1234);
  EXPECT_EQ(State().MemPtr, 0x1234);
  EXPECT_EQ(result.log->kindAt(0x8010), kAccessRead);
  EXPECT_EQ(result.log->kindAt(0x8011), kAccessRead);
  // The return address is 0101h, so both pushed bytes are 01h and the list fixes only their
  // addresses: the low byte's slot at 8FFEh is written first.
  const std::vector<BusCall> want = {
      {'r', 0x100, 0x00}, {'r', 0x8010, 0x34}, {'r', 0x8011, 0x12}, {'w', 0x8FFE, 0x01}, {'w', 0x8FFF, 0x01}};
  EXPECT_EQ(bus.calls, want);
}

TEST_F(CoreTest, Mode0ExecutesTheDeviceByte) {
  Load(0x100, {0x00});
  Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x9000, s.IMode = 0, s.Iff1 = s.Iff2 = true, s.R = 0; });
  // In mode 0 the byte is run as an instruction. The 26 T-states are 4 for the NOP, 11 for the
  // acceptance and 11 for the RST, and the RST pushes 0101h because the byte did not come from
  // memory and PC did not move for it.
  cpu.GenINT(0xFF);  // RST 38h
  EXPECT_EQ(Step(), 4u + 11u + 11u);
  EXPECT_EQ(State().PC, 0x0038);
  EXPECT_EQ(bus.mem[0x8FFE] | bus.mem[0x8FFF] << 8, 0x101);
  EXPECT_EQ(State().R, 3);  // the NOP, the acceptance and the RST
}

TEST_F(CoreTest, NmiKeepsIff2AndOutranksInt) {
  Load(0x100, {0x00, 0xED, 0x45});  // NOP; RETN
  // Both requests are made before the step, and only one can be accepted at its end. The NMI wins
  // and clears IFF1 but keeps IFF2, which holds what RETN has to restore; the INT stays pending
  // meanwhile.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x9000, s.IMode = 1, s.Iff1 = s.Iff2 = true; });
  cpu.GenINT(0);
  cpu.GenNMI();
  EXPECT_EQ(Step(), 4u + 11u);
  z80::CPU s = State();
  EXPECT_EQ(s.PC, 0x0066);
  EXPECT_EQ(s.MemPtr, 0x0066);
  EXPECT_FALSE(s.Iff1);
  EXPECT_TRUE(s.Iff2);
  EXPECT_TRUE(s.InterruptOccurred);
  // RETN from the handler restores IFF1 from IFF2; the INT is then accepted after it.
  Load(0x66, {0xED, 0x45});
  // 14 for RETN plus 13 for the mode 1 acceptance. RETN goes back to 0101h and the INT pushes that
  // same address into the same stack slot, so the instruction at 0101h has not run yet.
  EXPECT_EQ(Step(), 14u + 13u);
  s = State();
  EXPECT_EQ(s.PC, 0x0038);
  EXPECT_EQ(bus.mem[0x8FFE] | bus.mem[0x8FFF] << 8, 0x101);
}

TEST_F(CoreTest, UnsupportedModeConsumesTheRequest) {
  Load(0, {0x00});
  // The request is placed through the state instead of GenINT. Mode 3 does not exist on the Z80,
  // so the core logs one error, clears the request and both IFFs, and goes on at 0001h without a
  // jump. Left pending, the request would log the error again on later steps.
  Edit([](z80::CPU& s) { s.IMode = 3, s.Iff1 = s.Iff2 = true, s.InterruptOccurred = true; });
  LogCapture log;
  Step();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(Level(log.lines[0]), 'E');
  EXPECT_EQ(Message(log.lines[0]), "Unsupported interrupt mode 3\n\n");
  const z80::CPU s = State();
  EXPECT_FALSE(s.Iff1);
  EXPECT_FALSE(s.Iff2);
  EXPECT_FALSE(s.InterruptOccurred);
  EXPECT_EQ(s.PC, 1);
}

// ---------------------------------------------------------------------------------------------------
// HALT

TEST_F(CoreTest, HaltIdlesOnItsOpcode) {
  Load(0x100, {0x76});
  // R starts at 0 and ends at 4, one for the HALT and one for each of the three idle steps, so
  // refresh goes on although the bus is quiet. PC stays on the HALT itself and not after it.
  Edit([](z80::CPU& s) { s.PC = 0x100, s.R = 0; });
  EXPECT_EQ(Step(), 4u);
  bus.calls.clear();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Step(), 4u);
  EXPECT_TRUE(bus.calls.empty());  // halted steps fetch nothing
  EXPECT_TRUE(State().Halted);
  EXPECT_EQ(State().PC, 0x100);
  EXPECT_EQ(State().R, 4);
}

TEST_F(CoreTest, InterruptLeavingHaltReturnsPastIt) {
  for (bool nmi : {false, true}) {
    Load(0x100, {0x76});
    // Takes the core out of the previous round's handler and back to a known state before the
    // other kind of interrupt is tried.
    cpu.Reset();
    Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x9000, s.IMode = 1, s.Iff1 = s.Iff2 = true; });
    Step();
    Step();
    ASSERT_EQ(State().PC, 0x100);
    if (nmi)
      cpu.GenNMI();
    else
      cpu.GenINT(0);
    EXPECT_EQ(Step(), nmi ? 4u + 11u : 4u + 13u);
    EXPECT_FALSE(State().Halted);
    EXPECT_EQ(State().PC, nmi ? 0x66 : 0x38);
    // While halted PC is 0100h, so the acceptance has to move it on by one before pushing.
    // Otherwise the handler's return would land on the HALT and stop the program again.
    EXPECT_EQ(bus.mem[0x8FFE] | bus.mem[0x8FFF] << 8, 0x101) << (nmi ? "NMI" : "INT");
  }
}

// The halted flag decides, not the opcode under PC: a state loaded with it set idles without a
// fetch. Once it is cleared the HALT is fetched, executed and sets the flag again.
TEST_F(CoreTest, LoadedHaltStateIsKept) {
  Load(0x200, {0x76});
  Edit([](z80::CPU& s) { s.PC = 0x200, s.Halted = true; });
  bus.calls.clear();
  EXPECT_EQ(Step(), 4u);
  EXPECT_TRUE(bus.calls.empty());
  EXPECT_EQ(State().PC, 0x200);
  Edit([](z80::CPU& s) { s.Halted = false; });
  Step();
  EXPECT_EQ(State().PC, 0x200);  // it executes the HALT again
  EXPECT_TRUE(State().Halted);
}

// ---------------------------------------------------------------------------------------------------
// Unknown ED opcodes and the debug output

TEST_F(CoreTest, UnknownEdOpcodesAreLoggedNoOperations) {
  for (uint8_t op : {0x77, 0xFF, 0x00, 0x80}) {
    Load(0, {0xED, op});
    // Brings PC and R back to 0 for each opcode, so the two prefix and opcode fetches leave both
    // at 2.
    cpu.Reset();
    const z80::CPU before = State();
    // Made anew in each round, so the count of one line belongs to this opcode. Its destructor
    // takes the sink away again at the end of the round.
    LogCapture log;
    EXPECT_EQ(Step(), 8u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(Level(log.lines[0]), 'E');
    EXPECT_EQ(Message(log.lines[0]), fmt::format("Unknown ED opcode: {:02X}\n\n", op));
    z80::CPU after = State();
    EXPECT_EQ(after.PC, 2);
    EXPECT_EQ(after.R, 2);
    // PC, R and the cycle count are the only permitted changes. Putting them back lets one
    // comparison show that registers, flags and interrupt state were left alone.
    after.PC = before.PC, after.R = before.R, after.CycleCount = before.CycleCount;
    EXPECT_EQ(after, before);
  }
}

// ---------------------------------------------------------------------------------------------------
// What the debugger reads besides the registers

TEST_F(CoreTest, EachPushedWordIsLabelledWithWhatPushedIt) {
  using z80::core::PushKind;
  // The six steps make five pushes: CALL, PUSH BC, PUSH IX, RST and the taken CALL NZ. The CALL Z
  // fails because Z is clear, so it leaves no word and no label. The four interrupts that follow
  // bring the stack from 9000h down to 8FEEh, nine words.
  Load(0x0100, {0xCD, 0x00, 0x02});        // CALL 0200h
  Load(0x0200, {0xC5, 0xDD, 0xE5, 0xCF});  // PUSH BC; PUSH IX; RST 08h
  Load(0x0008, {0xC4, 0x00, 0x03});        // CALL NZ,0300h (taken)
  Load(0x0300, {0xCC, 0x00, 0x04, 0x00});  // CALL Z,0400h (not taken); NOP
  Edit([](z80::CPU& s) { s.PC = 0x100, s.SP = 0x9000, s.Flags.SetFlags(0), s.IMode = 1, s.Iff1 = s.Iff2 = true; });
  for (int i = 0; i < 6; ++i) Step();
  ASSERT_EQ(State().PC, 0x0303);
  cpu.GenINT(0);  // accepted after the NOP
  Step();
  cpu.GenNMI();
  Step();
  // Accepting an interrupt clears IFF1, so it is set again before each maskable request that
  // follows; without that, the request would stay pending and push nothing.
  Edit([](z80::CPU& s) { s.IMode = 0, s.Iff1 = s.Iff2 = true; });
  cpu.GenINT(0xFF);  // mode 0: the device's RST 38h
  Step();
  Edit([](z80::CPU& s) { s.IMode = 2, s.I = 0x80, s.Iff1 = s.Iff2 = true; });
  cpu.GenINT(0x10);
  Step();
  ASSERT_EQ(State().SP, 0x8FEE);
  // Listed from the newest word at 8FEEh up to 9000h, which was never pushed and so reads Default.
  // The third word from the mode 0 request counts as an interrupt although an RST pushed it,
  // because the device supplied that RST.
  const PushKind want[] = {PushKind::MaskableInterrupt,
                           PushKind::MaskableInterrupt,
                           PushKind::NonMaskableInterrupt,
                           PushKind::MaskableInterrupt,
                           PushKind::Call,
                           PushKind::Rst,
                           PushKind::Push,
                           PushKind::Push,
                           PushKind::Call,
                           PushKind::Default};
  auto kinds = [&] {
    std::vector<PushKind> k;
    for (uint16_t a = 0x8FEE; a <= 0x9000; a += 2) k.push_back(cpu.PushKindAt(a));
    return k;
  };
  EXPECT_EQ(kinds(), std::vector<PushKind>(std::begin(want), std::end(want)));
  EXPECT_EQ(cpu.PushKindAt(0x8FEF), PushKind::Default) << "one entry per word, at its low byte";
  // Setting registers keeps the record; a reset clears it.
  Edit([](z80::CPU& s) { s.SP = 0x1234; });
  EXPECT_EQ(kinds(), std::vector<PushKind>(std::begin(want), std::end(want)));
  cpu.Reset();
  EXPECT_EQ(kinds(), std::vector<PushKind>(10, PushKind::Default));
}

TEST_F(CoreTest, CoverageMarksWhereInstructionsStart) {
  Load(0x0100, {0x21, 0x00, 0x40, 0xDD, 0x21, 0x00, 0x00, 0x76});  // LD HL,4000h; LD IX,0; HALT
  Edit([](z80::CPU& s) { s.PC = 0x100; });
  auto covered = [&] {
    std::vector<uint16_t> marks;
    // The counter is 32 bits wide because a 16-bit one would wrap at FFFFh and never reach the
    // limit.
    for (uint32_t a = 0; a < 0x10000; ++a) {
      if (cpu.Covered(static_cast<uint16_t>(a))) marks.push_back(static_cast<uint16_t>(a));
    }
    return marks;
  };
  Step();
  EXPECT_FALSE(cpu.Coverage());
  EXPECT_TRUE(covered().empty()) << "nothing is marked while coverage is off";
  cpu.SetCoverage(true);
  for (int i = 0; i < 4; ++i) Step();  // the HALT idles on its own address
  // LD HL ran before coverage was on, so 0100h is missing. LD IX is marked once, at its prefix,
  // with no mark for its opcode at 0104h or its operands.
  EXPECT_EQ(covered(), (std::vector<uint16_t>{0x0103, 0x0107}));
  // Coverage and the HALT state share the step's one test: switching coverage off keeps the machine
  // halted, and a loaded running state runs while coverage is on.
  cpu.SetCoverage(false);
  // A core that lost its halted state here would run on to 0108h.
  Step();
  EXPECT_TRUE(State().Halted);
  EXPECT_EQ(State().PC, 0x0107);
  cpu.SetCoverage(true);
  EXPECT_TRUE(covered().empty());
  Edit([](z80::CPU& s) { s.PC = 0x100, s.Halted = false; });
  // Runs the LD HL at 0100h, the first mark since coverage was switched on again.
  Step();
  cpu.SetCoverage(true);  // already on: the marks stay
  EXPECT_EQ(covered(), std::vector<uint16_t>{0x0100});
  cpu.SetCoverage(false);
  EXPECT_FALSE(cpu.Coverage());
  cpu.SetCoverage(true);
  EXPECT_TRUE(covered().empty()) << "switching off drops the marks";
}

TEST_F(CoreTest, DebugOutputWritesTwoLinesAndLogsItsReads) {
  Load(0x1234, {0xDE, 0xAD, 0xBE, 0xEF});
  Edit([](z80::CPU& s) {
    s.PC = 0x1234, s.A = 0x12, s.Flags.SetFlags(0x81), s.B = 1, s.C = 2, s.D = 3, s.E = 4, s.H = 5, s.L = 6;
    s.SP = 0xFFF0, s.IX = 0xAAAA, s.IY = 0xBBBB, s.I = 0x0C, s.R = 0x0D;
  });
  LogCapture log;
  // No instruction runs here, yet the four bytes it reads from PC onwards go into the access log
  // like a step's reads, which the size check below pins down.
  cpu.DebugOutput();
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(Level(log.lines[0]), 'D');
  EXPECT_EQ(Message(log.lines[0]),
            "PC: 1234, AF: 1281, BC: 0102, DE: 0304, HL: 0506, SP: FFF0, IX: AAAA, IY: BBBB, I: 0C, R: 0D\n");
  // The bytes are those at 1234h to 1237h. The cycle count is 0 because Edit has just stored the
  // state.
  EXPECT_EQ(Message(log.lines[1]), "\t(DE AD BE EF), cycleCount: 0\n\n");
  EXPECT_EQ(cpu.MemAccessLogRef().size(), 4u);
  EXPECT_EQ(cpu.MemAccessLogRef().kindAt(0x1237), kAccessRead);
}

}  // namespace
