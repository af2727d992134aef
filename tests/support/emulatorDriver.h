#pragma once
// Plays the emulator thread for the remote debugger's tests and benchmark: locks the machine, runs a
// batch of Do calls, hands a breakpoint stop to the notice hook, unlocks and sleeps about 1 ms.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "machine/machine.h"
#include "ruzoz240/computer.h"

namespace testsupport {

class EmulatorDriver {
 public:
  using Hook = std::function<void(ruzoz240::ComputerType&, uint16_t, uint8_t)>;

  EmulatorDriver(machine::Machine& theMachine, Hook theHook, int theBatch = 300)
      : machine(theMachine), hook(std::move(theHook)), batch(theBatch) {
    thread = std::thread([this] { run(); });
  }
  ~EmulatorDriver() {
    stop = true;
    thread.join();
  }
  EmulatorDriver(const EmulatorDriver&) = delete;
  EmulatorDriver& operator=(const EmulatorDriver&) = delete;

 private:
  void run() {
    while (!stop.load()) {
      {
        std::lock_guard lock(machine.Mutex());
        auto& c = machine.UnlockedComputer();
        for (int i = 0; i < batch; ++i) {
          ruzoz240::DoResult r = c.Do();
          if (r.value != 0 || r.kind != 0) {
            hook(c, r.value, r.kind);
            break;  // the machine has stopped
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  machine::Machine& machine;
  Hook hook;
  int batch;
  std::atomic<bool> stop{false};
  std::thread thread;
};

}  // namespace testsupport
