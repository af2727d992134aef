/*
 * Drives a whole computer through its port, memory, key and clock calls and checks what reaches
 * the chips behind them. IOWrite keeps the byte in the port's latch, which IOPort shows, and may
 * also pass it to a chip, the memory map or the video registers. IORead asks the chip where one
 * handles the port and otherwise returns the latch. Do advances the processor and its cycle
 * counts, while TimerClk and TimerClks advance the timer, which raises interrupt requests and
 * clocks the serial chip. Order matters: the memory map ignores C1h until C3h enables it, and a
 * waiting key needs the one before it read.
 */
#include "ruzoz240/computer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "testMachine.h"

namespace ruzoz240 {
namespace {

using testing::LogCapture;
using testing::MachineTest;
using testing::MonitorByte;

TEST_F(MachineTest, PowerOnState) {
  EXPECT_EQ(computer->ScreenWidth(), 512);
  EXPECT_EQ(computer->ScreenHeight(), 256);
  EXPECT_EQ(computer->CPUFrequency(), 2'500'000u);
  EXPECT_EQ(computer->Cycles(), 0u);
  EXPECT_EQ(computer->TStatesPartial(), 0u);
  EXPECT_FALSE(computer->DD17EnableOut());
  EXPECT_EQ(computer->Mem().Config(), 0x20);
  // Compared by address, so this proves that the picture comes from block 3 itself and not from a
  // block with equal contents.
  EXPECT_EQ(&computer->VideoBlock(), &computer->Mem().Block(3));
  EXPECT_EQ(computer->MemRead(0xE000), MonitorByte(0));
  EXPECT_EQ(computer->GetCPUState().PC, 0);
  // Every latch reads 0; the chips' registers read their own power-on values.
  LogCapture quiet;
  for (int port = 0; port < 256; ++port) {
    const bool chip = (port >= 0x20 && port <= 0x25) || port == 0x80 || port == 0x81 || port == 0xA0 || port == 0xA1;
    // Port 40h stays in the check although it is a handled port: with no key pressed it also reads
    // 0.
    if (!chip) {
      EXPECT_EQ(computer->IORead(static_cast<uint16_t>(port)), 0) << port;
    }
  }
  EXPECT_EQ(computer->IORead(0x80), 0);
  EXPECT_EQ(computer->IORead(0xA1), 0x01);  // transmitter ready
}

TEST_F(MachineTest, MemoryConfigurationNeedsTheOutputEnable) {
  // The latch takes the byte even while the output is disabled; only the memory map ignores it, so
  // the configuration stays 20h.
  computer->IOWrite(0xC1, 0x10);
  EXPECT_EQ(computer->Mem().Config(), 0x20);
  EXPECT_EQ(computer->IOPort(0xC1), 0x10);

  // Enabling the output is followed by a second write to C1h, the one whose effect is checked. 80h
  // in C3h enables the output and 81h disables it again.
  computer->IOWrite(0xC3, 0x80);
  computer->IOWrite(0xC1, 0x10);
  EXPECT_EQ(computer->Mem().Config(), 0x10);
  EXPECT_EQ(computer->MemRead(0xE000), 0x3F);  // all RAM

  computer->IOWrite(0xC3, 0x81);
  EXPECT_FALSE(computer->DD17EnableOut());
  // With the output off the map holds its last configuration, 10h, instead of falling back to the
  // power-on value 20h.
  computer->IOWrite(0xC1, 0x20);
  EXPECT_EQ(computer->Mem().Config(), 0x10);
}

TEST_F(MachineTest, OnlyThePortsLowByteSelectsTheDevice) {
  computer->IOWrite(0x1223, 0x05);  // data register, then Seek
  // Seek takes its target from the data register, so 23h has to be written before the command goes
  // to 20h. The high byte 12h plays no part.
  computer->IOWrite(0x1220, 0x10);
  EXPECT_EQ(computer->Fdc().Track(), 5);
  EXPECT_EQ(computer->IORead(0x7721), 5);
  // The latch still holds the command byte, apart from whatever the chip would answer to a read of
  // 20h.
  EXPECT_EQ(computer->IOPort(0x20), 0x10);
  EXPECT_EQ(computer->IOPort(0x23), 0x05);

  computer->IOWrite(0xFFC0, 0x09);
  EXPECT_EQ(computer->VideoRegisters().vShift, 9);
}

TEST_F(MachineTest, UnhandledReadsGiveTheLatchWithADebugLine) {
  struct Case {
    uint16_t port;
    uint8_t value;
    // Text expected inside the log line: the port in lower-case hex without leading zeros, so
    // 0063h appears as 63.
    const char* shown;
  };
  const Case cases[] = {
      {0x0063, 0x36, "IORead from port: 63"},  // the timer's control word, latched
      {0x0060, 0x10, "IORead from port: 60"},
      {0x12C2, 0x07, "IORead from port: 12c2"},  // the full 16-bit port is shown
      {0xABE1, 0x3F, "IORead from port: abe1"},
      {0x00FF, 0x5A, "IORead from port: ff"},
  };
  for (const auto& c : cases) {
    // Written before the capture starts, so that the single line counted below can come only from
    // the read.
    computer->IOWrite(c.port, c.value);
    LogCapture log;
    EXPECT_EQ(computer->IORead(c.port), c.value) << c.shown;
    ASSERT_EQ(log.lines.size(), 1u) << c.shown;
    EXPECT_NE(log.lines[0].find("[D]"), std::string::npos);
    EXPECT_NE(log.lines[0].find(c.shown), std::string::npos) << log.lines[0];
  }
  LogCapture log;  // handled ports log nothing
  for (uint16_t port : {0x20, 0x21, 0x22, 0x24, 0x25, 0x40, 0x41, 0x80, 0x81, 0xA1}) computer->IORead(port);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(MachineTest, HandledPortsReachTheChips) {
  computer->IOWrite(0x81, 0x5A);
  EXPECT_EQ(computer->IORead(0x81), 0x5A);
  computer->Pic().SetIRQ(4);
  computer->Pic().SetIRQ(1);
  // A read returns the pending requests and then drops the highest-numbered one: 12h is requests 4
  // and 1, the next read gives 02h, and the third finds nothing left.
  EXPECT_EQ(computer->IORead(0x80), 0x12);
  EXPECT_EQ(computer->IORead(0x80), 0x02);
  EXPECT_EQ(computer->IORead(0x80), 0x00);

  const std::vector<uint8_t> bytes = {0x41, 0x42};
  computer->SetSerialBytes(bytes);
  // Bit 0 is the transmitter, ready since power-on; bit 1 joins it because serial bytes are
  // waiting, even before the mode word is written.
  EXPECT_EQ(computer->IORead(0xA1), 0x03);
  computer->IOWrite(0xA1, 0x4E);  // mode word, then receiver and transmitter on
  computer->IOWrite(0xA1, 0x05);
  LogCapture quiet;
  EXPECT_EQ(computer->IORead(0xA0), 0x41);
  computer->IOWrite(0xA0, 0x55);
  ASSERT_EQ(computer->Usart().TxBytes().size(), 1u);
  EXPECT_EQ(computer->Usart().TxBytes()[0], 0x55);

  // Control word 36h selects channel 0 with the low byte of the count first, so 10h then 00h loads
  // 0010h, which is 16.
  computer->IOWrite(0x63, 0x36);
  computer->IOWrite(0x60, 0x10);
  computer->IOWrite(0x60, 0x00);
  EXPECT_EQ(computer->Pit().Counter(0), 16);
}

TEST_F(MachineTest, VideoControlPortDecoding) {
  struct Case {
    uint8_t value;
    size_t block;
    bool color;
    int width;
    uint8_t palette, bg;
  };
  // Bit 7 picks block 7 or 3, bit 6 picks colour at 256 pixels or monochrome at 512, bits 3-5 are
  // the background and bits 0-2 the palette. For example 5Ah is 0 1 011 010: block 3, colour,
  // background 3, palette 2.
  const Case cases[] = {
      {0xC0, 7, true, 256, 0, 0},
      {0x3F, 3, false, 512, 7, 7},
      {0x5A, 3, true, 256, 2, 3},
      {0x86, 7, false, 512, 6, 0},
  };
  for (const auto& c : cases) {
    computer->IOWrite(0xE1, c.value);
    const auto regs = computer->VideoRegisters();
    EXPECT_EQ(&computer->VideoBlock(), &computer->Mem().Block(c.block)) << int(c.value);
    EXPECT_EQ(regs.colorMode, c.color);
    EXPECT_EQ(computer->ScreenWidth(), c.width);
    EXPECT_EQ(computer->ScreenHeight(), 256);
    EXPECT_EQ(regs.palette, c.palette);
    EXPECT_EQ(regs.bgColor, c.bg);
  }
  computer->IOWrite(0xC0, 0x12);
  computer->IOWrite(0xC2, 0x34);
  EXPECT_EQ(computer->VideoRegisters().vShift, 0x12);
  EXPECT_EQ(computer->VideoRegisters().hShift, 0x34);
}

TEST_F(MachineTest, DoRunsOneInstructionAndResetKeepsTheMachine) {
  Map(0x10);                         // all RAM, filled with 3Fh
  computer->MemWrite(0x0000, 0x00);  // NOP
  computer->MemWrite(0x0001, 0x00);
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  EXPECT_EQ(computer->Do(), (DoResult{4, 0, 0}));
  EXPECT_EQ(computer->GetCPUState().PC, 2);
  EXPECT_EQ(computer->Cycles(), 8u);
  // Clears the partial count alone; the total since reset stays at 8.
  computer->ResetTStatesPartial();
  EXPECT_EQ(computer->TStatesPartial(), 0u);
  EXPECT_EQ(computer->Cycles(), 8u);
  // The program has run out, so this executes the fill byte 3Fh (CCF). The check below compares
  // two counters and so does not depend on how long it takes.
  computer->Do();
  EXPECT_EQ(computer->TStatesPartial(), computer->Cycles() - 8);

  computer->MemWrite(0x8000, 0x99);
  computer->IOWrite(0xE1, 0xC0);
  // Reset restarts the processor and the cycle counts but leaves the memory configuration, the
  // RAM, the output enable and the video mode as the program set them.
  computer->Reset();
  EXPECT_EQ(computer->Cycles(), 0u);
  EXPECT_EQ(computer->TStatesPartial(), 0u);
  EXPECT_EQ(computer->GetCPUState().PC, 0);
  EXPECT_EQ(computer->Mem().Config(), 0x10);
  EXPECT_EQ(computer->MemRead(0x8000), 0x99);
  EXPECT_EQ(computer->MemRead(0x0000), 0x00);
  EXPECT_TRUE(computer->DD17EnableOut());
  EXPECT_EQ(computer->ScreenWidth(), 256);
}

TEST_F(MachineTest, PowerOnRestartsAsAtStartUpAndKeepsTheDisks) {
  const std::vector<uint8_t> serial{':', '0', '0'};
  computer->MemWrite(0x0100, 0x55);  // into the monitor ROM's copy, which configuration 20h shows
  Map(0x10);
  computer->MemWrite(0x8000, 0x99);
  for (auto [port, value] : std::initializer_list<std::pair<uint16_t, uint8_t>>{{0xE1, 0xC5},
                                                                                {0xC0, 3},
                                                                                {0xC2, 9},
                                                                                {0x63, 0x36},
                                                                                {0x60, 2},
                                                                                {0x60, 0},
                                                                                {0xA1, 0x4E},
                                                                                {0xA1, 0x05},
                                                                                {0x81, 0x12},
                                                                                {0x25, 0x3F},
                                                                                {0x23, 5},
                                                                                {0x20, 0x10},
                                                                                {0x22, 3},
                                                                                {0x20, 0x80}}) {
    // Applied in list order, which the chips depend on: the timer's control word comes before its
    // count, the serial mode word before the command, and the track and sector values before the
    // floppy commands that use them.
    computer->IOWrite(port, value);
  }
  computer->SetSerialBytes(serial);
  {
    LogCapture quiet;
    // Takes a byte off the serial input, so that the full count after PowerOn shows the input
    // starting over.
    computer->IORead(0xA0);
  }
  computer->Pic().SetIRQ(4);
  // Sectors are edited in a separate Disk and handed back through SetSectors; the changed byte
  // marks the disk that must survive.
  fdc::Disk disk = computer->Fdc().Sectors(1);
  disk[7][0] = 0x42;
  computer->Fdc().SetSectors(1, disk);
  // The first key goes straight into the latch and the second has to wait, so PowerOn finds both
  // an unread key and a queued one.
  computer->PutRune(U'a');
  computer->PutRune(U'b');
  computer->Do();
  computer->TimerClk();
  computer->SetCPUFrequency(kFullSpeedCPUFrequency);

  computer->PowerOn(serial);

  // The reference is a newly built machine with the same ROMs and serial bytes. Without the same
  // serial input the status reads compared below could differ.
  const auto fresh = NewComputer(testing::Roms());
  fresh->SetSerialBytes(serial);
  for (size_t n = 0; n < kRamBlocks; ++n) EXPECT_EQ(computer->Mem().Block(n).memory, fresh->Mem().Block(n).memory) << n;
  // The 55h written over the monitor's copy at 0100h must be gone, so PowerOn has to restore the
  // ROM contents as well as the RAM.
  EXPECT_EQ(computer->Mem().Rom0().memory, fresh->Mem().Rom0().memory);
  EXPECT_EQ(computer->Mem().Rom1().memory, fresh->Mem().Rom1().memory);
  EXPECT_EQ(computer->Mem().Config(), 0x20);
  for (int port = 0; port < 256; ++port) EXPECT_EQ(computer->IOPort(static_cast<uint8_t>(port)), 0) << port;
  EXPECT_EQ(computer->GetCPUState(), fresh->GetCPUState());
  EXPECT_EQ(computer->Cycles(), 0u);
  EXPECT_EQ(computer->TStatesPartial(), 0u);
  EXPECT_FALSE(computer->DD17EnableOut());
  EXPECT_EQ(computer->ScreenWidth(), 512);
  EXPECT_EQ(&computer->VideoBlock(), &computer->Mem().Block(3));
  const VideoRegs regs = computer->VideoRegisters();
  EXPECT_EQ(std::tie(regs.colorMode, regs.palette, regs.bgColor, regs.vShift, regs.hShift),
            std::make_tuple(false, 0, 0, 0, 0));
  for (uint8_t ch = 0; ch < 3; ++ch) {
    const auto& a = computer->Pit().channel[ch];
    const auto& b = fresh->Pit().channel[ch];
    EXPECT_EQ(std::tie(a.rl, a.mode, a.load, a.counter, a.fb, a.started, a.fired),
              std::tie(b.rl, b.mode, b.load, b.counter, b.fb, b.started, b.fired));
  }
  EXPECT_EQ(computer->Usart().InitState(), 0);
  EXPECT_EQ(computer->Usart().RxPending(), serial.size());
  EXPECT_EQ(computer->IORead(0xA1), fresh->IORead(0xA1));
  EXPECT_EQ(computer->Pic().PeekIRR(), 0);
  EXPECT_EQ(computer->Pic().CSW(), 0);
  auto& f = computer->Fdc();
  auto& g = fresh->Fdc();
  EXPECT_EQ(std::make_tuple(f.Status(), f.Track(), f.Sector(), f.Drq(), f.GetFloppy(), f.LastCmd(), f.BufferedBytes()),
            std::make_tuple(g.Status(), g.Track(), g.Sector(), g.Drq(), g.GetFloppy(), g.LastCmd(), g.BufferedBytes()));
  // The disk contents and the chosen processor speed are what PowerOn keeps; the floppy
  // controller's registers above went back to their start values.
  EXPECT_EQ(f.Sectors(1)[7][0], 0x42);
  EXPECT_EQ(computer->CPUFrequency(), kFullSpeedCPUFrequency);
  EXPECT_EQ(computer->QueuedKeys(), 0u);
  computer->PutRune(U'c');  // the latch counts as read: in at once
  EXPECT_EQ(computer->IOPort(0x40), 'c');
}

TEST_F(MachineTest, TimerClockDrivesChannelsZeroAndOneOnly) {
  computer->IOWrite(0x63, 0x36);  // channel 0, mode 3, count 2
  computer->IOWrite(0x60, 0x02);
  computer->IOWrite(0x60, 0x00);
  computer->IOWrite(0x63, 0x76);  // channel 1, mode 3, count 3
  computer->IOWrite(0x61, 0x03);
  computer->IOWrite(0x61, 0x00);
  computer->IOWrite(0x63, 0xB6);  // channel 2, mode 3, count 5: never clocked
  computer->IOWrite(0x62, 0x05);
  computer->IOWrite(0x62, 0x00);

  computer->TimerClk();
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x00);
  computer->TimerClk();
  // Channel 0 counts 2, so the second clock raises request 4, which is bit 10h. Channel 1 counts 3
  // and first clocks the serial chip one clock later.
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x10);
  EXPECT_EQ(computer->Usart().Counter(), 0u);
  computer->TimerClk();
  EXPECT_EQ(computer->Usart().Counter(), 1u);
  // Nine more make 12 clocks, and 12 / 3 gives the serial chip 4.
  for (int i = 0; i < 9; ++i) computer->TimerClk();
  EXPECT_EQ(computer->Usart().Counter(), 4u);
  EXPECT_EQ(computer->Pit().Counter(2), 5);
  EXPECT_TRUE(computer->Pit().Started(2));

  // A run of clocks at once does what as many single clocks do.
  (void)computer->Pic().IRR();
  ASSERT_EQ(computer->Pic().PeekIRR(), 0x00);
  // This brings the total to 25 clocks: channel 1 has completed 25 / 3 = 8 periods and is one
  // clock into the next, so its counter has gone from 3 to 2.
  computer->TimerClks(13);
  EXPECT_EQ(computer->Pic().PeekIRR(), 0x10);
  EXPECT_EQ(computer->Usart().Counter(), 8u);
  EXPECT_EQ(computer->Pit().Counter(1), 2);
  EXPECT_EQ(computer->Pit().Counter(2), 5);

  // A run lets one waiting key in, as its clocks one by one would: the next waits for the program.
  computer->PutRune(U'x');
  computer->PutRune(U'y');
  computer->PutRune(U'z');
  // Reading the key frees the latch. Without this read neither of the waiting keys could enter
  // during the run.
  EXPECT_EQ(computer->IORead(0x40), 'x');
  computer->TimerClks(1000);
  EXPECT_EQ(computer->IOPort(0x40), 'y');
  EXPECT_EQ(computer->QueuedKeys(), 1u);
}

}  // namespace
}  // namespace ruzoz240

namespace ruzoz240 {
namespace {

// The core reaches the port map and memory through the computer; IN/OUT put A on the high address byte.
TEST_F(MachineTest, ProgramDrivesThePortsThroughTheBus) {
  Map(0x10);
  const std::vector<uint8_t> program = {
      0x3E, 0xC0,        // LD A,C0h
      0xD3, 0xE1,        // OUT (E1h),A   (port C0E1h)
      0xDB, 0x40,        // IN A,(40h)
      0x32, 0x00, 0x80,  // LD (8000h),A
      0xDB, 0x80,        // IN A,(80h)
      0x32, 0x01, 0x80,  // LD (8001h),A
      0x76,              // HALT
  };
  for (size_t i = 0; i < program.size(); ++i) computer->MemWrite(static_cast<uint16_t>(i), program[i]);
  // Pressed before the program runs: the key fills the latch at 40h and raises request 1, which
  // the program later reads from 80h as 02h.
  computer->PutRune(U'x');
  uint64_t t = 0;
  // Seven steps, one for each instruction including HALT.
  for (int i = 0; i < 7; ++i) t += computer->Do().tstates;
  EXPECT_EQ(computer->ScreenWidth(), 256);
  EXPECT_EQ(&computer->VideoBlock(), &computer->Mem().Block(7));
  EXPECT_EQ(computer->MemRead(0x8000), 'x');
  EXPECT_EQ(computer->MemRead(0x8001), 0x02);
  // The program's own read of 80h cleared the request; reading the key at 40h had left it pending.
  EXPECT_EQ(computer->Pic().PeekIRR(), 0);
  EXPECT_TRUE(computer->GetCPUState().Halted);
  // T-states of the seven instructions in program order, 70 in all.
  EXPECT_EQ(t, 7u + 11 + 11 + 13 + 11 + 13 + 4);
  EXPECT_EQ(computer->Cycles(), t);
}

}  // namespace
}  // namespace ruzoz240
