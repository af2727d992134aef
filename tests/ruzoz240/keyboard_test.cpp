// The keyboard: the key table, the queue in front of the code latch, and the code a character gives.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ruzoz240/computer.h"
#include "testMachine.h"

namespace ruzoz240 {
namespace {

using testing::MachineTest;

// Takes the latched key the way a program does (port 40h, then the request register) and lets the next
// one in. Gives the code, or -1 when request 1 was not pending.
int TakeKey(ComputerType& c) {
  const bool pending = (c.Pic().PeekIRR() & 0x02) != 0;
  const uint8_t code = c.IORead(0x40);
  c.IORead(0x80);
  c.TimerClk();
  return pending ? code : -1;
}

TEST_F(MachineTest, NamedKeysCharactersAndCtrlKeysReachTheLatch) {
  struct Case {
    const char* name;
    uint8_t code;  // 0: ignored
  };
  const Case cases[] = {
      {"Escape", 0x1B}, {"Return", 0x0D}, {"Tab", 0x09},  {"BackSpace", 0x08}, {"Delete", 0x08}, {"Right", 0x18},
      {"Left", 0x08},   {"Down", 0x0A},   {"Up", 0x19},   {"Home", 0x0C},      {"End", 0x1A},    {"KP_Enter", 0x0A},
      {"Insert", 0},    {"Prior", 0},     {"Next", 0},    {"F1", 0},           {"F5", 0},        {"F12", 0},
      {"", 0},          {"a", 0},         {"Shift_L", 0}, {"return", 0},
  };
  for (const auto& c : cases) {
    computer->PutKey(c.name);
    EXPECT_EQ(TakeKey(*computer), c.code ? c.code : -1) << c.name;
  }

  computer->PutRune(U'a');
  EXPECT_EQ(TakeKey(*computer), 'a');
  computer->IOWrite(0x41, 0xFF);
  computer->PutCtrlKey(0x03);
  EXPECT_EQ(computer->IOPort(0x41), 0x3F);
  EXPECT_EQ(TakeKey(*computer), 0x03);
  EXPECT_EQ(computer->QueuedKeys(), 0u);
}

TEST_F(MachineTest, AKeyWaitsUntilTheProgramHasReadTheOneBefore) {
  computer->PutRune(U'a');  // the queue is empty and the latch read: in at once
  EXPECT_EQ(computer->IOPort(0x40), 'a');
  computer->IOWrite(0x41, 0xFF);
  computer->PutCtrlKey(0x03);
  computer->PutRune(U'b');
  EXPECT_EQ(computer->QueuedKeys(), 2u);
  computer->TimerClk();
  EXPECT_EQ(computer->IOPort(0x40), 'a');
  EXPECT_EQ(computer->IOPort(0x41), 0xFF);  // the Ctrl key's effect comes with it, not before
  EXPECT_EQ(computer->IORead(0x80), 0x02);  // request 1 once, for the key latched
  EXPECT_EQ(computer->IORead(0x80), 0x00);

  EXPECT_EQ(computer->IORead(0x40), 'a');
  EXPECT_EQ(computer->IOPort(0x40), 'a');  // the next key comes with the next timer clock
  computer->TimerClk();
  EXPECT_EQ(computer->IOPort(0x40), 0x03);
  EXPECT_EQ(computer->IOPort(0x41), 0x3F);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);
  EXPECT_EQ(TakeKey(*computer), 0x03);
  EXPECT_EQ(TakeKey(*computer), 'b');
  EXPECT_EQ(computer->QueuedKeys(), 0u);
}

// A program that does not read port 40h keeps the latched key, however long: the next one waits
// behind it. When the program took the key's request from port 80h without the key, the request is
// raised again after kKeyWaitTStates, and reading the key withdraws that reminder.
TEST_F(MachineTest, AnUnreadKeyStaysAndItsRequestIsRaisedAgain) {
  Map(0x10);
  computer->MemWrite(0x0000, 0x18);  // JR $
  computer->MemWrite(0x0001, 0xFE);
  auto run = [&](uint64_t tstates) {
    const uint64_t end = computer->Cycles() + tstates;
    while (computer->Cycles() < end) {
      computer->Do();
      computer->TimerClk();
    }
  };
  for (char32_t ch : std::u32string_view(U"xyz")) computer->PutRune(ch);
  run(3 * kKeyWaitTStates);
  EXPECT_EQ(computer->IOPort(0x40), 'x');
  EXPECT_EQ(computer->QueuedKeys(), 2u);
  EXPECT_EQ(computer->IORead(0x80), 0x02);  // the request once, taken without the key
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x00);
  run(100);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);  // the key has waited longer than kKeyWaitTStates
  EXPECT_EQ(computer->IOPort(0x40), 'x');
  computer->IORead(0x80);
  run(kKeyWaitTStates - 1000);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x00);
  run(2000);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);
  EXPECT_EQ(computer->IORead(0x40), 'x');
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x00);  // withdrawn: it announced the key just read
  run(100);
  EXPECT_EQ(computer->IOPort(0x40), 'y');  // the next key with a request of its own
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);
  EXPECT_EQ(computer->IORead(0x40), 'y');
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);  // a key's own request is left to the program
  run(100);
  EXPECT_EQ(computer->IOPort(0x40), 'z');
  EXPECT_EQ(computer->QueuedKeys(), 0u);

  // A processor reset starts the cycle count again: the unread key's request still comes back.
  computer->PutRune(U'1');
  computer->IORead(0x80);
  run(1000);
  computer->Reset();
  run(100);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x02);
  EXPECT_EQ(computer->IOPort(0x40), 'z');
  EXPECT_EQ(computer->IORead(0x40), 'z');
  run(100);
  EXPECT_EQ(computer->IOPort(0x40), '1');
}

// A key reader at 0000h: polls port 80h and stores each code it reads from port 40h from 8000h on.
struct KeyReaderTest : MachineTest {
  void SetUp() override {
    Map(0x10);
    const uint8_t program[] = {
        0x21, 0x00, 0x80,  // LD HL,8000h
        0xDB, 0x80,        // loop: IN A,(80h)
        0xE6, 0x02,        // AND 02h
        0x28, 0xFA,        // JR Z,loop
        0xDB, 0x40,        // IN A,(40h)
        0x77,              // LD (HL),A
        0x23,              // INC HL
        0x18, 0xF4,        // JR loop
    };
    for (size_t i = 0; i < sizeof program; ++i) computer->MemWrite(static_cast<uint16_t>(i), program[i]);
  }
  // About `tstates` T-states, with three timer clocks per five T-states as the pacing gives them.
  void Run(uint64_t tstates) {
    const uint64_t end = computer->Cycles() + tstates;
    while (computer->Cycles() < end) {
      credit += 3 * computer->Do().tstates;
      for (; credit >= 5; credit -= 5) computer->TimerClk();
    }
  }
  std::vector<uint8_t> Stored() {
    const auto hl = computer->GetCPUState().H << 8 | computer->GetCPUState().L;
    std::vector<uint8_t> out;
    for (int a = 0x8000; a < hl; ++a) out.push_back(computer->MemRead(static_cast<uint16_t>(a)));
    return out;
  }
  uint64_t credit = 0;
};

TEST_F(KeyReaderTest, NoKeyIsLostAtAnyTypingRateAndTheOrderIsKept) {
  // Keys of every kind, typed with these gaps (T-states): all at once, faster than the reader's loop,
  // about as fast, and at 1 ms a key.
  for (uint64_t gap : {0, 10, 60, 2500}) {
    SCOPED_TRACE(gap);
    computer = NewComputer(testing::Roms());
    credit = 0;
    SetUp();
    std::vector<uint8_t> want;
    for (int i = 0; i < 300; ++i) {
      switch (i % 4) {
        case 0:
          computer->PutRune(static_cast<char32_t>('A' + i % 26));
          want.push_back(static_cast<uint8_t>('A' + i % 26));
          break;
        case 1:
          computer->PutRune(U'ж');
          want.push_back(0xD6);
          break;
        case 2:
          computer->PutKey("Return");
          want.push_back(0x0D);
          break;
        default:
          computer->PutCtrlKey(static_cast<uint8_t>(1 + i % 26));
          want.push_back(static_cast<uint8_t>(1 + i % 26));
          break;
      }
      Run(gap);
    }
    Run(100'000);
    EXPECT_EQ(Stored(), want);
    EXPECT_EQ(computer->QueuedKeys(), 0u);
  }
}

TEST_F(KeyReaderTest, AFullQueueTakesNoMoreAndLosesNothingItTook) {
  std::u32string text;
  for (int i = 0; i < 5000; ++i) text += static_cast<char32_t>('a' + i % 26);
  // One key goes straight to the latch, kKeyQueueSize wait.
  EXPECT_EQ(computer->PutText(text), kKeyQueueSize + 1);
  EXPECT_EQ(computer->QueuedKeys(), kKeyQueueSize);
  computer->PutRune(U'!');  // dropped
  Run(kKeyQueueSize * 200);
  const std::vector<uint8_t> stored = Stored();
  ASSERT_EQ(stored.size(), kKeyQueueSize + 1);
  for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], 'a' + i % 26) << i;
}

TEST_F(KeyReaderTest, PastedTextTurnsLineEndsIntoReturnAndDropsOtherControls) {
  const std::u32string text = U"A\r\nB\nC\rD\tE\x01\x1B\x7FЁж€F";
  EXPECT_EQ(computer->PutText(text), text.size());
  Run(100'000);
  const std::vector<uint8_t> want{'A', 0x0D, 'B', 0x0D, 'C', 0x0D, 'D', 0x09, 'E', 0xB3, 0xD6, 'F'};
  EXPECT_EQ(Stored(), want);
}

// The KOI-8 code of a code point as the C library's converter gives it, or -1.
int Koi8(char32_t ch) {
  iconv_t cd = iconv_open("KOI8-R", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
  char in[4] = {static_cast<char>(ch & 0xFF), static_cast<char>((ch >> 8) & 0xFF), static_cast<char>((ch >> 16) & 0xFF),
                0};
  char out[4] = {};
  char* ip = in;
  char* op = out;
  size_t il = sizeof in, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<size_t>(-1) || op != out + 1 ? -1 : static_cast<uint8_t>(out[0]);
}

TEST_F(MachineTest, CyrillicLettersGiveTheirKoi8Codes) {
  ASSERT_NE(Koi8(U'А'), -2) << "no KOI8-R converter";
  std::vector<char32_t> letters{U'Ё', U'ё'};
  for (char32_t ch = U'А'; ch <= U'я'; ++ch) letters.push_back(ch);
  ASSERT_EQ(letters.size(), 66u);
  for (char32_t ch : letters) {
    const int want = Koi8(ch);
    ASSERT_GE(want, 0x80) << static_cast<uint32_t>(ch);
    EXPECT_EQ(RuneCode(ch), want) << static_cast<uint32_t>(ch);
    computer->PutRune(ch);
    EXPECT_EQ(TakeKey(*computer), want) << static_cast<uint32_t>(ch);
  }
  // Up to FFh the low 8 bits, as always; other code points give no key and no request.
  for (char32_t ch : {U'A', U'\u00E9', U'\u00FF', U'\u0000'}) {
    computer->PutRune(ch);
    EXPECT_EQ(TakeKey(*computer), static_cast<int>(ch)) << static_cast<uint32_t>(ch);
  }
  for (char32_t ch : {U'\u0100', U'\u0400', U'\u0450', U'\u0452', U'€', U'\U0001F600'}) {
    EXPECT_EQ(RuneCode(ch), -1) << static_cast<uint32_t>(ch);
    computer->PutRune(ch);
    EXPECT_EQ(TakeKey(*computer), -1) << static_cast<uint32_t>(ch);
  }
}

}  // namespace
}  // namespace ruzoz240
