#pragma once
// The real computer with our own ROMs, stepped in the test: about three timer clocks per five T-states,
// as the pacing loop gives them. The screen is read back through the frame renderer and matched against
// the font glyphs that the monitor image carries at offset 1C00h.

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
inline constexpr size_t kFontOffset = 0x1C00;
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
  // inverted cell (the cursor) reads as its glyph.
  std::vector<std::string> Rows() {
    ruzoz240::Frame frame;
    ruzoz240::CaptureFrame(*computer, frame);
    raster.resize(512 * 512);
    ruzoz240::RenderFrame(frame, raster.data());
    const uint32_t background = ruzoz240::BgColorPalette[frame.bgColor & 7];
    std::vector<std::string> rows;
    for (int r = 0; r < 32; ++r) {
      std::string row;
      for (int c = 0; c < 64; ++c) {
        uint64_t cell = 0;
        for (int i = 0; i < 8; ++i) {
          uint8_t bits = 0;
          for (int b = 0; b < 8; ++b) {
            // machine pixel (x, y) is raster pixel (x, 2y) in monochrome
            if (raster[(2 * (8 * r + i)) * 512 + 8 * c + b] != background) bits |= 1 << b;
          }
          cell |= uint64_t{bits} << (8 * i);
        }
        auto it = glyphs.find(cell);
        if (it == glyphs.end()) it = glyphs.find(~cell);
        row += it == glyphs.end() ? '~' : it->second;
      }
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

  std::string Screen() {
    std::string text;
    for (const auto& row : Rows()) text += row + "\n";
    return text;
  }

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

  void LoadFont() {
    const auto image = ReadFile(kMonitorPath);
    ASSERT_EQ(image.size(), 8192u) << kMonitorPath;
    font.assign(image.begin() + kFontOffset, image.end());
    // Cyrillic capitals that look like Latin ones read as the Latin letter (inserted first).
    for (int g = 0; g < 128; ++g) {
      uint64_t cell = 0;
      for (int i = 0; i < 8; ++i) cell |= uint64_t{font[8 * g + i]} << (8 * i);
      const char ch = g < 96 ? static_cast<char>(0x20 + g) : static_cast<char>(0xE0 + (g - 96));
      glyphs.emplace(cell, ch);
    }
  }

  debug::Debugger debugger;
  std::unique_ptr<machine::Machine> machine;
  ruzoz240::ComputerType* computer = nullptr;
  uint64_t t = 0;
  uint64_t timerCredit = 0;
  std::vector<uint8_t> font;
  std::map<uint64_t, char> glyphs;
  std::vector<uint32_t> raster;
};

}  // namespace e2e
