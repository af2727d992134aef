#pragma once
// The machine lock. One mutex guards the computer with its memory, core, chips and latches, and the
// debugger's tables.
//
// The rule: the emulator thread holds Mutex() for one batch of ticks and releases it between batches;
// every other access (a remote command, a toolbar action, a key press, a frame capture) holds it for the
// whole operation, through With(). At full speed the emulator thread takes the lock back right after each
// batch; the lock counts its waiters, so the loop can let them in first (see emulator::RunLoop).

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "common/error.h"
#include "common/handoff_mutex.h"
#include "debug/debuger.h"
#include "ruzoz240/computer.h"

namespace ruzoz240 {

class Machine {
 public:
  Machine(std::unique_ptr<ComputerType> computer, debug::Debugger& debugger)
      : computer_(std::move(computer)), debugger_(debugger) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs f(ComputerType&) under the lock and gives back what it gives. Do not call With() again from f.
  template <class F>
  decltype(auto) With(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(*computer_);
  }

  // Floppy image files are read and written outside the lock: the sectors are copied under it.
  common::Error SaveFloppy(int drive) {
    if (drive < 0 || drive >= fdc::kDrives) return common::Error(fmt::format("DriveNo {} out of range", drive));
    auto disk = std::make_unique<fdc::Disk>();
    std::string file;
    With([&](ComputerType& c) {
      *disk = c.Fdc().Sectors(drive);
      file = c.Fdc().FloppyFile(drive);
    });
    return fdc::saveFloppy(*disk, file);
  }
  // A short image loads what it holds, as the controller's own load does.
  common::Error LoadFloppy(int drive) {
    if (drive < 0 || drive >= fdc::kDrives) return common::Error(fmt::format("DriveNo {} out of range", drive));
    auto disk = std::make_unique<fdc::Disk>();
    std::string file;
    With([&](ComputerType& c) {
      *disk = c.Fdc().Sectors(drive);
      file = c.Fdc().FloppyFile(drive);
    });
    common::Error err = fdc::loadFloppy(*disk, file);
    With([&](ComputerType& c) { c.Fdc().SetSectors(drive, *disk); });
    return err;
  }

  // For the emulator thread's batch lock.
  common::HandoffMutex& Mutex() { return mutex_; }
  // Only for code that already holds Mutex().
  ComputerType& UnlockedComputer() { return *computer_; }
  // Its tables are guarded by the same lock.
  debug::Debugger& Debugger() { return debugger_; }

 private:
  common::HandoffMutex mutex_;
  std::unique_ptr<ComputerType> computer_;
  debug::Debugger& debugger_;
};

}  // namespace ruzoz240
