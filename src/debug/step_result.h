#pragma once
// What one step of the machine did, as the computer's Do gives it: (t, 0, 0) an instruction of t
// T-states ran; (0, n, 0) numbered breakpoint n holds and the instruction was not run; (t, address, kind)
// the instruction ran and one of its accesses matched a memory breakpoint; (0, 0, 0) in step mode, no
// step was due.

#include <cstdint>

namespace debug {

struct StepResult {
  uint32_t tstates = 0;
  uint16_t value = 0;
  uint8_t kind = 0;

  bool operator==(const StepResult&) const = default;
};

}  // namespace debug
