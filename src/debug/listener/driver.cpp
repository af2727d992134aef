/*
 * Steps the machine on a thread that the constructor starts and the destructor joins. The hook
 * runs on that thread while the machine lock is held.
 */
#include "debug/listener/driver.h"

#include <chrono>
#include <mutex>

namespace debug::listener {

EmulatorDriver::EmulatorDriver(ruzoz240::Machine& machine, Hook hook, int batch)
    : machine_(machine), hook_(std::move(hook)), batch_(batch) {
  thread_ = std::thread([this] {
    while (!stop_.load()) {
      {
        std::lock_guard lock(machine_.Mutex());
        auto& c = machine_.UnlockedComputer();
        for (int i = 0; i < batch_; ++i) {
          ruzoz240::DoResult r = c.Do();
          if (r.value != 0 || r.kind != 0) {
            hook_(c, r.value, r.kind);
            // Ends this batch only; the next pass steps the machine again.
            break;  // the machine has stopped
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

EmulatorDriver::~EmulatorDriver() {
  // Read only between batches, so the join can wait for a whole batch and a sleep.
  stop_ = true;
  thread_.join();
}

}  // namespace debug::listener
