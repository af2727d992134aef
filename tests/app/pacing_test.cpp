// The pacing rules with an injected clock: the batched loop must keep the one-tick-at-a-time model.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "emulator.h"
#include "logger/logger.h"
#include "nanotime/nanotime.h"

namespace {

using emulator::kCpuTickCostNs;
using emulator::kTimerClkCostNs;

struct StepResult {
  uint32_t tstates;
  uint16_t value;
  uint8_t kind;
};

// Records what the pacer asks of the machine, in order: D (instruction), T (timer clock), R (reset).
struct FakeTarget {
  std::string log;
  std::vector<uint64_t> doTicks;  // the pacer's tick count at each instruction
  std::vector<StepResult> script{{4, 0, 0}, {7, 0, 0}, {11, 0, 0}, {10, 0, 0}, {4, 0, 0}, {13, 0, 0}};
  size_t next = 0;
  const emulator::Pacer* pacer = nullptr;
  int64_t* clock = nullptr;  // advanced by each instruction when set
  int64_t nsPerDo = 0;

  StepResult Do() {
    log += 'D';
    if (pacer) doTicks.push_back(pacer->CpuTicks());
    if (clock) *clock += nsPerDo;
    const StepResult r = script[next];
    next = (next + 1) % script.size();
    return r;
  }
  void TimerClk() { log += 'T'; }
  void Reset() { log += 'R'; }
};

struct PacingTest : ::testing::Test {
  static constexpr int64_t kStart = 1'000'000'000;
  int64_t now = kStart;
  emulator::Shared shared;
  std::vector<std::pair<uint16_t, uint8_t>> hits;
  emulator::Pacer pacer{shared, [this] { return now; }, [this](uint16_t v, uint8_t k) { hits.emplace_back(v, k); }};
  FakeTarget target;

  void SetUp() override {
    target.pacer = &pacer;
    pacer.Start();
  }
  void RunAt(int64_t t) {
    now = t;
    pacer.RunBatch(target);
  }
  static size_t Count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }
};

// The one-event-at-a-time model: every tick and timer clock at its exact time, a timer clock first when
// both fall due together, an instruction whenever the tick count reaches nextTick.
std::string Reference(std::vector<StepResult> script, int64_t span, int64_t cpuStep, int64_t tmrStep) {
  std::string out;
  uint64_t ticks = 0, nextTick = 0;
  size_t k = 0;
  int64_t cpuT = 0, tmrT = 0;
  for (;;) {
    const int64_t cpuDue = cpuT + cpuStep, tmrDue = tmrT + tmrStep;
    if (tmrDue <= span && tmrDue <= cpuDue) {
      out += 'T';
      tmrT = tmrDue;
    } else if (cpuDue <= span) {
      cpuT = cpuDue;
      if (++ticks >= nextTick) {
        out += 'D';
        nextTick += script[k].tstates;
        k = (k + 1) % script.size();
      }
    } else {
      return out;
    }
  }
}

TEST_F(PacingTest, StartSetsTheInitialPeriods) {
  shared.cpuClkPeriod = 250;
  shared.timerClkPeriod = 575;
  pacer.Start();
  EXPECT_EQ(shared.cpuClkPeriod, 221);
  EXPECT_EQ(shared.timerClkPeriod, 560);
  EXPECT_EQ(pacer.CpuTicks(), 0u);
  EXPECT_EQ(pacer.NextTick(), 0u);
}

TEST_F(PacingTest, BatchesGiveTheSameOrderAsOneTickAtATime) {
  // Irregular wake-ups, including ones that land exactly on a due time.
  const int64_t cpuStep = 221 + kCpuTickCostNs, tmrStep = 560 + kTimerClkCostNs;
  const std::vector<int64_t> wakes{337, 400, 1'000'000, 1'000'001, 1'350'000, 2'668, 3'900'000, 5'000'000};
  int64_t t = 0;
  for (int64_t w : wakes) {
    t = std::max(t, w);
    RunAt(kStart + t);
  }
  EXPECT_EQ(target.log, Reference(target.script, t, cpuStep, tmrStep));
}

TEST_F(PacingTest, NormalSpeedRunsAtTwoAndAHalfMegahertz) {
  for (int ms = 1; ms <= 10; ++ms) RunAt(kStart + ms * 1'000'000);
  // 10 ms at 400 ns per tick; T-states of the instructions run match the ticks taken.
  EXPECT_EQ(pacer.CpuTicks(), 25'000u);
  EXPECT_EQ(shared.timerTicks, 10'000'000u / 667);
  EXPECT_EQ(Count(target.log, 'T'), shared.timerTicks);
  EXPECT_GE(pacer.NextTick(), pacer.CpuTicks());
  EXPECT_LE(pacer.NextTick() - pacer.CpuTicks(), 13u);
}

TEST_F(PacingTest, CatchUpAfterAStallIsCapped) {
  RunAt(kStart + 1'000'000'000);  // a whole second late
  EXPECT_EQ(pacer.CpuTicks(), 20'000'000u / 400);
  EXPECT_EQ(shared.timerTicks, 20'000'000u / 667);
  // Afterwards the loop goes on at the normal pace.
  RunAt(kStart + 1'001'000'000);
  EXPECT_EQ(pacer.CpuTicks(), 21'000'000u / 400);
}

TEST_F(PacingTest, ResetIsServedAfterTheNextTick) {
  // The next tick runs an instruction: the reset follows it.
  target.script = {{1, 0, 0}};
  RunAt(kStart + 400);
  shared.needReset = true;
  RunAt(kStart + 800);
  EXPECT_EQ(target.log, "DTDR");
  EXPECT_FALSE(shared.needReset);

  // The next tick is idle: the reset follows it, before the next instruction.
  target.log.clear();
  target.script = {{4, 0, 0}};
  pacer.Start();
  RunAt(now + 400);
  shared.needReset = true;
  RunAt(now + 400);
  EXPECT_EQ(target.log, "DTR");
  RunAt(now + 800);
  EXPECT_EQ(target.log, "DTRTD");
  EXPECT_FALSE(shared.needReset);
}

TEST_F(PacingTest, PauseStopsProcessorAndTimerAndOwesNothing) {
  RunAt(kStart + 1'000'000);
  const uint64_t ticks = pacer.CpuTicks();
  const size_t logged = target.log.size();
  shared.paused = true;
  RunAt(kStart + 2'000'000);
  RunAt(kStart + 30'000'000);
  EXPECT_EQ(target.log.size(), logged);
  EXPECT_EQ(pacer.CpuTicks(), ticks);
  shared.needReset = true;  // a reset is still served
  RunAt(kStart + 31'000'000);
  EXPECT_EQ(target.log.substr(logged), "R");
  EXPECT_FALSE(shared.needReset);

  // Resumed, the next batch runs one millisecond's worth, not the time spent paused.
  shared.paused = false;
  const uint64_t timerTicks = shared.timerTicks;
  RunAt(kStart + 32'000'000);
  EXPECT_EQ(pacer.CpuTicks() - ticks, 2'500u);
  EXPECT_EQ(shared.timerTicks - timerTicks, 1'000'000u / 667);
}

TEST_F(PacingTest, OnlyBreakpointStepsReachTheNotice) {
  struct Case {
    StepResult step;
    bool hit;
  };
  const Case cases[] = {
      {{4, 0, 0}, false}, {{0, 0, 0}, false}, {{0, 1, 0}, true}, {{7, 0x1234, 2}, true}, {{4, 0, 1}, true},
  };
  for (const auto& c : cases) {
    hits.clear();
    target.log.clear();
    target.script = {c.step, {4, 0, 0}};
    target.next = 0;
    pacer.Start();
    RunAt(now + 4000);  // ten ticks due
    if (c.hit) {
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_EQ(hits[0], std::make_pair(c.step.value, c.step.kind));
      EXPECT_EQ(target.log, "D") << "the batch ends at the hit";
    } else {
      EXPECT_TRUE(hits.empty());
    }
  }
}

TEST_F(PacingTest, StepModeAsksForAnInstructionOnEveryTick) {
  target.script = {{0, 0, 0}};
  RunAt(kStart + 1'000'000);
  EXPECT_EQ(Count(target.log, 'D'), 2500u);
  EXPECT_EQ(pacer.NextTick(), 0u);
}

TEST_F(PacingTest, FullSpeedRunsForAMillisecondThenNormalSpeedCatchesUp) {
  target.script = {{4, 0, 0}};
  RunAt(kStart + 4000);  // ten normal ticks, instructions on ticks 1, 4, 8
  ASSERT_EQ(target.doTicks, (std::vector<uint64_t>{1, 4, 8}));
  const uint64_t nextBefore = pacer.NextTick();

  shared.fullSpeed = true;
  target.clock = &now;
  target.nsPerDo = 10;
  const int64_t fullStart = now;
  pacer.RunBatch(target);
  const uint64_t fast = target.doTicks.size() - 3;
  EXPECT_GE(fast, 100'000u);  // 1 ms of host time at 10 ns an instruction
  EXPECT_LT(fast, 100'000u + emulator::kFullSpeedClockEvery);
  EXPECT_EQ(pacer.NextTick(), nextBefore) << "full speed leaves nextTick alone";
  EXPECT_EQ(pacer.CpuTicks(), 10 + fast);
  EXPECT_EQ(shared.timerTicks, static_cast<uint64_t>((now - kStart) / 667));
  EXPECT_GE(now - fullStart, 1'000'000);

  // Back at normal speed instructions run on consecutive ticks until nextTick catches up.
  shared.fullSpeed = false;
  target.clock = nullptr;
  target.doTicks.clear();
  // The lead left by full speed counts at most 20 ms of ticks.
  const uint64_t lag = std::min<uint64_t>(pacer.CpuTicks() - nextBefore, 20'000'000 / 400);
  const uint64_t ticks = nextBefore + lag;
  RunAt(now + 20'000'000);
  // Each tick now gains 3 on the lag.
  const uint64_t consecutive = lag / 3 + 1;
  ASSERT_GT(target.doTicks.size(), consecutive + 4);
  for (uint64_t i = 0; i < consecutive; ++i) ASSERT_EQ(target.doTicks[i], ticks + 1 + i) << i;
  EXPECT_GT(target.doTicks[consecutive], target.doTicks[consecutive - 1]);
  for (uint64_t i = consecutive + 1; i < consecutive + 4; ++i) EXPECT_EQ(target.doTicks[i] - target.doTicks[i - 1], 4u);
}

TEST_F(PacingTest, FullSpeedEndsTheBatchWhenNothingRuns) {
  shared.fullSpeed = true;
  target.script = {{0, 0, 0}};
  RunAt(kStart + 1'000'000);
  EXPECT_EQ(Count(target.log, 'D'), 1u);
}

TEST(Measurement, AdjustmentRulesAndBounds) {
  struct Case {
    double freq, freqTim;
    int64_t cpu, tmr, cpuAfter, tmrAfter;
  };
  const Case cases[] = {
      {2.55, 1.53, 221, 560, 221, 560},   {2.551, 1.531, 221, 560, 222, 561}, {2.45, 1.47, 221, 560, 221, 560},
      {2.449, 1.469, 221, 560, 220, 559}, {2.551, 1.531, 261, 580, 261, 580}, {2.449, 1.469, 181, 540, 181, 540},
      {50.0, 1.5, 260, 560, 261, 560},    {0.0, 0.0, 182, 541, 181, 540},
  };
  for (const auto& c : cases) {
    emulator::Shared shared;
    shared.cpuClkPeriod = c.cpu;
    shared.timerClkPeriod = c.tmr;
    emulator::AdjustPeriods(shared, c.freq, c.freqTim);
    EXPECT_EQ(shared.cpuClkPeriod, c.cpuAfter) << c.freq << " from " << c.cpu;
    EXPECT_EQ(shared.timerClkPeriod, c.tmrAfter) << c.freqTim << " from " << c.tmr;
  }
}

TEST(Measurement, RatesRoundToWholeKilohertzHalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(emulator::Rate(2'500'499, 1000), 2.5);
  EXPECT_DOUBLE_EQ(emulator::Rate(2'500'500, 1000), 2.501);
  EXPECT_DOUBLE_EQ(emulator::Rate(2'551'000, 1000), 2.551);
  EXPECT_DOUBLE_EQ(emulator::Rate(1'250'000, 500), 2.5);
}

TEST(Measurement, MeasureNudgesLogsAndRestartsTheInterval) {
  std::vector<std::string> lines;
  logger::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  emulator::Shared shared;
  emulator::Meter meter(shared, 0);
  shared.timerTicks = 1'500'000;
  meter.Measure(1'000'000'000, 2'551'000);
  EXPECT_DOUBLE_EQ(meter.Freq(), 2.551);
  EXPECT_DOUBLE_EQ(meter.FreqTim(), 1.5);
  EXPECT_EQ(shared.cpuClkPeriod, 222);
  // The next second counts from the new baseline, and a counter that went back (a reset) counts from 0.
  shared.timerTicks = 3'000'000;
  meter.Measure(2'000'000'000, 2'000'000);
  EXPECT_DOUBLE_EQ(meter.Freq(), 2.0);
  EXPECT_DOUBLE_EQ(meter.FreqTim(), 1.5);
  logger::SetSink(nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("[D]["), std::string::npos);
  EXPECT_NE(lines[0].find(": Cpu clk period: 222, Timer clock period: 560, period: 1000.000\n"), std::string::npos)
      << lines[0];
}

TEST(Measurement, StepModeReadsZeroAndThePeriodFallsToItsBound) {
  logger::SetSink([](std::string_view) {});
  emulator::Shared shared;
  emulator::Meter meter(shared, 0);
  for (int s = 1; s <= 45; ++s) {
    shared.timerTicks += 1'500'000;
    meter.Measure(int64_t{s} * 1'000'000'000, 0);  // the machine ran nothing
    EXPECT_EQ(shared.cpuClkPeriod, std::max<int64_t>(221 - s, 181));
  }
  logger::SetSink(nullptr);
  EXPECT_EQ(emulator::formatLabel(512, 256, meter.Freq(), meter.FreqTim(), "Step"),
            "Screen size: 512x256 | Fcpu: 0.00MHz | Ftmr: 1.50MHz | Debugger: Step");
}

TEST(Measurement, PausedReadsZeroAndKeepsThePeriods) {
  logger::SetSink([](std::string_view) {});
  emulator::Shared shared;
  shared.paused = true;
  emulator::Meter meter(shared, 0);
  for (int s = 1; s <= 3; ++s) meter.Measure(int64_t{s} * 1'000'000'000, 0);
  logger::SetSink(nullptr);
  EXPECT_EQ(shared.cpuClkPeriod, 221);
  EXPECT_EQ(shared.timerClkPeriod, 560);
  EXPECT_EQ(emulator::formatLabel(512, 256, meter.Freq(), meter.FreqTim(), "Off"),
            "Screen size: 512x256 | Fcpu: 0.00MHz | Ftmr: 0.00MHz | Debugger: Off");
}

TEST(Measurement, EveryFiftiethFrameMeasures) {
  emulator::Shared shared;
  emulator::Meter meter(shared, 0);
  std::vector<uint64_t> due;
  for (int i = 0; i < 150; ++i)
    if (meter.NextFrame()) due.push_back(meter.Frame());
  EXPECT_EQ(due, (std::vector<uint64_t>{50, 100, 150}));
}

TEST(Measurement, LabelText) {
  EXPECT_EQ(emulator::formatLabel(512, 256, 2.5, 1.4993, "Off"),
            "Screen size: 512x256 | Fcpu: 2.50MHz | Ftmr: 1.50MHz | Debugger: Off");
  EXPECT_EQ(emulator::formatLabel(256, 256, 12.346, 0, "Run"),
            "Screen size: 256x256 | Fcpu: 12.35MHz | Ftmr: 0.00MHz | Debugger: Run");
}

}  // namespace

namespace {

// The loop on its own thread: batches under the lock, shared state safe to read under the same lock,
// and a stop request ends it promptly.
TEST(PacingLoop, RunsBatchesUnderTheLockUntilStopped) {
  emulator::Shared shared;
  std::mutex lock;
  struct Counting {
    uint64_t instructions = 0, clocks = 0;
    StepResult Do() {
      ++instructions;
      return {4, 0, 0};
    }
    void TimerClk() { ++clocks; }
    void Reset() {}
  } target;
  emulator::Pacer pacer(shared, nanotime::Now);
  std::jthread loop([&](std::stop_token stop) { emulator::RunLoop(stop, pacer, lock, target, nanotime::Now); });
  for (int i = 0; i < 10'000; ++i) {
    {
      std::lock_guard guard(lock);
      if (target.instructions > 1000 && target.clocks > 1000) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  shared.needReset = true;  // written from another thread, as the toolbar does
  loop.request_stop();
  loop.join();
  EXPECT_GT(target.instructions, 1000u);
  EXPECT_GT(target.clocks, 1000u);
  EXPECT_EQ(shared.timerTicks, target.clocks);
}

}  // namespace
