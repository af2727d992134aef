/*
 * Pins down a counter chip with three channels, driven by control words, count bytes and clock
 * ticks. Configure picks a channel and its mode, Load feeds it count bytes until it starts, Tick
 * takes the counter down, and Fired reports a terminal count and clears the flag in the same call.
 * The order matters, because a channel that has not been started ignores its ticks. Tables cover
 * the eight counting modes and the four ways of loading a count, and a randomised comparison ties
 * the bulk Ticks call to repeated single ticks.
 */
#include "ruzoz240/pit/pit.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ruzoz240::pit {
namespace {

// Clocks one Tick at a time, so the tests using it do not depend on the bulk I8253::Ticks. The
// fired state is a single flag, so several terminal counts within one run would be seen as one.
void Ticks(I8253& pit, uint8_t ch, int n) {
  for (int i = 0; i < n; ++i) pit.Tick(ch);
}

// Reads the fired member directly, since asking through Fired() would clear it and change the
// channel under comparison.
bool SameChannel(const Timer8253Ch& a, const Timer8253Ch& b) {
  return a.rl == b.rl && a.mode == b.mode && a.bcd == b.bcd && a.load == b.load && a.counter == b.counter &&
         a.fb == b.fb && a.started == b.started && a.fired == b.fired;
}

TEST(I8253, PowerOnState) {
  I8253 pit;
  for (const Timer8253Ch& c : pit.channel) {
    // Members left out of the initialiser take their defaults, so fb is the only value spelled out
    // for a new chip.
    EXPECT_TRUE(SameChannel(c, Timer8253Ch{.fb = true}));
  }
}

// Terminal count with a count of 3 (low byte, then high byte) on channel 0, by mode.
struct ModeCase {
  // Bits 7-6 select the channel, bits 5-4 the read/load mode and bits 3-1 the counting mode. 0x36
  // is 00 11 011 0: channel 0, low byte then high byte, mode 3.
  uint8_t control;
  bool firesAtTc;
  bool runsAfterTc;
  uint16_t counterAfterTc;
  uint16_t counterAfterOneMore;
};

class TerminalCount : public ::testing::TestWithParam<ModeCase> {};

TEST_P(TerminalCount, ActsByMode) {
  const ModeCase& m = GetParam();
  I8253 pit;
  pit.Configure(m.control);
  pit.Load(0, 3);
  pit.Load(0, 0);
  ASSERT_TRUE(pit.Started(0));
  // Two ticks take the counter from 3 to 1, one short of the terminal count, so nothing may have
  // fired or stopped yet.
  Ticks(pit, 0, 2);
  EXPECT_FALSE(pit.Fired(0));
  EXPECT_TRUE(pit.Started(0));
  EXPECT_EQ(pit.Counter(0), 1);
  pit.Tick(0);
  EXPECT_EQ(pit.Fired(0), m.firesAtTc);
  EXPECT_FALSE(pit.Fired(0)) << "reading the flag clears it";
  EXPECT_EQ(pit.Started(0), m.runsAfterTc);
  // Mode 3 reloads within the terminal tick itself, so the counter reads 3 here instead of 0, then
  // 2 after one more tick. Modes 0 to 2 have stopped and stay at 0, while modes 4 to 7 carry on
  // from 0 to 0xFFFF.
  EXPECT_EQ(pit.Counter(0), m.counterAfterTc);
  pit.Tick(0);
  EXPECT_EQ(pit.Counter(0), m.counterAfterOneMore);
  EXPECT_FALSE(pit.Fired(0));
}

INSTANTIATE_TEST_SUITE_P(Modes, TerminalCount,
                         ::testing::Values(ModeCase{0x30, true, false, 0, 0},         // 0: fires, stops
                                           ModeCase{0x32, false, false, 0, 0},        // 1: stops
                                           ModeCase{0x34, false, false, 0, 0},        // 2: stops
                                           ModeCase{0x36, true, true, 3, 2},          // 3: reloads
                                           ModeCase{0x38, false, true, 0, 0xFFFF},    // 4: wraps
                                           ModeCase{0x3A, false, true, 0, 0xFFFF},    // 5
                                           ModeCase{0x3C, false, true, 0, 0xFFFF},    // 6
                                           ModeCase{0x3E, false, true, 0, 0xFFFF}));  // 7

TEST(I8253, SquareWaveFiresEveryLoadTicks) {
  I8253 pit;
  pit.Configure(0x36);
  pit.Load(0, 0x10);
  pit.Load(0, 0x00);
  EXPECT_EQ(pit.channel[0].load, 16);
  EXPECT_EQ(pit.Counter(0), 16);
  for (int period = 0; period < 3; ++period) {
    // Fifteen ticks take 16 down to 1, and the sixteenth fires and reloads. The period is
    // therefore exactly the load value, with no extra tick for the reload.
    Ticks(pit, 0, 15);
    EXPECT_FALSE(pit.Fired(0));
    pit.Tick(0);
    EXPECT_TRUE(pit.Fired(0));
    EXPECT_FALSE(pit.Fired(0));
    EXPECT_EQ(pit.Counter(0), 16);
    EXPECT_TRUE(pit.Started(0));
  }
}

TEST(I8253, CountOfZeroMeans65536Ticks) {
  I8253 pit;
  pit.Configure(0x36);
  pit.Load(0, 0);
  pit.Load(0, 0);
  // The first tick wraps 0 to 0xFFFF without firing, so after 65535 ticks the counter is at 1. The
  // next tick reaches 0, fires and reloads 0, which makes the following period 65536 ticks as
  // well.
  Ticks(pit, 0, 65535);
  EXPECT_FALSE(pit.Fired(0));
  pit.Tick(0);
  EXPECT_TRUE(pit.Fired(0));
  Ticks(pit, 0, 65536);
  EXPECT_TRUE(pit.Fired(0));
}

// Bytes written to a channel after a control word, by read/load mode.
struct LoadCase {
  const char* name;
  uint8_t control;  // channel 1
  std::vector<uint8_t> bytes;
  uint16_t load;
  uint16_t counter;
  bool started;
  // Stays true in the one-byte modes; in the two-byte modes it turns false with the first byte
  // after the control word.
  bool fb;
};

class LoadMode : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadMode, AssemblesTheCount) {
  const LoadCase& c = GetParam();
  I8253 pit;
  pit.Configure(c.control);
  // Only the low-then-high mode copies the finished count into the counter. The other three change
  // load and start the channel but leave the counter at 0. With high first, 0x12, 0x30, 0x05 give
  // 0x1200 | 0x30 | 0x05 = 0x1235.
  for (uint8_t b : c.bytes) pit.Load(1, b);
  const Timer8253Ch& ch = pit.channel[1];
  EXPECT_EQ(ch.load, c.load);
  EXPECT_EQ(ch.counter, c.counter);
  EXPECT_EQ(ch.started, c.started);
  EXPECT_EQ(ch.fb, c.fb);
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadMode,
                         ::testing::Values(LoadCase{"HighFirstOneByte", 0x40, {0x12}, 0x1200, 0, false, false},
                                           LoadCase{"HighFirstPair", 0x40, {0x12, 0x34}, 0x1234, 0, true, false},
                                           // Later bytes keep OR-ing into the low byte.
                                           LoadCase{"HighFirstThird", 0x40, {0x12, 0x30, 0x05}, 0x1235, 0, true, false},
                                           LoadCase{"LowOnly", 0x50, {0x05}, 0x0005, 0, true, true},
                                           LoadCase{"LowOnlyTwice", 0x50, {0x05, 0x07}, 0x0007, 0, true, true},
                                           LoadCase{"HighOnly", 0x60, {0x05}, 0x0500, 0, true, true},
                                           LoadCase{"HighOnlyKeepsLow", 0x60, {0x05, 0x07}, 0x0700, 0, true, true},
                                           LoadCase{"LowHighFirstByte", 0x76, {0x10}, 0x0010, 0, false, false},
                                           LoadCase{"LowHighPair", 0x76, {0x10, 0x00}, 0x0010, 0x0010, true, false},
                                           // A third byte replaces the high byte and reloads the counter.
                                           LoadCase{
                                               "LowHighThird", 0x76, {0x10, 0x00, 0x01}, 0x0110, 0x0110, true, false}),
                         [](const auto& info) { return info.param.name; });

TEST(I8253, SingleByteLoadCountsFromTheOldCounter) {
  I8253 pit;
  pit.Configure(0x50);  // channel 1, low byte only, mode 0
  pit.Load(1, 0x05);
  EXPECT_EQ(pit.channel[1].load, 5);
  EXPECT_EQ(pit.Counter(1), 0);
  // The count of 5 went to load and not to the counter, which starts at 0 and so needs 65536 ticks
  // to come round to 0 again.
  Ticks(pit, 1, 65535);
  EXPECT_FALSE(pit.Fired(1));
  EXPECT_TRUE(pit.Started(1));
  pit.Tick(1);
  EXPECT_TRUE(pit.Fired(1));
  EXPECT_FALSE(pit.Started(1));
  EXPECT_FALSE(pit.Start(1));  // the original name asks the same question
}

TEST(I8253, ConfigureStopsAndClearsLoadButKeepsCounterAndFired) {
  I8253 pit;
  pit.Configure(0xB0);  // channel 2, mode 0, two bytes
  pit.Load(2, 2);
  pit.Load(2, 0);
  // Two ticks from 2 reach the terminal count. The fired flag is left unread, so it is still
  // standing when the channel is configured again.
  Ticks(pit, 2, 2);
  pit.Configure(0xB7);  // channel 2, mode 3, BCD bit
  const Timer8253Ch& c = pit.channel[2];
  EXPECT_FALSE(c.started);
  EXPECT_EQ(c.rl, 3);
  EXPECT_EQ(c.mode, 3);
  EXPECT_TRUE(c.bcd);
  EXPECT_TRUE(c.fb);
  EXPECT_EQ(c.load, 0);
  EXPECT_EQ(c.counter, 0);
  EXPECT_TRUE(pit.Fired(2)) << "fired before reconfiguration";
  EXPECT_FALSE(pit.Fired(2));
}

TEST(I8253, StoppedChannelIgnoresTicksAndOthersAreIndependent) {
  I8253 pit;
  pit.Configure(0x36);
  pit.Load(0, 5);
  pit.Load(0, 0);
  // Neither channel 1 nor channel 2 has been loaded, so their ticks do nothing, and channel 0
  // keeps its full count of 5.
  Ticks(pit, 1, 100);
  Ticks(pit, 2, 100);
  EXPECT_EQ(pit.Counter(0), 5);
  EXPECT_EQ(pit.Counter(1), 0);
  EXPECT_FALSE(pit.Started(1));
}

// The closed form against the clock-by-clock rule: every mode, counts near the terminal clock, loads of
// 0 and 1, stopped channels and a fired flag already standing.
TEST(I8253, TicksInBulkMatchOneClockAtATime) {
  // The fixed seed gives the same rounds on each run, so a reported round number can be
  // reproduced.
  std::mt19937 rng(240);
  const uint16_t counts[] = {0, 1, 2, 3, 5, 16, 0x100, 0xFFFF};
  auto pick = [&](uint32_t below) { return static_cast<uint32_t>(rng() % below); };
  for (int round = 0; round < 20'000; ++round) {
    Timer8253Ch start;
    start.mode = static_cast<uint8_t>(pick(8));
    start.counter = pick(2) ? counts[pick(8)] : static_cast<uint16_t>(rng());
    start.load = pick(2) ? counts[pick(8)] : static_cast<uint16_t>(rng());
    start.started = pick(8) != 0;
    start.fired = pick(8) == 0;
    // Now and then a run long enough to wrap the counter twice.
    const uint32_t terminal = start.counter == 0 ? 0x10000 : start.counter;
    // The fifth length lands one tick before, on or after the terminal count. With a counter of 1
    // it can be 0, which the max below raises to 1. The sixth is picked in about one round of
    // sixteen, as it is slow; it can exceed 2 * 65536 = 131072 ticks.
    const uint32_t lengths[] = {1, 2, pick(8) + 1, pick(40) + 1, terminal + pick(3) - 1, pick(140'000) + 1};
    const uint32_t n = std::max<uint32_t>(1, lengths[pick(16) == 0 ? 5 : pick(5)]);
    I8253 one, bulk;
    one.channel[1] = bulk.channel[1] = start;
    uint32_t fires = 0;
    for (uint32_t i = 0; i < n; ++i) {
      one.Tick(1);
      // Reading after each tick also collects a flag that stood before the first one, even on a
      // stopped channel. Bulk Ticks has to count that flag too and return with it cleared, or the
      // channels would differ below.
      fires += one.Fired(1) ? 1 : 0;
    }
    ASSERT_EQ(bulk.Ticks(1, n), fires) << "mode " << int{start.mode} << " counter " << start.counter << " load "
                                       << start.load << " n " << n;
    ASSERT_TRUE(SameChannel(bulk.channel[1], one.channel[1])) << "round " << round;
  }
  I8253 pit;
  // A channel number past the last one is accepted and yields no fires, as does a run of zero
  // ticks.
  EXPECT_EQ(pit.Ticks(3, 10), 0u);
  EXPECT_EQ(pit.Ticks(0, 0), 0u);
}

TEST(I8253, ControlWordForChannelThreeTouchesNothing) {
  I8253 pit;
  pit.Configure(0x36);
  pit.Load(0, 7);
  pit.Load(0, 0);
  pit.Configure(0x74);
  pit.Load(1, 9);
  pit.Configure(0xB0);
  // The channels now differ: 0 is running at 4, 1 has one of its two count bytes, and 2 is
  // configured but not loaded. A stray Configure would therefore disturb something visible, such
  // as a running state or a half-finished load.
  Ticks(pit, 0, 3);
  const auto before = pit.channel;
  for (int v = 0xC0; v <= 0xFF; ++v) pit.Configure(static_cast<uint8_t>(v));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameChannel(pit.channel[i], before[i])) << "channel " << i;
}

}  // namespace
}  // namespace ruzoz240::pit
