#pragma once
// Pacing of the emulated machine: the emulator loop's tick model, the once-a-second measurement that
// nudges the tick periods, and the status line text. No GUI toolkit here; the window drives the screen
// side through Meter and formatLabel.
//
// The tick model: at normal speed one processor tick stands for one T-state and an instruction of t
// T-states runs on the tick numbered nextTick, followed by t - 1 idle ticks; at full speed every tick runs
// one instruction. The interval timer is clocked by elapsed time alone. Instead of waking once per tick
// (which would either fall far below 2.5 MHz or spin a whole host core) the loop wakes every few
// milliseconds and, holding the machine lock, runs every instruction and timer clock that has fallen due
// since, in the order they fell due. It steps from instruction to instruction, not from tick to tick: the
// idle ticks between two instructions are only counted, and the timer clocks that fall due before an
// instruction are given in one run.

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
#include <utility>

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

// One batch every 10 ms at normal speed: 100 wake-ups a second, each of which costs a few tens of
// microseconds of host time on a virtual machine. A key press does not wait for the next one: it wakes
// the loop (Waker), so the machine sees it at once. The remote debugger's steps run on the client's own
// thread, and the timer's requests fall due in the machine's time, which batches keep exactly; neither
// waits for a wake-up.
inline constexpr int64_t kWakeIntervalNs = 10'000'000;
inline constexpr int64_t kMaxCatchUpNs = 20'000'000;  // a stall is not repaid beyond this
// Host time one full-speed batch runs for when nobody else wants the machine. A batch whose loop is told
// that a thread waits for the machine lock ends as soon as it has run kFullSpeedMinBatchNs (at the next
// reading of the clock), so a remote command or a key press at full speed waits some tens of
// microseconds, not the rest of the batch; the minimum keeps a flood of commands from taking the machine
// its time, since each hand-over of the lock costs a few microseconds of its own.
inline constexpr int64_t kFullSpeedBatchNs = 500'000;
inline constexpr int64_t kFullSpeedMinBatchNs = 20'000;
inline constexpr int64_t kMinRestNs = 100'000;    // the shortest sleep between normal-speed batches
inline constexpr int kFullSpeedClockEvery = 256;  // instructions between clock readings at full speed

inline constexpr int kFramesPerMeasurement = 50;
// The screen loop's frame: the window is brought up to date at most this often.
inline constexpr int64_t kFrameIntervalNs = 20'000'000;

// Lets another thread cut the emulator loop's sleep short, for input the machine should see at once.
class Waker {
 public:
  // Any thread: the sleep under way, or else the next one, ends now.
  void Wake() {
    {
      std::lock_guard guard(mutex);
      woken = true;
    }
    cv.notify_one();
  }
  // Sleeps for `ns` nanoseconds, or until woken or stopped; true when woken.
  bool SleepFor(std::stop_token stop, int64_t ns) {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, std::chrono::nanoseconds(ns), [this] { return woken; });
    return std::exchange(woken, false);
  }

 private:
  std::mutex mutex;
  std::condition_variable_any cv;
  bool woken = false;
};

// Values shared by the emulator loop, the screen loop and the toolbar.
struct Shared {
  std::atomic<int64_t> cpuClkPeriod{kInitialCpuClkPeriod};
  std::atomic<int64_t> timerClkPeriod{kInitialTimerClkPeriod};
  std::atomic<uint64_t> timerTicks{0};
  std::atomic<bool> fullSpeed{false};
  std::atomic<bool> needReset{false};  // set by the toolbar, served and cleared by the emulator loop
  std::atomic<bool> paused{false};     // neither the processor nor the timer runs; resets are still served
  // The time the machine's counts stand for: where the last batch left the processor's time line,
  // written under the machine lock. The counts only move in batches, so the measurement reads its time
  // from here rather than from the clock.
  std::atomic<int64_t> batchTime{0};
  Waker waker;  // the window wakes the emulator loop with a key press
};

// The process's one set of shared values.
Shared& SharedState();

using Clock = std::function<int64_t()>;
// Told of a step that stopped at a breakpoint: (number, 0) or (address, access kind). Called on the
// emulator thread with the machine lock held.
using BreakpointNotice = std::function<void(uint16_t value, uint8_t kind)>;

// A batch that nobody waits for.
struct NeverYield {
  constexpr bool operator()() const { return false; }
};

// The emulator loop's state and its batch step. Target needs Do() giving {tstates, value, kind},
// TimerClk() and Reset(); a TimerClks(n) that gives n clocks at once is used when it has one.
class Pacer {
 public:
  Pacer(Shared& theShared, Clock theClock, BreakpointNotice theNotice = {})
      : shared(theShared), clock(std::move(theClock)), notice(std::move(theNotice)) {}

  // The loop's start: the initial periods, both time lines at the current time, no ticks taken.
  void Start();

  // Runs everything that has fallen due up to the current time (at most kMaxCatchUpNs of it); at full
  // speed, instructions for about kFullSpeedBatchNs of host time, or from kFullSpeedMinBatchNs on until
  // `yield()` says that another thread waits for the machine (asked at each reading of the clock, every
  // kFullSpeedClockEvery instructions). Returns early after a
  // breakpoint hit. While paused it runs nothing but a requested reset. True when full speed goes on and
  // wants the next batch straight away. The caller holds the machine lock.
  template <class Target, class Yield = NeverYield>
  bool RunBatch(Target& target, Yield yield = {});

  uint64_t CpuTicks() const { return cpuTicks; }
  Waker& LoopWaker() { return shared.waker; }
  uint64_t NextTick() const { return nextTick; }

 private:
  // One instruction on the current tick; false when a breakpoint stopped the machine.
  template <class Target>
  bool instruction(Target& target) {
    const auto r = target.Do();
    nextTick += r.tstates;
    const bool hit = r.value != 0 || r.kind != 0;
    if (hit && notice) notice(r.value, r.kind);
    return !hit;
  }
  // The timer clocks due at or before t, given in one run.
  template <class Target>
  void timerUntil(Target& target, int64_t t, int64_t tmrStep) {
    uint32_t n = 0;
    for (; tmrT + tmrStep <= t; tmrT += tmrStep) ++n;
    if (n == 0) return;
    if constexpr (requires { target.TimerClks(n); }) {
      target.TimerClks(n);
    } else {
      for (uint32_t i = 0; i < n; ++i) target.TimerClk();
    }
    batchTimerTicks += n;
  }
  // The batch's timer clocks reach the shared count in one addition when the batch ends.
  void publishTimerTicks() {
    if (batchTimerTicks == 0) return;
    shared.timerTicks.fetch_add(batchTimerTicks, std::memory_order_relaxed);
    batchTimerTicks = 0;
  }
  bool resetRequested() const { return shared.needReset.load(std::memory_order_relaxed); }
  template <class Target>
  void serveReset(Target& target) {
    if (resetRequested() && shared.needReset.exchange(false)) target.Reset();
  }
  template <class Target>
  void runNormal(Target& target, int64_t now);
  template <class Target, class Yield>
  bool runFullSpeed(Target& target, int64_t now, Yield& yield);
  void capLag(int64_t now);

  Shared& shared;
  Clock clock;
  BreakpointNotice notice;
  int64_t cpuT = 0;  // when the last processor tick fell due
  int64_t tmrT = 0;  // when the last timer clock fell due
  uint64_t cpuTicks = 0;
  uint64_t nextTick = 0;
  uint64_t batchTimerTicks = 0;
};

template <class Target, class Yield>
bool Pacer::RunBatch(Target& target, Yield yield) {
  const int64_t now = clock();
  if (shared.paused.load(std::memory_order_relaxed)) {
    // Nothing falls due while paused, so nothing is owed when the pause ends.
    cpuT = tmrT = now;
    serveReset(target);
    shared.batchTime.store(now, std::memory_order_relaxed);
    return false;
  }
  capLag(now);
  bool more = false;
  if (shared.fullSpeed.load(std::memory_order_relaxed)) {
    more = runFullSpeed(target, now, yield);
  } else {
    runNormal(target, now);
  }
  publishTimerTicks();
  shared.batchTime.store(cpuT, std::memory_order_relaxed);
  return more;
}

template <class Target>
void Pacer::runNormal(Target& target, int64_t now) {
  const int64_t cpuStep = shared.cpuClkPeriod.load(std::memory_order_relaxed) + kCpuTickCostNs;
  const int64_t tmrStep = shared.timerClkPeriod.load(std::memory_order_relaxed) + kTimerClkCostNs;
  // Full speed counts a tick per instruction, tens of millions a second, and leaves nextTick behind;
  // back at normal speed the instructions run on consecutive ticks until it catches up. Like a stall,
  // that lead is not repaid beyond kMaxCatchUpNs worth of ticks.
  const auto maxLead = static_cast<uint64_t>(kMaxCatchUpNs / cpuStep);
  if (cpuTicks > nextTick + maxLead) cpuTicks = nextTick + maxLead;
  for (;;) {
    // Ticks from here to the next instruction: up to nextTick, or the very next one while the lead lasts.
    const uint64_t ahead = nextTick > cpuTicks ? nextTick - cpuTicks : 1;
    if (resetRequested()) [[unlikely]] {
      // A reset follows the next tick, whether that tick runs an instruction or idles.
      if (cpuT + cpuStep > now) break;
      cpuT += cpuStep;
      timerUntil(target, cpuT, tmrStep);  // a timer clock due with a tick goes first
      ++cpuTicks;
      const bool on = ahead != 1 || instruction(target);
      serveReset(target);
      if (!on) return;
      continue;
    }
    const int64_t due = cpuT + static_cast<int64_t>(ahead) * cpuStep;
    if (due > now) break;
    timerUntil(target, due, tmrStep);
    cpuT = due;
    cpuTicks += ahead;
    if (!instruction(target)) return;  // the batch ends at a breakpoint hit
  }
  // The ticks left before now are idle ones; the timer clocks go on up to now.
  const int64_t idle = std::max<int64_t>(0, (now - cpuT) / cpuStep);
  cpuTicks += static_cast<uint64_t>(idle);
  cpuT += idle * cpuStep;
  timerUntil(target, now, tmrStep);
}

template <class Target, class Yield>
bool Pacer::runFullSpeed(Target& target, int64_t now, Yield& yield) {
  const int64_t tmrStep = shared.timerClkPeriod.load(std::memory_order_relaxed) + kTimerClkCostNs;
  const int64_t end = now + kFullSpeedBatchNs;
  const int64_t yieldFrom = now + kFullSpeedMinBatchNs;
  bool more = true;
  while (more) {
    timerUntil(target, now, tmrStep);
    uint64_t ran = 0;
    while (ran < kFullSpeedClockEvery) {
      const auto r = target.Do();
      ++ran;
      if ((r.value | r.kind) != 0 || r.tstates == 0 || resetRequested()) [[unlikely]] {
        const bool hit = r.value != 0 || r.kind != 0;
        if (hit && notice) notice(r.value, r.kind);
        serveReset(target);
        // A hit stops the batch; so does a step that ran nothing (the debugger holds the machine), which
        // would otherwise spin for the rest of the batch.
        if (hit || r.tstates == 0) {
          more = false;
          break;
        }
      }
    }
    cpuTicks += ran;
    now = clock();
    if (now >= end || (now >= yieldFrom && yield())) break;
  }
  timerUntil(target, now, tmrStep);
  cpuT = now;  // full speed owes no processor ticks when it ends
  return more;
}

// The screen loop's rhythm: one frame every kFrameIntervalNs from the start. A stall is not made up for
// with a burst of frames; the next one comes a whole interval after the late one.
class FrameClock {
 public:
  explicit FrameClock(int64_t start) : next(start + kFrameIntervalNs) {}
  // True when a frame has fallen due by `now`, which it then takes.
  bool Due(int64_t now) {
    if (now < next) return false;
    next += kFrameIntervalNs;
    if (next <= now) next = now + kFrameIntervalNs;
    return true;
  }

 private:
  int64_t next;
};

// Called by the emulator loop for each frame of the screen loop, with the machine lock held.
using FrameCall = std::function<void()>;

// The emulator loop: Start, then a batch under the lock every kWakeIntervalNs, or back to back at full
// speed, until stopped. The machine lock is first come, first served (machine::MachineMutex), so at full
// speed whoever asked for it during a batch has it before the next batch; a lock that tells how many
// threads wait for it (Waiting()) also cuts a full-speed batch short for them.
//
// The loop also keeps the screen loop's time: after the batch in which a frame falls due, still under
// the lock, it calls `frame`. The window then needs no timer of its own, and a frame that changes
// nothing on the screen costs no wake-up beyond the batches'.
template <class Target, class Lock>
void RunLoop(std::stop_token stop, Pacer& pacer, Lock& lock, Target& target, const Clock& clock,
             const FrameCall& frame = {}) {
  pacer.Start();
  int64_t next = clock();
  bool woken = false;
  FrameClock frames(next);
  while (!stop.stop_requested()) {
    bool more = false;
    int64_t now = 0;
    {
      std::lock_guard guard(lock);
      if constexpr (requires { lock.Waiting(); }) {
        more = pacer.RunBatch(target, [&lock] { return lock.Waiting() > 0; });
      } else {
        more = pacer.RunBatch(target);
      }
      now = clock();
      if (frame && frames.Due(now)) frame();
    }
    if (more) {
      next = now;  // normal speed takes up its rhythm from the end of full speed
      continue;
    }
    // A batch run early for a wake-up leaves the rhythm as it was: the planned one still comes.
    if (!woken) next += kWakeIntervalNs;
    if (next < now + kMinRestNs) next = now + kMinRestNs;
    woken = pacer.LoopWaker().SleepFor(stop, next - now);
  }
}

// A rate in MHz from a count over a period in milliseconds: counts per microsecond rounded to whole kHz,
// halves away from zero.
double Rate(uint64_t count, double periodMs);

// One nudge of each period towards 2.45..2.55 MHz and 1.47..1.53 MHz, never leaving its bounds.
void AdjustPeriods(Shared& shared, double freq, double freqTim);

// The screen loop's measurement state.
class Meter {
 public:
  Meter(Shared& theShared, int64_t now) : shared(theShared), timeStart(now) {}

  // The first interval starts now (when the screen loop starts).
  void Restart(int64_t now) { timeStart = now; }

  // Measures the rates since the last measurement, adjusts the periods, logs them and starts the next
  // interval. `cycles` is the computer's T-state count, `timerTicks` the shared count of timer clocks
  // (read now when not given); pass both with the time they stand for (Shared::batchTime). While paused
  // the periods stay as they are, so the machine resumes at its speed.
  void Measure(int64_t now, uint64_t cycles);
  void Measure(int64_t now, uint64_t cycles, uint64_t timerTicks);

  double Freq() const { return freq; }
  double FreqTim() const { return freqTim; }

 private:
  Shared& shared;
  uint64_t pre = 0;
  uint64_t preTim = 0;
  double freq = 0;
  double freqTim = 0;
  int64_t timeStart;
};

// The status line.
std::string formatLabel(int screenWidth, int screenHeight, double freq, double freqTim, std::string_view debuggerState);

}  // namespace emulator
