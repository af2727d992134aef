/*
 * Holds the emulated clocks near their target rates by feedback. Meter turns the counts since its
 * last measurement into MHz, and AdjustPeriods moves the shared tick periods by one step, which
 * Pacer's later batches load. Pacer::Start sets the periods and both time lines before the first
 * batch.
 */
#include "emulator.h"

#include <fmt/format.h>

#include <cmath>

#include "logger/logger.h"

namespace emulator {

Shared& SharedState() {
  static Shared shared;
  return shared;
}

void Pacer::Start() {
  shared.cpuClkPeriod.store(kInitialCpuClkPeriod);
  shared.timerClkPeriod.store(kInitialTimerClkPeriod);
  cpuT = tmrT = clock();
  cpuTicks = 0;
  nextTick = 0;
  shared.batchTime.store(cpuT, std::memory_order_relaxed);
}

void Pacer::capLag(int64_t now) {
  // Moves a time line forward only when it lags too far: after a 50 ms stall it lands 20 ms before
  // now, and the other 30 ms are dropped.
  cpuT = std::max(cpuT, now - kMaxCatchUpNs);
  tmrT = std::max(tmrT, now - kMaxCatchUpNs);
}

double Rate(uint64_t count, double periodMs) {
  if (periodMs <= 0) return 0;
  // Counts per millisecond are kHz: 2,500,400 over 1000 ms is 2500.4, rounded to 2500, giving 2.5
  // MHz.
  return std::round(static_cast<double>(count) / periodMs) / 1000;
}

void AdjustPeriods(Shared& shared, double freq, double freqTim) {
  const int64_t cpu = shared.cpuClkPeriod.load();
  // A longer period slows the ticks: at 2.60 MHz a period of 221 becomes 222, spacing them 401 ns
  // apart instead of 400. Rates from 2.45 to 2.55 change nothing.
  if (freq > 2.55 && cpu < kMaxCpuClkPeriod) {
    shared.cpuClkPeriod.fetch_add(1);
  } else if (freq < 2.45 && cpu > kMinCpuClkPeriod) {
    shared.cpuClkPeriod.fetch_sub(1);
  }
  const int64_t tmr = shared.timerClkPeriod.load();
  if (freqTim > 1.53 && tmr < kMaxTimerClkPeriod) {
    shared.timerClkPeriod.fetch_add(1);
  } else if (freqTim < 1.47 && tmr > kMinTimerClkPeriod) {
    shared.timerClkPeriod.fetch_sub(1);
  }
}

void Meter::Measure(int64_t now, uint64_t cycles) {
  Measure(now, cycles, shared.timerTicks.load());
}

void Meter::Measure(int64_t now, uint64_t cycles, uint64_t timerTicks) {
  const double period = static_cast<double>(now - timeStart) / 1'000'000;
  // After a processor reset the count starts again from 0; count from there rather than taking the
  // wrapped difference as an enormous rate.
  const uint64_t ran = cycles >= pre ? cycles - pre : cycles;
  freq = Rate(ran, period);
  freqTim = Rate(timerTicks - preTim, period);
  if (!shared.paused.load()) AdjustPeriods(shared, freq, freqTim);
  LOG_D("Cpu clk period: {}, Timer clock period: {}, period: {:1.3f}", shared.cpuClkPeriod.load(),
        shared.timerClkPeriod.load(), period);
  pre = cycles;
  preTim = timerTicks;
  timeStart = now;
}

std::string formatLabel(int screenWidth, int screenHeight, double freq, double freqTim,
                        std::string_view debuggerState) {
  return fmt::format("Screen size: {}x{} | Fcpu: {:1.2f}MHz | Ftmr: {:1.2f}MHz | Debugger: {}", screenWidth,
                     screenHeight, freq, freqTim, debuggerState);
}

}  // namespace emulator
