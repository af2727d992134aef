// The monitor on the real computer, entered from the CP/M prompt with MON: console, commands and
// their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine.h"

namespace e2e {
namespace {

constexpr std::string_view kBanner = "Tarvel monitor v5.0 for the Okean-240.2";

class Monitor : public ::testing::Test {
 protected:
  void SetUp() override { m.EnterMonitor(); }
  // The rows between the command's echo and the new prompt.
  std::vector<std::string> Reply(std::string_view line) {
    m.Command(line);
    auto rows = m.Rows();
    std::vector<std::string> out;
    bool in = false;
    for (const auto& row : rows) {
      if (row == ">" + std::string(line)) {
        in = true;
        out.clear();
        continue;
      }
      if (in && row == ">") break;
      if (in) out.push_back(row);
    }
    return out;
  }
  Machine m;
};

TEST_F(Monitor, StartsWithBannerAndPromptOnAClearedScreen) {
  const auto rows = m.Rows();
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1], "RAM 0100h-BBFFh for programs, BDOS at 0005h. H for help.");
  EXPECT_EQ(rows[2], "Toolbar 1 or 2 or command L load a program, G 100 runs it.");
  EXPECT_EQ(rows[3], ">");
  for (size_t r = 4; r < rows.size(); ++r) EXPECT_EQ(rows[r], "") << "row " << r;
  // The machine as the monitor leaves it: RAM from 0000h, the system image at C000h, the monitor at
  // E000h, page zero pointing at the warm start and the BDOS.
  auto& c = m.C();
  EXPECT_TRUE(c.DD17EnableOut());
  EXPECT_EQ(c.IOPort(0xC1), 0x00);
  EXPECT_EQ(c.VideoRegisters().hShift, 7);
  EXPECT_FALSE(c.VideoRegisters().colorMode);
  EXPECT_EQ(m.Peek(0x0000), 0xC3);
  EXPECT_EQ(m.Peek(0x0005), 0xC3);
  EXPECT_EQ(m.Peek(0x0006) | m.Peek(0x0007) << 8, 0xBC00);
  EXPECT_TRUE(c.Pit().Started(0));
  EXPECT_TRUE(c.Pit().Started(1));
}

TEST_F(Monitor, TypedKeysEchoAndEditing) {
  m.Type("abc");
  EXPECT_EQ(m.Rows()[3], ">abc");
  for (const char* key : {"Right", "Up", "Escape", "Tab"}) {  // not taken by the line editor
    m.C().PutKey(key);
    m.Run(30'000);
  }
  EXPECT_EQ(m.Rows()[3], ">abc");
  m.Type("\x08\x08Z");  // two backspaces erase
  EXPECT_EQ(m.Rows()[3], ">aZ");
  m.Type("\x03");  // Ctrl+C clears the line
  EXPECT_EQ(m.Rows()[3], ">");
  // Cyrillic (KOI-8 codes) and punctuation echo too.
  m.Type("\xE0\xE2!");
  EXPECT_EQ(m.Rows()[3], ">\xE0\xE2!");
  // ё and Ё (A3h, B3h) have glyphs of their own.
  m.Type("\xA3\xB3");
  EXPECT_EQ(m.Rows()[3], ">\xE0\xE2!\xA3\xB3");
  m.Type("\x08\x08");
  EXPECT_EQ(m.Rows()[3], ">\xE0\xE2!");
  // A key that comes while a timer request is pending: the first read of port 80h acknowledges the
  // timer only, and the key is taken by the next poll.
  m.C().Pic().SetIRQ(4);
  m.Type("7");
  EXPECT_EQ(m.Rows()[3], ">\xE0\xE2!7");
}

TEST_F(Monitor, CursorBlinksWhileWaiting) {
  // The cell after the prompt alternates between blank and inverted on the timer requests.
  bool sawOn = false, sawOff = false;
  for (int i = 0; i < 40 && !(sawOn && sawOff); ++i) {
    m.Run(kSecond / 20);
    const uint64_t cell = m.Cell(3, 1);
    ASSERT_TRUE(cell == Machine::kInverted || cell == 0) << std::hex << cell;
    (cell == Machine::kInverted ? sawOn : sawOff) = true;
  }
  EXPECT_TRUE(sawOn);
  EXPECT_TRUE(sawOff);
}

TEST_F(Monitor, HelpListsEveryCommand) {
  const auto reply = Reply("h");
  ASSERT_EQ(reply.size(), 10u) << m.Screen();
  std::string first;
  for (const auto& row : reply) first += row[0];
  EXPECT_EQ(first, "DMFGLBRCXH");
}

TEST_F(Monitor, DumpShowsBytesAndCharacters) {
  m.Poke(0x0100, {'H', 'i', 0x00, 0xFF, 0x41, 0x7E, 0x20, 0x0A, 0x12});
  EXPECT_EQ(Reply("D 100 9"), (std::vector<std::string>{"0100: 48 69 00 FF 41 7E 20 0A  Hi..A~ .", "0108: 12  ."}));
  // Without a length: 80h bytes, 16 lines.
  EXPECT_EQ(Reply("d 200").size(), 16u);
  // The dump stops at FFFFh rather than wrapping.
  EXPECT_EQ(Reply("D FFFC 10").size(), 1u);
}

TEST_F(Monitor, ModifyAndFillChangeMemory) {
  m.Type("M 300\r");
  m.Type("12\r");
  m.Type("\r");   // keeps 0301h
  m.Type("-\r");  // back to 0301h
  m.Type("34\r");
  m.Type(".\r");
  ASSERT_TRUE(m.RunUntilPrompt());
  EXPECT_EQ(m.Peek(0x300), 0x12);
  EXPECT_EQ(m.Peek(0x301), 0x34);

  m.Command("F 1000 200 5A");
  EXPECT_EQ(m.Peek(0x0FFF), 0x3F);
  EXPECT_EQ(m.Peek(0x1000), 0x5A);
  EXPECT_EQ(m.Peek(0x11FF), 0x5A);
  EXPECT_EQ(m.Peek(0x1200), 0x3F);
}

TEST_F(Monitor, ErrorsAreReportedAndChangeNothing) {
  struct Case {
    const char* line;
    const char* reply;
  };
  const Case cases[] = {
      {"Z", "?Unknown command Z; type H for help"},
      {"X 1", "?Usage: X"},
      {"D", "?Usage: D addr [len]"},
      {"D 1 2 3 4", "?Too many arguments"},
      {"D 12345", "?Bad number (1 to 4 hex digits expected)"},
      {"D 1G", "?Bad number (1 to 4 hex digits expected)"},
      {"M", "?Usage: M addr"},
      {"F 100 10", "?Usage: F addr len byte"},
      {"F 100 10 123", "?The fill value must be one byte"},
      {"F BB00 101 0", "?Only 0000h-BBFFh can be filled (work area and ROM above)"},
      {"F FFFF 2 0", "?Only 0000h-BBFFh can be filled (work area and ROM above)"},
      {"G", "?Usage: G addr"},
      {"R 1", "?Usage: R"},
  };
  for (const auto& c : cases) {
    const auto reply = Reply(c.line);
    ASSERT_EQ(reply.size(), 1u) << c.line << "\n" << m.Screen();
    EXPECT_EQ(reply[0], c.reply) << c.line;
  }
  EXPECT_EQ(m.Peek(0xBC00), 0xC3);  // the refused fill left the work area alone
}

TEST_F(Monitor, RegistersAtEntry) {
  const auto reply = Reply("R");
  ASSERT_GE(reply.size(), 2u) << m.Screen();
  EXPECT_EQ(reply[0], "Entered from CP/M:");
  EXPECT_NE(reply[1].find("PC=0000"), std::string::npos) << reply[1];
  // A program that stops with RST 38h shows where.
  m.Poke(0x0100, {0x01, 0x34, 0x12, 0xFF});  // LD BC,1234h; RST 38h
  m.Command("G 100");
  EXPECT_TRUE(m.RunUntilScreenHas("Break at 0103"));
  EXPECT_NE(m.Screen().find("BC=1234"), std::string::npos) << m.Screen();
  EXPECT_EQ(Reply("R")[0], "Entered by RST 38h:");
}

TEST_F(Monitor, ScrollsWithTheScrollRegister) {
  for (int i = 0; i < 4; ++i) m.Command("H");  // 4 x 12 rows: more than a screen
  EXPECT_NE(m.C().VideoRegisters().vShift, 0);
  const auto rows = m.Rows();
  EXPECT_EQ(rows[31], ">");
  EXPECT_EQ(rows[30].substr(0, 1), "H");
  EXPECT_EQ(rows[21].substr(0, 1), "D");
}

TEST_F(Monitor, GoRunsAProgramThatReturns) {
  // LD A,5Ah; LD (0200h),A; RET
  m.Poke(0x0100, {0x3E, 0x5A, 0x32, 0x00, 0x02, 0xC9});
  m.Command("G 100");
  EXPECT_EQ(m.Peek(0x0200), 0x5A);
  // as under CP/M: an empty command tail and a blank file name
  EXPECT_EQ(m.Peek(0x0080), 0);
  EXPECT_EQ(m.Peek(0x005C), 0);
  EXPECT_EQ(m.Peek(0x005D), ' ');
  EXPECT_EQ(m.Peek(0x0067), ' ');
  EXPECT_EQ(m.Peek(0x0068), 0);
  EXPECT_EQ(Reply("R")[0], "Entered by a warm start:");
}

TEST_F(Monitor, ProcessorResetComesBackToThePrompt) {
  // A program stuck in a loop; the reset keeps the memory map, so 0000h leads to the warm start.
  m.Poke(0x0100, {0x18, 0xFE});  // JR $
  m.Type("G 100\r");
  m.Run(kSecond / 10);
  ASSERT_FALSE(m.AtPrompt());
  m.C().Reset();
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(Reply("R")[0], "Entered by a warm start:");
  EXPECT_EQ(m.Rows()[0], kBanner);  // the screen was kept

  // A reset while the cursor is shown takes it off the screen (no stale block left behind).
  const auto rows = m.Rows();
  const int row = static_cast<int>(std::find(rows.rbegin(), rows.rend(), ">").base() - rows.begin()) - 1;
  ASSERT_TRUE(m.RunUntil([&] { return m.Cell(row, 1) == Machine::kInverted; }, kSecond));
  m.C().Reset();
  ASSERT_TRUE(m.RunUntil([&] { return m.Rows()[row + 1] == ">"; }, kSecond)) << m.Screen();
  EXPECT_EQ(m.Cell(row, 1), 0u);
}

TEST_F(Monitor, ResetWhileTheScreenIsMappedComesBackToThePrompt) {
  // A program printing stars for ever; reset at a moment when the console has the text screen
  // mapped (block 3 at C000h, and the ROMs not), and in the colour demonstration while it draws into
  // block 7 (mapped at 4000h, and the programs' memory not).
  m.Poke(0x0100, {0x1E, '*', 0x0E, 0x02, 0xCD, 0x05, 0x00, 0x18, 0xF7});  // LD E,'*'; LD C,2; CALL 5; JR
  m.Type("G 100\r");
  ASSERT_TRUE(m.RunUntil([&] { return m.C().IOPort(0xC1) == 0x10; }, kSecond, 1));
  m.C().Reset();
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(m.C().IOPort(0xC1), 0x00);

  m.Type("C\r");
  ASSERT_TRUE(m.RunUntil([&] { return m.C().IOPort(0xC1) == 0x03; }, kSecond, 1));
  m.Run(10'000);  // into the drawing loop
  m.C().Reset();
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(m.C().IOPort(0xC1), 0x00);
  EXPECT_FALSE(m.C().VideoRegisters().colorMode);
}

TEST_F(Monitor, ColourDemonstrationShowsBlock7AndKeepsTheText) {
  m.Type("C\r");
  ASSERT_TRUE(m.RunUntil([&] { return m.C().VideoRegisters().colorMode; }));
  EXPECT_EQ(m.C().IOPort(0xE1) & 0x80, 0x80);  // block 7 is shown; the text is in block 3
  // every colour number appears in the bars
  const auto& block7 = m.C().Mem().Block(7).memory;
  bool seen[4] = {};
  for (int c = 0; c < 32; ++c)
    for (int line = 0; line < 256; line += 32) {
      const int n = (block7[c * 512 + line] & 1) | (block7[c * 512 + 256 + line] & 1) << 1;
      seen[n] = true;
    }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
  // the palettes change over time; a key ends the demonstration
  const uint8_t first = m.C().IOPort(0xE1);
  ASSERT_TRUE(m.RunUntil([&] { return m.C().IOPort(0xE1) != first; }, 3 * kSecond));
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilPrompt());
  EXPECT_FALSE(m.C().VideoRegisters().colorMode);
  EXPECT_EQ(m.Rows()[0], kBanner);
}

}  // namespace
}  // namespace e2e
