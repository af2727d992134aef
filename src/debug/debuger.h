#pragma once

#include <cstdint>
#include <memory>

namespace debug {

// The debugger: execution modes, and (further on) breakpoint tables and CPU history.
// Every access happens under the machine lock; the fields are plain values.
class Debugger {
 public:
  Debugger() = default;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // Switching step mode on always starts in the Step state; switching it off ends run mode too.
  void SetStepMode(bool step) {
    runMode_ = false;
    stepMode_ = step;
  }
  bool StepMode() const { return stepMode_; }

  // Run mode restarts the step count, so the first step after "run" is not checked.
  void SetRunMode(bool run) {
    if (run) runInst_ = 0;
    runMode_ = run;
  }
  bool RunMode() const { return runMode_; }

  void SetDoStep(bool on) { doStep_ = on; }
  // A requested step is taken once.
  bool DoStep() {
    if (!doStep_) return false;
    doStep_ = false;
    return true;
  }

  uint64_t RunInst() { return runInst_++; }

  void SetBreakpointsEnabled(bool enabled) { breakpointsEnabled_ = enabled; }
  bool BreakpointsEnabled() const { return breakpointsEnabled_; }

 private:
  bool stepMode_ = false;
  bool doStep_ = false;
  bool runMode_ = false;
  uint64_t runInst_ = 0;
  bool breakpointsEnabled_ = false;
};

// The one debugger of the process, in the Off state.
std::unique_ptr<Debugger> NewDebugger();

}  // namespace debug
