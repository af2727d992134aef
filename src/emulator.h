#pragma once
// Pacing of the emulated machine: the emulator loop's tick model, the once-a-second measurement that
// nudges the tick periods, and the status line text. No GUI toolkit here; the window drives the screen
// side through Meter and formatLabel.
//
// The tick model: at normal speed one processor tick stands for one T-state and an instruction of t
// T-states runs on the tick numbered nextTick, followed by t - 1 idle ticks; at full speed every tick runs
// one instruction. The interval timer is clocked by elapsed time alone. Instead of waking once per tick
// (which would either fall far below 2.5 MHz or spin a whole host core) the loop wakes about once a
// millisecond and runs every tick and timer clock that has fallen due since, in the order they fell due,
// while holding the machine lock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

namespace emulator {

inline constexpr int64_t kInitialCpuClkPeriod = 221;
inline constexpr int64_t kMinCpuClkPeriod = 181;
inline constexpr int64_t kMaxCpuClkPeriod = 261;
inline constexpr int64_t kInitialTimerClkPeriod = 560;
inline constexpr int64_t kMinTimerClkPeriod = 540;
inline constexpr int64_t kMaxTimerClkPeriod = 580;

// The periods are tuning figures rather than the bare spacing of the ticks: the spacing is the period plus
// a fixed part, chosen so that the initial periods give 400 ns per processor tick (2.50 MHz) and 667 ns
// per timer clock (1.50 MHz). Within their bounds the periods then span about 2.27..2.78 MHz and
// 1.46..1.55 MHz, so the once-a-second adjustment can always pull the rates back into their bands.
inline constexpr int64_t kCpuTickCostNs = 179;
inline constexpr int64_t kTimerClkCostNs = 107;

inline constexpr int64_t kWakeIntervalNs = 1'000'000;    // one batch per millisecond
inline constexpr int64_t kMaxCatchUpNs = 20'000'000;     // a stall is not repaid beyond this
inline constexpr int64_t kFullSpeedBatchNs = 1'000'000;  // host time one full-speed batch runs for
inline constexpr int64_t kMinRestNs = 100'000;           // the lock is always released for this long
inline constexpr int kFullSpeedClockEvery = 64;          // instructions between clock readings

inline constexpr int kFramesPerMeasurement = 50;

// Values shared by the emulator loop, the screen loop and the toolbar.
struct Shared {
  std::atomic<int64_t> cpuClkPeriod{kInitialCpuClkPeriod};
  std::atomic<int64_t> timerClkPeriod{kInitialTimerClkPeriod};
  std::atomic<uint64_t> timerTicks{0};
  std::atomic<bool> fullSpeed{false};
  std::atomic<bool> needReset{false};  // set by the toolbar, served and cleared by the emulator loop
  std::atomic<bool> paused{false};     // neither the processor nor the timer runs; resets are still served
};

// The process's one set of shared values.
Shared& SharedState();

using Clock = std::function<int64_t()>;
// Told of a step that stopped at a breakpoint: (number, 0) or (address, access kind). Called on the
// emulator thread with the machine lock held.
using BreakpointNotice = std::function<void(uint16_t value, uint8_t kind)>;

// The emulator loop's state and its batch step. Target needs Do() giving {tstates, value, kind},
// TimerClk() and Reset().
class Pacer {
 public:
  Pacer(Shared& shared, Clock clock, BreakpointNotice notice = {})
      : shared_(shared), clock_(std::move(clock)), notice_(std::move(notice)) {}

  // The loop's start: the initial periods, both time lines at the current time, no ticks taken.
  void Start();

  // Runs everything that has fallen due up to the current time (at most kMaxCatchUpNs of it); at full
  // speed, instructions for about kFullSpeedBatchNs of host time. Returns early after a breakpoint hit.
  // While paused it runs nothing but a requested reset.
  // The caller holds the machine lock.
  template <class Target>
  void RunBatch(Target& target);

  uint64_t CpuTicks() const { return cpuTicks_; }
  uint64_t NextTick() const { return nextTick_; }

 private:
  template <class Target>
  bool tick(Target& target);  // false when a breakpoint stopped the machine
  template <class Target>
  void timerClock(Target& target) {
    target.TimerClk();
    ++batchTimerTicks_;
  }
  // The batch's timer clocks reach the shared count in one addition when the batch ends.
  void publishTimerTicks() {
    if (batchTimerTicks_ == 0) return;
    shared_.timerTicks.fetch_add(batchTimerTicks_, std::memory_order_relaxed);
    batchTimerTicks_ = 0;
  }
  template <class Target>
  void serveReset(Target& target) {
    if (shared_.needReset.load(std::memory_order_relaxed) && shared_.needReset.exchange(false)) target.Reset();
  }
  template <class Target>
  void runNormal(Target& target, int64_t now);
  template <class Target>
  void runFullSpeed(Target& target, int64_t now);
  void capLag(int64_t now);

  Shared& shared_;
  Clock clock_;
  BreakpointNotice notice_;
  int64_t cpuT_ = 0;  // when the last processor tick fell due
  int64_t tmrT_ = 0;  // when the last timer clock fell due
  uint64_t cpuTicks_ = 0;
  uint64_t nextTick_ = 0;
  uint64_t batchTimerTicks_ = 0;
};

template <class Target>
bool Pacer::tick(Target& target) {
  ++cpuTicks_;
  if (cpuTicks_ < nextTick_) {
    serveReset(target);
    return true;
  }
  const auto r = target.Do();
  nextTick_ += r.tstates;
  const bool hit = r.value != 0 || r.kind != 0;
  if (hit && notice_) notice_(r.value, r.kind);
  serveReset(target);
  return !hit;
}

template <class Target>
void Pacer::RunBatch(Target& target) {
  const int64_t now = clock_();
  if (shared_.paused.load(std::memory_order_relaxed)) {
    // Nothing falls due while paused, so nothing is owed when the pause ends.
    cpuT_ = tmrT_ = now;
    serveReset(target);
    return;
  }
  capLag(now);
  if (shared_.fullSpeed.load(std::memory_order_relaxed)) {
    runFullSpeed(target, now);
  } else {
    runNormal(target, now);
  }
  publishTimerTicks();
}

template <class Target>
void Pacer::runNormal(Target& target, int64_t now) {
  const int64_t cpuStep = shared_.cpuClkPeriod.load(std::memory_order_relaxed) + kCpuTickCostNs;
  const int64_t tmrStep = shared_.timerClkPeriod.load(std::memory_order_relaxed) + kTimerClkCostNs;
  // Full speed counts a tick per instruction, tens of millions a second, and leaves nextTick behind;
  // back at normal speed the instructions run on consecutive ticks until it catches up. Like a stall,
  // that lead is not repaid beyond kMaxCatchUpNs worth of ticks.
  const auto maxLead = static_cast<uint64_t>(kMaxCatchUpNs / cpuStep);
  if (cpuTicks_ > nextTick_ + maxLead) cpuTicks_ = nextTick_ + maxLead;
  for (;;) {
    const int64_t tmrDue = tmrT_ + tmrStep;
    const int64_t cpuDue = cpuT_ + cpuStep;
    // A timer clock due at the same moment as a tick goes first, as it always did.
    if (tmrDue <= now && tmrDue <= cpuDue) {
      timerClock(target);
      tmrT_ = tmrDue;
      continue;
    }
    if (cpuDue > now) break;
    if (cpuTicks_ + 1 < nextTick_) {
      // Idle ticks only count: take all of them that fall due before the next timer clock at once.
      const int64_t limit = std::min(now, tmrDue - 1);
      const uint64_t fit = static_cast<uint64_t>((limit - cpuT_) / cpuStep);
      const uint64_t k = std::min(nextTick_ - 1 - cpuTicks_, fit);
      cpuTicks_ += k;
      cpuT_ += static_cast<int64_t>(k) * cpuStep;
      serveReset(target);
      continue;
    }
    cpuT_ = cpuDue;
    if (!tick(target)) break;
  }
}

template <class Target>
void Pacer::runFullSpeed(Target& target, int64_t now) {
  const int64_t tmrStep = shared_.timerClkPeriod.load(std::memory_order_relaxed) + kTimerClkCostNs;
  const int64_t end = now + kFullSpeedBatchNs;
  bool more = true;
  while (more) {
    for (; tmrT_ + tmrStep <= now; tmrT_ += tmrStep) timerClock(target);
    for (int i = 0; i < kFullSpeedClockEvery; ++i) {
      ++cpuTicks_;
      const auto r = target.Do();
      const bool hit = r.value != 0 || r.kind != 0;
      if (hit && notice_) notice_(r.value, r.kind);
      serveReset(target);
      // A hit stops the batch; so does a step that ran nothing (the debugger holds the machine), which
      // would otherwise spin for the rest of the batch.
      if (hit || r.tstates == 0) {
        more = false;
        break;
      }
    }
    now = clock_();
    if (now >= end) more = false;
  }
  for (; tmrT_ + tmrStep <= now; tmrT_ += tmrStep) timerClock(target);
  cpuT_ = now;  // full speed owes no processor ticks when it ends
}

// The emulator loop: Start, then one batch about every millisecond under the lock, until stopped.
template <class Target, class Lock>
void RunLoop(std::stop_token stop, Pacer& pacer, Lock& lock, Target& target, const Clock& clock) {
  pacer.Start();
  std::mutex sleepMutex;
  std::condition_variable_any wake;
  int64_t next = clock();
  while (!stop.stop_requested()) {
    {
      std::lock_guard guard(lock);
      pacer.RunBatch(target);
    }
    const int64_t now = clock();
    next += kWakeIntervalNs;
    if (next < now + kMinRestNs) next = now + kMinRestNs;
    std::unique_lock sleepLock(sleepMutex);
    wake.wait_for(sleepLock, stop, std::chrono::nanoseconds(next - now), [] { return false; });
  }
}

// A rate in MHz from a count over a period in milliseconds: counts per microsecond rounded to whole kHz,
// halves away from zero.
double Rate(uint64_t count, double periodMs);

// One nudge of each period towards 2.45..2.55 MHz and 1.47..1.53 MHz, never leaving its bounds.
void AdjustPeriods(Shared& shared, double freq, double freqTim);

// The screen loop's frame counter and measurement state.
class Meter {
 public:
  Meter(Shared& shared, int64_t now) : shared_(shared), timeStart_(now) {}

  // The first interval starts now (when the screen loop starts).
  void Restart(int64_t now) { timeStart_ = now; }

  // Counts one frame; true on every 50th, when the label is due for a measurement.
  bool NextFrame() { return ++frame_ % kFramesPerMeasurement == 0; }

  // Measures the rates since the last measurement, adjusts the periods, logs them and starts the next
  // interval. `cycles` is the computer's T-state count. While paused the periods stay as they are, so
  // the machine resumes at its speed.
  void Measure(int64_t now, uint64_t cycles);

  double Freq() const { return freq_; }
  double FreqTim() const { return freqTim_; }
  uint64_t Frame() const { return frame_; }

 private:
  Shared& shared_;
  uint64_t frame_ = 0;
  uint64_t pre_ = 0;
  uint64_t preTim_ = 0;
  double freq_ = 0;
  double freqTim_ = 0;
  int64_t timeStart_;
};

// The status line.
std::string formatLabel(int screenWidth, int screenHeight, double freq, double freqTim, std::string_view debuggerState);

}  // namespace emulator
