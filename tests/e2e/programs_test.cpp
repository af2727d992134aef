// The serial loader, the floppy boot, the BDOS and the built-in programs on the real computer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine.h"
#include "resources/resources.h"
#include "support/exerciser.h"

namespace e2e {
namespace {

class Programs : public ::testing::Test {
 protected:
  void SetUp() override { m.EnterMonitor(); }
  bool ScreenHas(std::string_view text) { return m.Screen().find(text) != std::string::npos; }
  std::vector<uint8_t> Bytes(uint16_t address, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(m.Peek(static_cast<uint16_t>(address + i)));
    return out;
  }
  void SendSerial(std::string_view text) {
    m.C().SetSerialBytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  Machine m;
};

// As at start-up: the text is queued before power-on, and neither the system's start nor the
// monitor's may lose it.
TEST(SerialLoad, LoadsTheBuiltInHexAndRunsItThroughTheBdos) {
  Machine m;
  auto ScreenHas = [&](std::string_view text) { return m.Screen().find(text) != std::string::npos; };
  auto Bytes = [&](uint16_t address, size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) out.push_back(m.Peek(static_cast<uint16_t>(address + i)));
    return out;
  };
  const auto program = ReadFile(TARVEL_BINARY_DIR "/resources/serial.bin");
  ASSERT_FALSE(program.empty());
  m.C().SetSerialBytes(resources::SerialBytes());
  m.EnterMonitor();
  m.Command("L");
  const size_t records = (program.size() + 31) / 32 + 2;
  char summary[80];
  std::snprintf(summary, sizeof summary, "%zu records read, loaded 0100h-%04zXh", records, 0x100 + program.size() - 1);
  EXPECT_TRUE(ScreenHas(summary)) << summary << "\n" << m.Screen();
  EXPECT_TRUE(ScreenHas(std::string(records - 1, '.'))) << "one mark per record\n" << m.Screen();
  EXPECT_EQ(Bytes(0x100, program.size()), program);

  // The typewriter: greets through function 9, echoes keys, Ctrl+C goes back to the monitor.
  // Typed ahead while the program clears the screen and prints its table: nothing is lost.
  m.Type("G 100\rOkean\r240");
  ASSERT_TRUE(m.RunUntilScreenHas("Okean\n240\n")) << m.Screen();
  EXPECT_TRUE(ScreenHas("Tarvel typewriter"));
  EXPECT_TRUE(ScreenHas("P Q R S T U V W X Y Z [ \\ ] ^ _"));
  EXPECT_TRUE(ScreenHas("Type away."));
  m.Type("\x03");
  ASSERT_TRUE(m.RunUntilPrompt());
  EXPECT_TRUE(ScreenHas("Bye."));

  // Power off and on: the serial line holds the text again, so L loads it a second time.
  m.C().PowerOn(resources::SerialBytes());
  m.EnterMonitor();
  EXPECT_FALSE(ScreenHas("Bye."));
  m.Command("L");
  EXPECT_TRUE(ScreenHas(summary)) << summary << "\n" << m.Screen();
}

TEST_F(Programs, HexLoaderReportsBadRecordsByNumber) {
  struct Case {
    const char* text;
    const char* message;
    uint8_t at0200;  // what 0200h holds afterwards
  };
  const Case cases[] = {
      // the second record's checksum is off by one: the first landed, the second did not
      {":0102000011EC\n:0102010022DB\n:00000001FF\n", "?Checksum error in record 2", 0x11},
      {":01020000xx00\n", "?Bad hex digit in record 1", 0x3F},
      {"garbage\n", "?Record does not start with ':' in record 1", 0x3F},
      {":01BC0000AA99\n", "?Data outside 0000h-BBFFh in record 1", 0x3F},
      {":020000040001F9\n", "?Address above 64K in record 1", 0x3F},
      {":0102000006F7\n:00000007F9\n", "?Unknown record type in record 2", 0x06},
  };
  for (const auto& c : cases) {
    m.Poke(0x0200, {0x3F});
    SendSerial(c.text);
    m.Command("L");
    EXPECT_TRUE(ScreenHas(c.message)) << c.text << "\n" << m.Screen();
    EXPECT_EQ(m.Peek(0x0200), c.at0200) << c.text;
    EXPECT_EQ(m.Peek(0xBC00), 0xC3) << "the work area was left alone";
    m.C().Usart().Reset();  // drop what the failed load left queued
    m.Command("\x0C");      // clear the screen for the next case
  }
}

TEST_F(Programs, HexLoaderWaitsForTheLineAndAKeyAborts) {
  m.Type("L\r");
  m.Run(kSecond / 2);
  EXPECT_FALSE(m.AtPrompt());
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilPrompt());
  EXPECT_TRUE(ScreenHas("?Load aborted at record 1")) << m.Screen();
}

// A CP/M console program written for the test: version, print, line input, status, direct I/O,
// input with echo, warm start.
TEST_F(Programs, BdosConsoleFunctions) {
  const std::vector<uint8_t> program = {
      0x0E, 0x0C, 0xCD, 0x05, 0x00,  // LD C,12; CALL 5
      0x22, 0x00, 0x02,              // LD (0200h),HL
      0x11, 0x40, 0x01,              // LD DE,0140h
      0x0E, 0x09, 0xCD, 0x05, 0x00,  // LD C,9; CALL 5
      0x11, 0x00, 0x03,              // LD DE,0300h (buffer: room 8)
      0x0E, 0x0A, 0xCD, 0x05, 0x00,  // LD C,10; CALL 5
      0x0E, 0x0B, 0xCD, 0x05, 0x00,  // LD C,11; CALL 5
      0x32, 0x02, 0x02,              // LD (0202h),A
      0x1E, 0x21,                    // LD E,'!'
      0x0E, 0x06, 0xCD, 0x05, 0x00,  // LD C,6; CALL 5
      0x0E, 0x01, 0xCD, 0x05, 0x00,  // LD C,1; CALL 5 (echoes)
      0x32, 0x03, 0x02,              // LD (0203h),A
      0x0E, 0x00, 0xCD, 0x05, 0x00,  // LD C,0; CALL 5 (warm start)
      0x76,                          // HALT: not reached
  };
  ASSERT_LT(program.size(), 0x40u);
  m.Poke(0x0100, program);
  m.Poke(0x0140, {'N', 'a', 'm', 'e', '?', ' ', '$'});
  m.Poke(0x0300, {8});
  m.Type("G 100\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Name?")) << m.Screen();
  m.Type("Ivanov\x08\x08xx\r");
  m.Type("q");
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(m.Peek(0x200) | m.Peek(0x201) << 8, 0x0022);
  EXPECT_EQ(Bytes(0x301, 7), (std::vector<uint8_t>{6, 'I', 'v', 'a', 'n', 'x', 'x'}));
  EXPECT_EQ(m.Peek(0x202), 0x00);  // no key waiting
  EXPECT_EQ(m.Peek(0x203), 'q');
  // Line input ends with a carriage return only (as CP/M does), so what follows overwrites the line.
  EXPECT_TRUE(ScreenHas("!qme? Ivanxx\n")) << m.Screen();
}

TEST_F(Programs, LineInputErasesBackAcrossAWrappedRow) {
  // LD DE,0300h; LD C,10; CALL 5; JP 0 with room for 100 characters
  m.Poke(0x0100, {0x11, 0x00, 0x03, 0x0E, 0x0A, 0xCD, 0x05, 0x00, 0xC3, 0x00, 0x00});
  m.Poke(0x0300, {100});
  m.Type("G 100\r");
  m.Type(std::string(86, 'x'));  // 80 on the row, 6 on the next
  m.Type(std::string(8, '\x08'));
  m.Type("\r");
  ASSERT_TRUE(m.RunUntilPrompt()) << m.Screen();
  EXPECT_EQ(m.Peek(0x301), 78);
  const auto rows = m.Rows();
  EXPECT_EQ(rows[4], std::string(78, 'x')) << m.Screen();
  EXPECT_EQ(rows[5], ">");
}

// An outside CP/M program: the instruction exerciser, when it is there, starts and prints through
// the BDOS (a full run takes billions of T-states; the core's own tests do that).
TEST_F(Programs, ExerciserStartsAndPrintsThroughTheBdos) {
  const auto image = testsupport::LoadExerciser();
  if (image.empty()) GTEST_SKIP() << "exerciser not found at " << testsupport::kExerciserPath;
  m.C().SetRamBytes(image);
  m.Type("G 100\r");
  EXPECT_TRUE(m.RunUntilScreenHas("Z80 instruction exerciser\n<adc,sbc> hl,<bc,de,hl,sp>....")) << m.Screen();
}

TEST_F(Programs, BootReportsABlankDisk) {
  m.Command("B");
  EXPECT_TRUE(ScreenHas("?The disk in drive B is blank (no boot track)")) << m.Screen();
}

TEST(Boot, LoadsTrackZeroAndRunsIt) {
  // A disk whose first sector prints through the BDOS, and whose ninth sector of track 0 carries a
  // marker that must also arrive (the whole track is read).
  const std::string image = (std::filesystem::temp_directory_path() / "tarvel-e2e-boot.img").string();
  std::vector<uint8_t> disk(737280, 0xE5);
  const std::vector<uint8_t> boot = {
      0x11, 0x0C, 0x01,              // LD DE,0010Ch
      0x0E, 0x09, 0xCD, 0x05, 0x00,  // LD C,9; CALL 5
      0xC3, 0x00, 0x00,              // JP 0
      0x00,
  };
  std::copy(boot.begin(), boot.end(), disk.begin());
  const std::string text = "Booted from drive B$";
  std::copy(text.begin(), text.end(), disk.begin() + 0x0C);
  disk[8 * 512 + 511] = 0x77;
  disk[9 * 512] = 0x88;  // track 1: not loaded
  {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(disk.data()), static_cast<std::streamsize>(disk.size()));
  }
  config::TarvelConfig conf;
  conf.FDC.FloppyB = image;
  Machine m(conf);
  ASSERT_FALSE(m.M().LoadFloppy(0));
  m.EnterMonitor();
  m.Command("B");
  std::filesystem::remove(image);
  EXPECT_NE(m.Screen().find("Booting drive B\nBooted from drive B\n>"), std::string::npos) << m.Screen();
  EXPECT_EQ(m.Peek(0x0100 + 9 * 512 - 1), 0x77);
  EXPECT_NE(m.Peek(0x0100 + 9 * 512), 0x88);
}

TEST_F(Programs, MemoryTestPasses) {
  m.C().SetRamBytes(resources::RamBytes2());
  m.Type("G 100\r");
  ASSERT_TRUE(m.RunUntilScreenHas("Pass 1 OK", 60 * kSecond)) << m.Screen();
  EXPECT_TRUE(ScreenHas("Testing ")) << m.Screen();
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilPrompt(60 * kSecond)) << m.Screen();
  EXPECT_TRUE(ScreenHas("Stopped, no errors.")) << m.Screen();
}

TEST_F(Programs, PaletteAndScrollDemoRunsAndRestoresTheConsole) {
  m.C().SetRamBytes(resources::RamBytes1());
  m.Type("G 100\r");
  // Eight rows up, the ninth line of text is at the top.
  ASSERT_TRUE(m.RunUntil([&] { return m.C().VideoRegisters().vShift == 64; })) << m.Screen();
  EXPECT_EQ(m.Rows()[0], "Line 9: the screen is 512 x 256 pixels, 80 x 32 characters");
  EXPECT_EQ(m.Rows()[23], "Line 32: the screen is 512 x 256 pixels, 80 x 32 characters") << m.Screen();
  ASSERT_TRUE(m.RunUntil([&] { return m.C().VideoRegisters().colorMode; }, 60 * kSecond));
  EXPECT_EQ(m.C().VideoRegisters().vShift, 0);  // the scrolling put it back
  // the bars were drawn into the displayed block
  const auto& block3 = m.C().Mem().Block(3).memory;
  EXPECT_EQ(block3[1 * 512], 0x00);        // column 1, plane 0: colour 0
  EXPECT_EQ(block3[2 * 512], 0xFF);        // column 2: colour 1
  EXPECT_EQ(block3[4 * 512 + 256], 0xFF);  // column 4, plane 1: colour 2
  m.Type(" ");
  ASSERT_TRUE(m.RunUntilPrompt(10 * kSecond)) << m.Screen();
  EXPECT_FALSE(m.C().VideoRegisters().colorMode);
  EXPECT_EQ(m.C().VideoRegisters().hShift, 7);
  EXPECT_TRUE(ScreenHas("Palette and scrolling demo done.")) << m.Screen();
}

}  // namespace
}  // namespace e2e
