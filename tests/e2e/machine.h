#pragma once
// The real computer with our own ROMs, stepped in the test: about three timer clocks per five T-states,
// as the pacing loop gives them. The screen (80 x 32 cells of 6 x 8 pixels) is read back through the
// frame renderer and matched against the font glyphs that the monitor image carries: the glyph of code X
// at offset 1800h + 8X.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/video.h"
#include "support/tempDir.h"

namespace e2e {

inline constexpr const char* kMonitorPath = TARVEL_BINARY_DIR "/run/rom/MON_v5.bin";
inline constexpr const char* kSystemPath = TARVEL_BINARY_DIR "/run/rom/CPM_v5.bin";
inline constexpr size_t kFontOffset = 0x1800;
inline constexpr int kCols = 80;
inline constexpr int kRows = 32;
inline constexpr uint64_t kSecond = 2'500'000;     // T-states of one emulated second
inline constexpr uint64_t kFrame = kSecond / 100;  // how often the screen is read while waiting

using testsupport::ReadFile;

class Machine {
 public:
  // The serial interface logs every byte at level D: the tests keep the log quiet.
  explicit Machine(config::TarvelConfig conf = {}) {
    logger::SetSink([](std::string_view) {});
    conf.MonitorFile = kMonitorPath;
    conf.CPMFile = kSystemPath;
    machine = std::make_unique<machine::Machine>(
        ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value()), debugger,
        machine::DriveFiles{conf.FDC.FloppyB, conf.FDC.FloppyC});
    computer = &machine->UnlockedComputer();
    LoadFont();
  }

  ~Machine() { logger::SetSink(nullptr); }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The tests are the only thread: they use the computer without the lock.
  ruzoz240::ComputerType& C() { return *computer; }
  // The drives' files and the snapshots go through the machine, as the product's do.
  machine::Machine& M() { return *machine; }

  // Runs for about `tstates` T-states.
  void Run(uint64_t tstates) {
    const uint64_t end = t + tstates;
    while (t < end) Step();
  }

  // Runs until pred() holds (checked every `every` T-states) or `limit` T-states pass; gives pred().
  bool RunUntil(const std::function<bool()>& pred, uint64_t limit = 20 * kSecond, uint64_t every = 1000) {
    const uint64_t end = t + limit;
    while (t < end) {
      if (pred()) return true;
      const uint64_t slice = t + every;
      while (t < slice) Step();
    }
    return pred();
  }

  bool RunUntilScreenHas(std::string_view text, uint64_t limit = 20 * kSecond) {
    return RunUntil([&] { return Screen().find(text) != std::string::npos; }, limit, kFrame);
  }

  // The last row that is not blank.
  std::string LastRow() {
    const auto rows = Rows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      if (!it->empty()) return *it;
    }
    return {};
  }

  // The monitor is at its prompt, waiting for a key, when the last non-blank row is ">".
  bool AtPrompt() { return LastRow() == ">"; }
  bool RunUntilPrompt(uint64_t limit = 20 * kSecond) {
    return RunUntil([&] { return AtPrompt(); }, limit, kFrame);
  }

  // The CCP waits for a command when the last non-blank row is a drive's prompt, "A>" to "P>".
  bool AtCcpPrompt() {
    const auto row = LastRow();
    return row.size() == 2 && row[0] >= 'A' && row[0] <= 'P' && row[1] == '>';
  }
  bool RunUntilCcpPrompt(uint64_t limit = 20 * kSecond) {
    return RunUntil([&] { return AtCcpPrompt(); }, limit, kFrame);
  }

  // A prompt that was not on the screen yet: after a warm boot or a reset from the prompt.
  bool RunUntilNewCcpPrompt(uint64_t limit = 20 * kSecond) {
    const std::string before = Screen();
    return RunUntil([&] { return AtCcpPrompt() && Screen() != before; }, limit, kFrame);
  }

  // Types a command line at the CP/M prompt and waits for the prompt to come back.
  void CcpCommand(std::string_view line, uint64_t limit = 20 * kSecond) {
    Type(line);
    Type("\r");
    ASSERT_TRUE(RunUntilCcpPrompt(limit)) << "no prompt after " << line << "\n" << Screen();
  }

  // Power-on ends at the CP/M prompt; its MON command shows the monitor as power-on used to.
  void EnterMonitor() {
    ASSERT_TRUE(RunUntilCcpPrompt()) << Screen();
    Type("MON\r");
    ASSERT_TRUE(RunUntilPrompt()) << Screen();
  }

  // Types each character and lets the machine take it before the next.
  void Type(std::string_view text) {
    for (char ch : text) {
      computer->PutRune(static_cast<unsigned char>(ch));
      Run(30'000);
    }
  }

  // Types a command line and waits for the prompt to come back.
  void Command(std::string_view line, uint64_t limit = 20 * kSecond) {
    Type(line);
    Type("\r");
    ASSERT_TRUE(RunUntilPrompt(limit)) << "no prompt after " << line << "\n" << Screen();
  }

  // The 32 text rows as shown, trailing blanks removed. A cell matching no glyph reads '~'; an
  // inverted cell (the cursor, reverse video) reads as its glyph.
  std::vector<std::string> Rows() {
    ruzoz240::Frame frame;
    ruzoz240::CaptureFrame(*computer, frame);
    raster.resize(512 * 512);
    ruzoz240::RenderFrame(frame, raster.data());
    background = ruzoz240::BgColorPalette[frame.bgColor & 7];
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      for (int c = 0; c < kCols; ++c) row += CellChar(r, c);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

  // The cell's eight pixel rows as the screen shows them (from the last Rows()), bit 0 the leftmost.
  uint64_t ShownCell(int r, int c) const {
    uint64_t cell = 0;
    for (int i = 0; i < 8; ++i) {
      uint8_t bits = 0;
      for (int b = 0; b < 6; ++b) {
        // machine pixel (x, y) is raster pixel (x, 2y) in monochrome
        if (raster[(2 * (8 * r + i)) * 512 + 6 * c + b] != background) bits |= 1 << b;
      }
      cell |= uint64_t{bits} << (8 * i);
    }
    return cell;
  }

  // Whether the pixels right of the 80 columns (480..511) are all dark (from the last Rows()).
  bool MarginDark() const {
    for (int y = 0; y < 256; ++y)
      for (int x = 480; x < 512; ++x)
        if (raster[(2 * y) * 512 + x] != background) return false;
    return true;
  }

  // The cell's eight pixel rows read from the displayed video block, as the console wrote them.
  uint64_t Cell(int r, int c) const {
    const auto& v = computer->VideoBlock().memory;
    const uint8_t top = static_cast<uint8_t>(computer->VideoRegisters().vShift + 8 * r);
    uint64_t cell = 0;
    for (int i = 0; i < 8; ++i) {
      const uint8_t line = static_cast<uint8_t>(top + i);
      const int x = 6 * c;
      const unsigned pair = v[(x / 8) * 256 + line] | (x / 8 + 1 < 64 ? v[(x / 8 + 1) * 256 + line] << 8 : 0);
      cell |= uint64_t{(pair >> (x % 8)) & 0x3Fu} << (8 * i);
    }
    return cell;
  }
  static constexpr uint64_t kInverted = 0x3F3F3F3F3F3F3F3Full;

  // The glyph of a code as a cell of Cell().
  uint64_t Glyph(uint8_t code) const {
    uint64_t cell = 0;
    for (int i = 0; i < 8; ++i) cell |= uint64_t{font[8 * code + i]} << (8 * i);
    return cell;
  }

  std::string Screen() {
    std::string text;
    for (const auto& row : Rows()) text += row + "\n";
    return text;
  }

  // Memory as the processor sees it, as a toolbar load or a debugger does.
  uint8_t Peek(uint16_t address) { return computer->MemRead(address); }
  void Poke(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) computer->MemWrite(address++, b);
  }

  const std::vector<uint8_t>& Font() const { return font; }

 private:
  void Step() {
    const auto r = computer->Do();
    t += r.tstates;
    timerCredit += 3 * r.tstates;
    while (timerCredit >= 5) {
      computer->TimerClk();
      timerCredit -= 5;
    }
  }

  // The character a shown cell reads as (from the last Rows()).
  char CellChar(int r, int c) const {
    const uint64_t cell = ShownCell(r, c);
    auto it = glyphs.find(cell);
    if (it == glyphs.end()) it = glyphs.find(cell ^ kInverted);
    return it == glyphs.end() ? '~' : it->second;
  }

  void LoadFont() {
    const auto image = ReadFile(kMonitorPath);
    ASSERT_EQ(image.size(), 8192u) << kMonitorPath;
    font.assign(image.begin() + kFontOffset, image.end());
    // Cyrillic letters that look like Latin ones read as the Latin letter (inserted first).
    std::vector<int> codes;
    for (int code = 0x20; code < 0x80; ++code) codes.push_back(code);
    for (int code : {0xA3, 0xB3}) codes.push_back(code);
    for (int code = 0xC0; code < 0x100; ++code) codes.push_back(code);
    for (int code : codes) glyphs.emplace(Glyph(static_cast<uint8_t>(code)), static_cast<char>(code));
  }

  debug::Debugger debugger;
  std::unique_ptr<machine::Machine> machine;
  ruzoz240::ComputerType* computer = nullptr;
  uint64_t t = 0;
  uint64_t timerCredit = 0;
  std::vector<uint8_t> font;
  std::map<uint64_t, char> glyphs;
  std::vector<uint32_t> raster;
  uint32_t background = 0;
};

}  // namespace e2e
