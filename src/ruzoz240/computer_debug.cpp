// The step-mode path of Do: the debugger's breakpoint, history and single-step logic goes here.

#include "ruzoz240/computer.h"

namespace ruzoz240 {

DoResult ComputerType::doStepMode() {
  // Placeholder until the debugger's step logic lands: runs like the free path.
  const uint32_t t = cpu.RunInstruction().tstates;
  addTStates(t);
  return {t, 0, 0};
}

}  // namespace ruzoz240
