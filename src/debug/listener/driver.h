#pragma once
// Plays the emulator thread for the remote debugger's tests, fuzzer and benchmark: locks the machine, runs
// a batch of Do calls, hands a breakpoint stop to the notice hook, unlocks and sleeps about 1 ms.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "ruzoz240/machine.h"

namespace debug::listener {

class EmulatorDriver {
 public:
  using Hook = std::function<void(ruzoz240::ComputerType&, uint16_t, uint8_t)>;
  EmulatorDriver(ruzoz240::Machine& machine, Hook hook, int batch = 300);
  ~EmulatorDriver();
  EmulatorDriver(const EmulatorDriver&) = delete;
  EmulatorDriver& operator=(const EmulatorDriver&) = delete;

 private:
  ruzoz240::Machine& machine_;
  Hook hook_;
  int batch_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace debug::listener
