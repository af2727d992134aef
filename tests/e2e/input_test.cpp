// Keys reach the program in order and none is lost: pasted into the monitor, pasted into a CP/M program
// reading lines, and typed ahead while a program computes, for every way a program reads the console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine.h"

namespace e2e {
namespace {

std::u32string Wide(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(Input, APasteIntoTheMonitorArrivesWhole) {
  Machine m;
  m.EnterMonitor();
  // 160 fill commands, 2,080 characters, each filling its own 16 bytes.
  std::string paste;
  for (int i = 1; i <= 160; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "F %04X 10 %02X\r", 0x4000 + 16 * i, i);
    paste += line;
  }
  ASSERT_GE(paste.size(), 2000u);
  ASSERT_EQ(m.C().PutText(Wide(paste)), paste.size());
  ASSERT_TRUE(m.RunUntil([&] { return m.C().QueuedKeys() == 0 && m.AtPrompt(); }, 60 * kSecond)) << m.Screen();
  for (int i = 1; i <= 160; ++i)
    for (int b = 0; b < 16; ++b) ASSERT_EQ(m.Peek(static_cast<uint16_t>(0x4000 + 16 * i + b)), i) << i;
  EXPECT_EQ(m.Screen().find('?'), std::string::npos) << m.Screen();
}

class KeyRead : public ::testing::Test {
 protected:
  void SetUp() override {
    m.EnterMonitor();
    const auto program = ReadFile(TARVEL_E2E_PROGRAMS "/keyread.com");
    ASSERT_FALSE(program.empty());
    m.C().SetRamBytes(program);
  }
  // Starts keyread.asm: reading `count` bytes the `way` it says, after computing for `tenths` tenths of a second.
  void Start(uint8_t way, uint8_t tenths, uint16_t count) {
    m.Poke(0x0300, {way, tenths, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0});
    m.Type("G 100\r");
  }
  std::string Stored() {
    if (!m.RunUntil([&] { return m.Peek(0x0305) == 1; }, 60 * kSecond)) ADD_FAILURE() << m.Screen();
    std::string out;
    const int end = m.Peek(0x0306) | m.Peek(0x0307) << 8;
    for (int a = 0x4000; a < end; ++a) out += static_cast<char>(m.Peek(static_cast<uint16_t>(a)));
    return out;
  }
  Machine m;
};

TEST_F(KeyRead, APasteIntoLineInputArrivesWhole) {
  std::string paste;
  for (int i = 0; i < 40; ++i) {
    std::string line = "Line " + std::to_string(i) + ":";
    while (line.size() < 40 + static_cast<size_t>(i % 20)) line += static_cast<char>('a' + (line.size() * 7 + i) % 26);
    paste += line + "\r";
  }
  ASSERT_GE(paste.size(), 2000u);
  Start(10, 0, static_cast<uint16_t>(paste.size()));
  m.Run(kSecond / 10);
  ASSERT_EQ(m.C().PutText(Wide(paste)), paste.size());
  EXPECT_EQ(Stored(), paste);
}

// Keys typed one every 20 ms while the program computes for two seconds arrive in order when it
// reads, whichever way it reads; those that echo print while the rest wait.
TEST_F(KeyRead, KeysTypedAheadArriveInOrderWhicheverWayTheyAreRead) {
  std::string keys;
  for (int i = 0; i < 80; ++i) keys += static_cast<char>(i % 10 == 9 ? '\r' : 'A' + (i * 11) % 26);
  struct Way {
    uint8_t way;
    const char* name;
  };
  for (const Way w : {Way{1, "BDOS 1"}, Way{6, "BDOS 6"}, Way{11, "BDOS 11 and 1"}, Way{0, "BIOS CONST and CONIN"},
                      Way{10, "BDOS 10"}}) {
    SCOPED_TRACE(w.name);
    m.C().Reset();  // back to the monitor's prompt: the program ran from G
    ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
    Start(w.way, 20, static_cast<uint16_t>(keys.size()));
    for (char ch : keys) {
      m.C().PutRune(static_cast<unsigned char>(ch));
      m.Run(kSecond / 50);
    }
    ASSERT_EQ(m.Peek(0x0306) | m.Peek(0x0307) << 8, 0x4000) << "read while it still computes";
    EXPECT_EQ(Stored(), keys);
  }
}

TEST_F(KeyRead, CtrlSStopsOutputAndOtherKeysWaitForTheNextInput) {
  // A long text through BDOS function 9, then a key read with function 1.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Output line " + std::to_string(i) + " of the program.\r\n";
  text += "$";
  std::vector<uint8_t> program = {0x11, 0x00, 0x10, 0x0E, 0x09, 0xCD, 0x05, 0x00,  // LD DE,1000h; LD C,9; CALL 5
                                  0x0E, 0x01, 0xCD, 0x05, 0x00,                    // LD C,1; CALL 5
                                  0x32, 0x00, 0x02, 0x18, 0xFE};                   // LD (0200h),A; JR $
  m.Poke(0x0100, program);
  m.Poke(0x1000, std::vector<uint8_t>(text.begin(), text.end()));
  m.Poke(0x0200, {0});
  m.Type("G 100\r");
  // Ctrl+S stops the output; the key after it goes on and is used up.
  m.C().PutCtrlKey(0x13);
  m.Run(kSecond / 10);
  const std::string stopped = m.Screen();
  ASSERT_EQ(stopped.find("line 19"), std::string::npos);
  m.Run(kSecond / 2);
  EXPECT_EQ(m.Screen(), stopped);
  m.C().PutRune(U'q');
  // A key typed during the output waits for the program's next input.
  m.Run(kSecond / 100);
  m.C().PutRune(U'z');
  ASSERT_TRUE(m.RunUntil([&] { return m.Peek(0x0200) != 0; }, 5 * kSecond)) << m.Screen();
  EXPECT_EQ(m.Peek(0x0200), 'z');

  // Ctrl+S, then Ctrl+C: a warm start.
  m.C().Reset();
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  m.Poke(0x0200, {0});
  m.Type("G 100\r");
  m.C().PutCtrlKey(0x13);
  m.Run(kSecond / 10);
  m.C().PutCtrlKey(0x03);
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(m.Peek(0x0200), 0);
}

}  // namespace
}  // namespace e2e
