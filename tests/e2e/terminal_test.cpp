// The console as a terminal: our CP/M program emit.asm prints the control codes and escape sequences of
// the ADM-3A/Kaypro, VT52/H19 and ANSI terminals, and the test reads the cells back from video memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"

namespace e2e {
namespace {

using Screen = std::map<int, std::string>;  // the rows that are not blank

std::string At(int row, int col) {  // ESC Y: the cursor to a row and a column
  return std::string("\x1bY") + static_cast<char>(32 + row) + static_cast<char>(32 + col);
}
std::string Pad(int col, std::string_view text) {
  return std::string(col, ' ') + std::string(text);
}

// The bytes as a reader sees them: ESC and the other control codes by name.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch == 0x1B) {
      out += "ESC ";
    } else if (ch < 0x20 || ch >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", ch);
      out += hex;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    m.EnterMonitor();
    const auto program = ReadFile(TARVEL_E2E_PROGRAMS "/emit.com");
    ASSERT_FALSE(program.empty());
    m.C().SetRamBytes(program);
    m.Poke(0x0183, {0});
    m.Type("G 100\r");
    m.Run(100'000);
  }

  // Starts emit.asm on the bytes: flags bit 0 prints through the BDOS, bit 1 waits for a key after.
  void Start(std::string_view bytes, uint8_t flags) {
    m.Poke(0x0180, {flags, static_cast<uint8_t>(bytes.size()), static_cast<uint8_t>(bytes.size() >> 8)});
    m.Poke(0x0200, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    m.Poke(0x0183, {1});
  }
  // Prints the bytes on a fresh terminal: any sequence ended, normal video, the cursor shown, the
  // screen cleared and the cursor home.
  void Emit(std::string_view bytes, uint8_t flags = 0) {
    Start(std::string("\x18\x1b[m\x1b[?25h\x1a").append(bytes), flags);
    ASSERT_TRUE(m.RunUntil([&] { return m.Peek(0x0183) == 0; }, 10 * kSecond)) << m.Screen();
  }

  void ExpectScreen(const Screen& want, const std::string& what) {
    const auto rows = m.Rows();
    for (int r = 0; r < kRows; ++r) {
      const auto it = want.find(r);
      EXPECT_EQ(rows[r], it == want.end() ? "" : it->second) << what << ", row " << r;
    }
    EXPECT_TRUE(m.MarginDark()) << what;
  }

  Machine m;
};

TEST_F(Terminal, CursorAddressingLightsExactlyTheCellsAddressed) {
  Emit("\x1b[2J" + At(5, 10) + "#\x1b=" + static_cast<char>(32 + 7) + static_cast<char>(32 + 20) + "#\x1b[20;80H#");
  m.Rows();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const bool lit = (r == 5 && c == 10) || (r == 7 && c == 20) || (r == 19 && c == 79);
      ASSERT_EQ(m.Cell(r, c), lit ? m.Glyph('#') : 0) << "row " << r << ", column " << c;
    }
  EXPECT_TRUE(m.MarginDark());
}

TEST_F(Terminal, ControlCodesAndCursorMoves) {
  struct Case {
    const char* name;
    std::string bytes;
    Screen rows;
  };
  const Case cases[] = {
      {"BS", "AB\b\bC", {{0, "CB"}}},
      {"BS from column 0 to the end of the row above", "\r\nab\r\bZ", {{0, Pad(79, "Z")}, {1, "ab"}}},
      {"^^ home", "xyz\x1eQ", {{0, "Qyz"}}},
      {"^L right",
       "A\x0c\x0c"
       "B",
       {{0, "A  B"}}},
      {"^L at the last column: the next row", Pad(79, "x") + "\x0cy", {{0, Pad(79, "x")}, {1, "y"}}},
      {"^K up, ^J down",
       "\r\n\r\nA\x0b"
       "B\nC",
       {{1, " B"}, {2, "A C"}}},
      {"^K at the top row", "\x0b\x0bX", {{0, "X"}}},
      {"TAB", "a\tb\tc", {{0, "a       b       c"}}},
      {"TAB near the end of the row", std::string(76, 'x') + "\ty", {{0, std::string(76, 'x') + "   y"}}},
      {"^Z clears and homes", "abc\r\nd\x1aX", {{0, "X"}}},
      {"ESC = row col", "\x1b=\x22\x25X", {{2, Pad(5, "X")}}},
      {"ESC = beyond the screen", "\x1b=\x60\x7eQ", {{31, Pad(79, "Q")}}},
      {"ESC Y, ESC A B C D",
       At(5, 10) + "X\x1b"
                   "AY\x1b"
                   "B\x1b"
                   "BZ\x1b"
                   "D\x1b"
                   "D\x1b"
                   "DW\x1b"
                   "C\x1b"
                   "CV",
       {{4, Pad(11, "Y")}, {5, Pad(10, "X")}, {6, Pad(10, "W ZV")}}},
      {"ESC B and ESC C before another sequence",
       At(3, 3) + "\x1b"
                  "B\x1b"
                  "C\x1b"
                  "CX",
       {{4, Pad(5, "X")}}},
      {"ESC H", "abc\x1bHX", {{0, "Xbc"}}},
      {"ESC [ H f A B C D",
       "\x1b[10;20HA\x1b[2AB\x1b[3BC\x1b[5DD\x1b[CE\x1b[HF\x1b[;5fG",
       {{0, "F   G"}, {7, Pad(20, "B")}, {9, Pad(19, "A")}, {10, Pad(17, "D E C")}}},
      {"moves stop at the edges",
       "\x1b[99;99HX\x1b[50AY\x1b[99DZ\x1b[99BW\x1b[99CV",
       {{0, "Z" + Pad(78, "Y")}, {31, " W" + Pad(77, "V")}}},
      {"ESC 7 and ESC 8",
       "\x1b[5;5H\x1b"
       "7\x1b[10;10HA\x1b"
       "8B",
       {{4, Pad(4, "B")}, {9, Pad(9, "A")}}},
      {"ESC [ 2 J keeps the cursor", "abc\x1b[2JX", {{0, "   X"}}},
      {"a full row goes on at the next character", std::string(80, 'a') + "c", {{0, std::string(80, 'a')}, {1, "c"}}},
      {"a full row and CR LF", std::string(80, 'a') + "\r\nb", {{0, std::string(80, 'a')}, {1, "b"}}},
      {"a full row and BS", std::string(80, 'a') + "\bd", {{0, std::string(79, 'a') + "d"}}},
      {"KOI-8", "\xe0\xc2\xa3\xb3\x80\xbf!", {{0, "\xe0\xc2\xa3\xb3!"}}},
  };
  for (const auto& c : cases) {
    Emit(c.bytes);
    ExpectScreen(c.rows, c.name);
  }
  // The same codes through the BDOS.
  Emit(
      "\x1b[3;3HOK\x1b"
      "AX",
      1);
  ExpectScreen({{1, Pad(4, "X")}, {2, "  OK"}}, "through the BDOS");
}

TEST_F(Terminal, ScrollsWithTheScrollRegisterAtTheBottom) {
  std::string text;
  for (int i = 0; i <= 32; ++i) text += "L" + std::to_string(100 + i) + (i < 32 ? "\r\n" : "");
  Emit(text);
  EXPECT_EQ(m.C().VideoRegisters().vShift, 8);  // one row up, nothing moved in memory
  Screen want;
  for (int r = 0; r < kRows; ++r) want[r] = "L" + std::to_string(101 + r);
  ExpectScreen(want, "33 rows");
}

TEST_F(Terminal, ErasingLinesAndScreens) {
  const std::string full3 = "\x1b[30;1H" + std::string(240, 'z');  // rows 29-31 full
  struct Case {
    const char* name;
    std::string bytes;
    Screen rows;
  };
  std::vector<Case> cases;
  // To the end of the line from each phase of a cell (the cells share byte columns).
  const char* eol[] = {"\x18", "\x1bK", "\x1b[K", "\x1b[0K", "\x18", "\x1bK", "\x1b[K"};
  for (int col = 1; col <= 7; ++col)
    cases.push_back(
        {"to the end of the line", "abcdefgh" + At(0, col) + eol[col - 1], {{0, std::string("abcdefgh", col)}}});
  cases.push_back({"from the start of the line", "abcdefgh\x1b[1;4H\x1b[1K", {{0, "    efgh"}}});
  cases.push_back({"the line", "abcdefgh\r\nab\x1b[1;4H\x1b[2K", {{1, "ab"}}});
  cases.push_back(
      {"^X at the last column", "\x1b[32;1H" + std::string(80, 'z') + "\x1b[32;80H\x18", {{31, std::string(79, 'z')}}});
  cases.push_back({"ESC [ 1 K at the last column", "\x1b[32;1H" + std::string(80, 'z') + "\x1b[32;80H\x1b[1K", {}});
  cases.push_back({"^W", full3 + "\x1b[31;40H\x17", {{29, std::string(80, 'z')}, {30, std::string(39, 'z')}}});
  for (const char* eos : {"\x1bJ", "\x1b[J", "\x1b[0J", "\x17"})
    cases.push_back({"to the end of the screen at the last row and column",
                     full3 + "\x1b[32;80H" + eos,
                     {{29, std::string(80, 'z')}, {30, std::string(80, 'z')}, {31, std::string(79, 'z')}}});
  cases.push_back({"from the start of the screen",
                   full3 + "\x1b[31;40H\x1b[1J",
                   {{30, Pad(40, std::string(40, 'z'))}, {31, std::string(80, 'z')}}});
  for (const auto& c : cases) {
    Emit(c.bytes);
    ExpectScreen(c.rows, c.name + (": " + Shown(c.bytes.substr(c.bytes.size() - 5))));
  }
}

TEST_F(Terminal, InsertingAndDeletingRows) {
  // Every row labelled at both ends; then an insert or a delete at a row, and X printed there.
  std::string labels;
  std::vector<std::string> rows(kRows);
  for (int r = 0; r < kRows; ++r) {
    const std::string n = std::to_string(10 + r);
    labels += At(r, 0) + "R" + n + At(r, 76) + n;
    rows[r] = "R" + n + Pad(73, n);
  }
  struct Op {
    const char* bytes;
    int count;  // rows inserted (> 0) or deleted (< 0)
  };
  const Op ops[] = {{"\x1bL", 1},
                    {"\x1b"
                     "E",
                     1},
                    {"\x1b[L", 1},
                    {"\x1b[2L", 2},
                    {"\x1b[40L", 40},
                    {"\x1bM", -1},
                    {"\x1bR", -1},
                    {"\x1b[3M", -3},
                    {"\x1b[40M", -40}};
  for (const auto& op : ops)
    for (int at : {0, 10, 20, 31}) {
      std::vector<std::string> want = rows;
      const int n = std::min(std::abs(op.count), kRows - at);
      if (op.count > 0) {
        want.insert(want.begin() + at, n, "");
        want.resize(kRows);
      } else {
        want.erase(want.begin() + at, want.begin() + at + n);
        want.resize(kRows, "");
      }
      want[at] = want[at].empty() ? "X" : "X" + want[at].substr(1);
      Emit(labels + At(at, 40) + op.bytes + "X");
      Screen screen;
      for (int r = 0; r < kRows; ++r)
        if (!want[r].empty()) screen[r] = want[r];
      ExpectScreen(screen, Shown(op.bytes) + " at row " + std::to_string(at));
    }
}

TEST_F(Terminal, ReverseVideoInvertsTheCells) {
  const char* const onOff[][2] = {
      {"\x1b"
       "B0",
       "\x1b"
       "C0"},
      {"\x1bp", "\x1bq"},
      {"\x1b[7m", "\x1b[m"},
      {"\x1b[1m", "\x1b[0m"},
      {"\x1b[4m", "\x1b[22;0m"},
      {"\x1b[5m", "\x1b[m"},
      {"\x1b[0;7m", "\x1b[7;0m"},
  };
  for (const auto& s : onOff) {
    Emit(std::string("a") + s[0] + "bcde" + s[1] + "f");
    m.Rows();
    EXPECT_EQ(m.Cell(0, 0), m.Glyph('a')) << Shown(s[0]);
    for (int c = 1; c <= 4; ++c)  // every phase of a cell
      EXPECT_EQ(m.Cell(0, c), m.Glyph(static_cast<uint8_t>('a' + c)) ^ Machine::kInverted)
          << Shown(s[0]) << " column " << c;
    EXPECT_EQ(m.Cell(0, 5), m.Glyph('f')) << Shown(s[1]);
  }
  // Parameters that are not reverse video change nothing; reverse video goes on across a full row.
  Emit("\x1b[22ma\x1b[7m\x1b[32mb\x1b[1;80Hcd");
  EXPECT_EQ(m.Cell(0, 0), m.Glyph('a'));
  EXPECT_EQ(m.Cell(0, 1), m.Glyph('b') ^ Machine::kInverted);
  EXPECT_EQ(m.Cell(0, 79), m.Glyph('c') ^ Machine::kInverted);
  EXPECT_EQ(m.Cell(1, 0), m.Glyph('d') ^ Machine::kInverted);
}

TEST_F(Terminal, UnknownSequencesPrintNothing) {
  const char* const sequences[] = {
      "\x1b[5;3z",
      "\x1b(B",
      "\x1b#8",
      "\x1b[?1h",
      "\x1b[4h",
      "\x1b[>c",
      "\x1b[1 q",
      "\x1bx1",
      "\x1by2",
      "\x1b"
      "B9",
      "\x1bZ",
      "\x1b\\",
      "\x1b[99999999m",
      "\x1b[\xe0",
      "\x1b[12\x18",
      "\x1bY\x1a",
      "\x1b(\x1b[m",
      "\x1b\x7f"
      "Z",
  };
  for (const char* s : sequences) {
    Emit(std::string(s) + "ok");
    ExpectScreen({{0, "ok"}}, Shown(s));
  }
}

TEST_F(Terminal, TheCursorBlinksWhileWaitingUnlessHidden) {
  struct Case {
    const char* bytes;
    bool shown;
  };
  const Case cases[] = {{"", true},
                        {"\x1bx5", false},
                        {"\x1bx5\x1by5", true},
                        {"\x1b"
                         "C4",
                         false},
                        {"\x1b"
                         "C4\x1b"
                         "B4",
                         true},
                        {"\x1b[?25l", false},
                        {"\x1b[?25l\x1b[?25h", true}};
  for (const auto& c : cases) {
    Start(std::string("\x18\x1b[m\x1b[?25h\x1a") + c.bytes + "ab", 2);
    bool on = false;
    for (int i = 0; i < 20 && !on; ++i) {
      m.Run(kSecond / 20);
      on = m.Cell(0, 2) == Machine::kInverted;
      ASSERT_TRUE(on || m.Cell(0, 2) == 0) << Shown(c.bytes);
    }
    EXPECT_EQ(on, c.shown) << Shown(c.bytes);
    m.C().PutRune(U'k');
    ASSERT_TRUE(m.RunUntil([&] { return m.Peek(0x0183) == 0; }, kSecond));
    EXPECT_EQ(m.Peek(0x0184), 'k');
    EXPECT_EQ(m.Cell(0, 2), 0u) << "the cursor is taken off when the key comes";
  }
}

// While a program prints (every kind of output the console has, through the BIOS, then through the
// BDOS and waiting for a key with the cursor blinking), the processor sees the program's memory at
// 0000h-BFFFh at every instruction boundary, so what a debugger reads there or a toolbar load writes
// is the program's: each load of the program's own bytes and a marker after them lands in block 0.
TEST_F(Terminal, TheProgramsMemoryStaysMappedWhileItPrints) {
  std::string bytes = "\x1a";
  for (int i = 0; i < 170; ++i) bytes += static_cast<char>(' ' + 1 + i % 94);
  bytes += "\x1bpreverse\x1bq\x1b[2;1H\x1b[2L\x1b[3M\x1b[1;40H\x18\x1b[J\x1b[3;5H\x1b[1K\x1b[32;1H";
  for (int i = 0; i < 3; ++i) bytes += "\r\nscrolled";
  // The marker goes just above emit.asm's stack, the last of its bytes.
  const auto markerAt = static_cast<uint16_t>(0x0100 + ReadFile(TARVEL_E2E_PROGRAMS "/emit.com").size());
  const auto& block0 = m.C().Mem().Block(0).memory;
  uint64_t steps = 0;
  uint8_t marker = 0;
  for (const uint8_t flags : {0, 3}) {
    Start(bytes, flags);
    const uint64_t keyAt = m.C().Cycles() + 2 * kSecond;
    bool keyGiven = (flags & 2) == 0;
    while (block0[0x0183] != 0) {
      for (uint8_t k = 0; k < 3; ++k) {
        ASSERT_EQ(m.C().Mem().Window(k).id, k) << "step " << steps << ", PC " << std::hex << m.C().GetCPUState().PC;
      }
      if (++steps % 97 == 0) {
        std::vector<uint8_t> load(block0.begin() + 0x0100, block0.begin() + markerAt);
        load.push_back(++marker);
        m.C().SetRamBytes(load);
        ASSERT_EQ(block0[markerAt], marker) << "step " << steps;
        for (uint16_t a = 0x0100; a <= markerAt; ++a) ASSERT_EQ(m.Peek(a), block0[a]) << std::hex << a;
      }
      if (!keyGiven && m.C().Cycles() > keyAt) {
        m.C().PutRune(U'k');
        keyGiven = true;
      }
      m.Run(1);
    }
  }
  EXPECT_EQ(m.Rows()[31], "scrolled") << m.Screen();
  EXPECT_EQ(m.Peek(0x0184), 'k');
}

// A program that shows another block, scrolls and turns reverse video on, then ends: the CP/M prompt
// comes back on the text screen in normal video.
TEST(TerminalWarmStart, ShowsTheTextScreenAgain) {
  Machine m;
  ASSERT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
  // LD A,0C0h; OUT (0E1h),A; OUT (0C0h),A; LD E,ESC; LD C,2; CALL 5; LD E,'p'; LD C,2; CALL 5; JP 0
  const std::vector<uint8_t> program = {0x3E, 0xC0, 0xD3, 0xE1, 0xD3, 0xC0, 0x1E, 0x1B, 0x0E, 0x02, 0xCD, 0x05,
                                        0x00, 0x1E, 'p',  0x0E, 0x02, 0xCD, 0x05, 0x00, 0xC3, 0x00, 0x00};
  m.C().SetRamBytes(program);
  m.CcpCommand("SAVE 1 SHOW.COM");
  const uint8_t vShift = m.C().VideoRegisters().vShift;
  m.CcpCommand("SHOW");
  EXPECT_EQ(m.C().IOPort(0xE1), 0x00);
  EXPECT_EQ(m.C().VideoRegisters().vShift, vShift);
  const auto rows = m.Rows();
  const int last = static_cast<int>(std::find(rows.rbegin(), rows.rend(), "A>").base() - rows.begin()) - 1;
  ASSERT_GE(last, 0) << m.Screen();
  EXPECT_EQ(m.Cell(last, 0), m.Glyph('A')) << "not in reverse video";
}

}  // namespace
}  // namespace e2e
