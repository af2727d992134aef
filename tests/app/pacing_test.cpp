// The pacing rules with an injected clock: the batched loop must keep the one-tick-at-a-time model.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "emulator.h"
#include "logger/logger.h"
#include "machine/machine.h"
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
  std::function<uint64_t()> tick;  // the tick count, recorded in doTicks when set
  int64_t* clock = nullptr;        // advanced by each instruction when set
  int64_t nsPerDo = 0;

  StepResult Do() {
    log += 'D';
    if (tick) doTicks.push_back(tick());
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
    target.tick = [this] { return pacer.CpuTicks(); };
    pacer.Start();
  }
  bool RunAt(int64_t t) {
    now = t;
    return pacer.RunBatch(target);
  }
  static size_t Count(const std::string& s, char c) { return static_cast<size_t>(std::count(s.begin(), s.end(), c)); }
};

// The model the batches must keep, one event at a time: every tick and every timer clock at its own time,
// a timer clock first when both fall due together, an instruction whenever the tick count reaches
// nextTick, a requested reset after the next tick, the batch ended by a breakpoint hit. It shares the
// pacer's catch-up rules: at most kMaxCatchUpNs of lag and of lead.
struct TickByTick {
  explicit TickByTick(emulator::Shared& s, int64_t start = 0) : shared(s), cpuT(start), tmrT(start) {}
  emulator::Shared& shared;
  int64_t cpuT, tmrT;
  uint64_t ticks = 0, nextTick = 0;
  std::vector<std::pair<uint16_t, uint8_t>> hits;

  void RunTo(int64_t now, FakeTarget& target) {
    const int64_t cpuStep = shared.cpuClkPeriod + kCpuTickCostNs, tmrStep = shared.timerClkPeriod + kTimerClkCostNs;
    cpuT = std::max(cpuT, now - emulator::kMaxCatchUpNs);
    tmrT = std::max(tmrT, now - emulator::kMaxCatchUpNs);
    ticks = std::min(ticks, nextTick + static_cast<uint64_t>(emulator::kMaxCatchUpNs / cpuStep));
    for (;;) {
      const int64_t cpuDue = cpuT + cpuStep, tmrDue = tmrT + tmrStep;
      if (tmrDue <= now && tmrDue <= cpuDue) {
        target.TimerClk();
        ++shared.timerTicks;
        tmrT = tmrDue;
        continue;
      }
      if (cpuDue > now) return;
      cpuT = cpuDue;
      bool hit = false;
      if (++ticks >= nextTick) {
        const StepResult r = target.Do();
        nextTick += r.tstates;
        hit = r.value != 0 || r.kind != 0;
        if (hit) hits.emplace_back(r.value, r.kind);
      }
      if (shared.needReset.exchange(false)) target.Reset();
      if (hit) return;
    }
  }
};

std::string Reference(std::vector<StepResult> script, int64_t span) {
  emulator::Shared shared;
  FakeTarget target;
  target.script = std::move(script);
  TickByTick ref(shared);
  ref.RunTo(span, target);
  return target.log;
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
  const std::vector<int64_t> wakes{337, 400, 1'000'000, 1'000'001, 1'350'000, 2'668, 3'900'000, 5'000'000};
  int64_t t = 0;
  for (int64_t w : wakes) {
    t = std::max(t, w);
    RunAt(kStart + t);
  }
  EXPECT_EQ(target.log, Reference(target.script, t));
}

// A long random run against the one-event-at-a-time model: irregular wake-ups (some at the same time,
// some after a stall beyond the catch-up cap), random instruction lengths, held steps that run nothing,
// breakpoint hits, reset requests between batches and the periods nudged as the measurement does.
TEST_F(PacingTest, BatchesMatchTheTickByTickModelOverALongRandomRun) {
  std::mt19937 rng(2'400'240);
  auto pick = [&](uint32_t below) { return static_cast<uint32_t>(rng() % below); };
  std::vector<StepResult> script(4999);
  for (auto& step : script) {
    step = {4 + pick(20), 0, 0};
    if (pick(50) == 0) step.tstates = 0;  // the debugger held the step
  }
  script[1234] = {0, 3, 0};       // a numbered breakpoint
  script[3456] = {7, 0x8000, 2};  // a memory breakpoint
  target.script = script;
  target.tick = [this] { return pacer.CpuTicks(); };

  emulator::Shared refShared;
  FakeTarget refTarget;
  refTarget.script = script;
  TickByTick ref(refShared, kStart);
  refTarget.tick = [&ref] { return ref.ticks; };

  int64_t t = kStart;
  for (int batch = 0; batch < 4000; ++batch) {
    const uint32_t gap = pick(100);
    t += gap < 5 ? 0 : gap < 97 ? pick(6'000'000) : 20'000'000 + pick(30'000'000);
    if (pick(60) == 0) {
      shared.needReset = refShared.needReset = true;
    }
    if (pick(20) == 0) {
      const int64_t cpu = std::clamp<int64_t>(shared.cpuClkPeriod + pick(3) - 1, emulator::kMinCpuClkPeriod,
                                              emulator::kMaxCpuClkPeriod);
      const int64_t tmr = std::clamp<int64_t>(shared.timerClkPeriod + pick(3) - 1, emulator::kMinTimerClkPeriod,
                                              emulator::kMaxTimerClkPeriod);
      shared.cpuClkPeriod = refShared.cpuClkPeriod = cpu;
      shared.timerClkPeriod = refShared.timerClkPeriod = tmr;
    }
    RunAt(t);
    ref.RunTo(t, refTarget);
    ASSERT_EQ(pacer.CpuTicks(), ref.ticks) << "batch " << batch;
    ASSERT_EQ(pacer.NextTick(), ref.nextTick) << "batch " << batch;
    ASSERT_EQ(shared.timerTicks, refShared.timerTicks) << "batch " << batch;
    ASSERT_EQ(shared.needReset, refShared.needReset) << "batch " << batch;
    ASSERT_EQ(target.log.size(), refTarget.log.size()) << "batch " << batch;
  }
  const auto logDiff = std::mismatch(target.log.begin(), target.log.end(), refTarget.log.begin());
  EXPECT_EQ(logDiff.first, target.log.end()) << "events differ from event " << (logDiff.first - target.log.begin());
  const auto tickDiff = std::mismatch(target.doTicks.begin(), target.doTicks.end(), refTarget.doTicks.begin());
  EXPECT_EQ(tickDiff.first, target.doTicks.end())
      << "instruction " << (tickDiff.first - target.doTicks.begin()) << " ran on another tick";
  EXPECT_EQ(hits, ref.hits);
  // The run covered what it meant to.
  EXPECT_GT(Count(target.log, 'R'), 10u);
  EXPECT_GT(hits.size(), 10u);
  EXPECT_GT(target.doTicks.size(), 500'000u);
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

TEST_F(PacingTest, FullSpeedRunsForABatchThenNormalSpeedCatchesUp) {
  target.script = {{4, 0, 0}};
  RunAt(kStart + 4000);  // ten normal ticks, instructions on ticks 1, 4, 8
  ASSERT_EQ(target.doTicks, (std::vector<uint64_t>{1, 4, 8}));
  const uint64_t nextBefore = pacer.NextTick();

  shared.fullSpeed = true;
  target.clock = &now;
  target.nsPerDo = 5;
  const int64_t fullStart = now;
  EXPECT_TRUE(pacer.RunBatch(target)) << "full speed wants the next batch at once";
  const uint64_t fast = target.doTicks.size() - 3;
  const auto batch = static_cast<uint64_t>(emulator::kFullSpeedBatchNs / 5);  // host time at 5 ns an instruction
  EXPECT_GE(fast, batch);
  EXPECT_LT(fast, batch + emulator::kFullSpeedClockEvery);
  EXPECT_EQ(pacer.NextTick(), nextBefore) << "full speed leaves nextTick alone";
  EXPECT_EQ(pacer.CpuTicks(), 10 + fast);
  EXPECT_EQ(shared.timerTicks, static_cast<uint64_t>((now - kStart) / 667));
  EXPECT_GE(now - fullStart, emulator::kFullSpeedBatchNs);
  ASSERT_GT(pacer.CpuTicks() - nextBefore, 20'000'000u / 400) << "a lead beyond the cap";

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

// A thread waiting for the machine cuts a full-speed batch short: once the batch has run
// kFullSpeedMinBatchNs it ends at the next reading of the clock at which the wait is seen, and full speed
// goes on with the next batch. An instruction takes 1 ns here, so without the wait the batch would run
// kFullSpeedBatchNs instructions.
TEST_F(PacingTest, FullSpeedYieldsToAWaiterAfterItsLeastTime) {
  shared.fullSpeed = true;
  target.script = {{4, 0, 0}};
  target.clock = &now;
  target.nsPerDo = 1;
  const auto round = static_cast<size_t>(emulator::kFullSpeedClockEvery);
  // The first reading of the clock at or past the least time.
  const size_t least = (static_cast<size_t>(emulator::kFullSpeedMinBatchNs) + round - 1) / round * round;
  for (int rounds : {1, 3}) {
    target.log.clear();
    int asked = 0;
    EXPECT_TRUE(pacer.RunBatch(target, [&] { return ++asked == rounds; }));
    EXPECT_EQ(asked, rounds);
    EXPECT_EQ(Count(target.log, 'D'), least + static_cast<size_t>(rounds - 1) * round);
  }
  // Nobody waiting: the batch runs its host time.
  target.log.clear();
  EXPECT_TRUE(pacer.RunBatch(target, [] { return false; }));
  EXPECT_GE(Count(target.log, 'D'), static_cast<size_t>(emulator::kFullSpeedBatchNs));
}

TEST_F(PacingTest, FullSpeedEndsTheBatchWhenNothingRuns) {
  shared.fullSpeed = true;
  target.script = {{0, 0, 0}};
  EXPECT_FALSE(RunAt(kStart + 1'000'000)) << "a held machine waits for the next wake-up";
  EXPECT_EQ(Count(target.log, 'D'), 1u);
  target.script = {{4, 0, 0}, {0, 1, 0}};
  EXPECT_FALSE(RunAt(kStart + 2'000'000)) << "so does a breakpoint hit";
  EXPECT_EQ(hits.size(), 1u);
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

TEST(Measurement, FramesFallDueEveryTwentyMillisecondsWithoutBursts) {
  constexpr int64_t ms = 1'000'000;
  emulator::FrameClock frames(100 * ms);
  std::vector<int64_t> due;
  for (int64_t t : {110, 119, 120, 120, 125, 140, 141, 160, 230, 240, 249, 250, 269, 270}) {
    if (frames.Due(t * ms)) due.push_back(t);
  }
  // 230 comes after a stall: one frame, and the next a whole interval later.
  EXPECT_EQ(due, (std::vector<int64_t>{120, 140, 160, 230, 250, 270}));
}

TEST(Measurement, LabelText) {
  EXPECT_EQ(emulator::formatLabel(512, 256, 2.5, 1.4993, "Off"),
            "Screen size: 512x256 | Fcpu: 2.50MHz | Ftmr: 1.50MHz | Debugger: Off");
  EXPECT_EQ(emulator::formatLabel(256, 256, 12.346, 0, "Run"),
            "Screen size: 256x256 | Fcpu: 12.35MHz | Ftmr: 0.00MHz | Debugger: Run");
}

}  // namespace

namespace {

// A mutex that knows whether it is held.
struct TrackedLock {
  std::mutex m;
  bool held = false;
  void lock() {
    m.lock();
    held = true;
  }
  void unlock() {
    held = false;
    m.unlock();
  }
};

// The loop on its own thread: batches under the lock, the screen loop's frames under it too, shared
// state safe to read under the same lock, and a stop request ends it promptly.
TEST(PacingLoop, RunsBatchesUnderTheLockUntilStopped) {
  emulator::Shared shared;
  TrackedLock lock;
  int frames = 0;
  bool framesLocked = true;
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
  std::jthread loop([&](std::stop_token stop) {
    emulator::RunLoop(stop, pacer, lock, target, nanotime::Now, [&] {
      framesLocked = framesLocked && lock.held;
      ++frames;
    });
  });
  for (int i = 0; i < 10'000; ++i) {
    {
      std::lock_guard guard(lock);
      if (target.instructions > 1000 && target.clocks > 1000 && frames >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  shared.needReset = true;  // written from another thread, as the toolbar does
  loop.request_stop();
  loop.join();
  EXPECT_GT(target.instructions, 1000u);
  EXPECT_GT(target.clocks, 1000u);
  EXPECT_EQ(shared.timerTicks, target.clocks);
  EXPECT_GE(frames, 2);
  EXPECT_TRUE(framesLocked);
}

// Full speed runs batch after batch without sleeping, yet a client that keeps asking for the machine
// lock gets it every time.
// A key press cuts the loop's sleep short, whether it comes during the sleep or just before it; a stop
// ends the sleep too, and a later sleep is not cut short by a wake-up already taken. Each sleep here is
// a minute long, so a wake-up that went missing shows as a test that never ends.
TEST(PacingLoop, AWakeUpEndsTheSleepAtOnce) {
  constexpr int64_t minute = 60'000'000'000;
  emulator::Waker waker;
  std::stop_source stop;
  waker.Wake();
  EXPECT_TRUE(waker.SleepFor(stop.get_token(), minute));  // woken before it slept
  EXPECT_FALSE(waker.SleepFor(stop.get_token(), 1'000'000));
  std::jthread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    waker.Wake();
  });
  EXPECT_TRUE(waker.SleepFor(stop.get_token(), minute));
  presser.join();
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
  });
  EXPECT_FALSE(waker.SleepFor(stop.get_token(), minute));
}

TEST(PacingLoop, FullSpeedKeepsRunningAndLetsAClientIn) {
  emulator::Shared shared;
  shared.fullSpeed = true;
  machine::MachineMutex lock;
  struct Counting {
    uint64_t instructions = 0;
    StepResult Do() {
      ++instructions;
      return {4, 0, 0};
    }
    void TimerClk() {}
    void Reset() {}
  } target;
  emulator::Pacer pacer(shared, nanotime::Now);
  std::jthread loop([&](std::stop_token stop) { emulator::RunLoop(stop, pacer, lock, target, nanotime::Now); });
  uint64_t before = 0;
  for (int i = 0; i < 50; ++i) {
    std::lock_guard guard(lock);
    if (i == 0) before = target.instructions;
  }
  while (true) {
    std::lock_guard guard(lock);
    if (target.instructions > before + 10 * emulator::kFullSpeedClockEvery) break;
  }
  loop.request_stop();
}

// The loop tells the batch when a thread waits for the machine lock. The clock moves 1 µs at each
// reading (one a round of kFullSpeedClockEvery instructions), so a batch would run 500 rounds; a waiter
// is let in within the rounds of the least batch time after the batch sees it wait.
TEST(PacingLoop, FullSpeedLetsAWaiterInBeforeTheBatchEnds) {
  emulator::Shared shared;
  shared.fullSpeed = true;
  machine::MachineMutex lock;
  struct Counting {
    machine::MachineMutex* lock = nullptr;
    uint64_t instructions = 0;
    uint64_t seenAt = 0;  // the count at which the batch first saw a waiter, 0 while none was seen
    StepResult Do() {
      ++instructions;
      if (seenAt == 0 && lock->Waiting() > 0) seenAt = instructions;
      return {4, 0, 0};
    }
    void TimerClk() {}
    void Reset() {}
  } target{&lock};
  std::atomic<int64_t> time{0};
  const emulator::Clock clock = [&time] { return time.fetch_add(1000) + 1000; };
  emulator::Pacer pacer(shared, clock);
  std::jthread loop([&](std::stop_token stop) { emulator::RunLoop(stop, pacer, lock, target, clock); });
  const uint64_t bound = static_cast<uint64_t>(emulator::kFullSpeedMinBatchNs / 1000 + 2) *
                         static_cast<uint64_t>(emulator::kFullSpeedClockEvery);
  // Until the loop runs, then a few times more.
  for (int got = 0; got < 5;) {
    std::lock_guard guard(lock);
    if (target.seenAt != 0) {
      EXPECT_LE(target.instructions - target.seenAt, bound);
      ++got;
    }
    target.seenAt = 0;
  }
  loop.request_stop();
}

}  // namespace
