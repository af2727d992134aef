#pragma once
// The machine: the computer, the debugger attached to it, the machine lock and the files (the drives'
// image files, snapshots, memory dumps and program files; the file layer itself is machine/files.h). It models no
// hardware; it decides what runs under the lock and what outside it. Called by start-up, the window, the emulator loop
// and the remote server.
//
// The machine lock. One mutex guards the computer with its memory, core, chips and latches, the
// debugger's tables and the drives' file names.
//
// The rule: the emulator thread holds Mutex() for one batch of ticks and releases it between batches;
// every other access (a remote command, a toolbar action, a key press, a frame capture) holds it for the
// whole operation, through With().

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "common/error.h"
#include "debug/debuger.h"
#include "machine/files.h"
#include "machine/program.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/snapshot.h"

namespace machine {

using ruzoz240::ComputerType;

// The machine lock: first come, first served. A thread that waits for it is let in before any thread
// that asks later, so the emulator thread, which asks again right after each batch, cannot keep a remote
// command or a key press waiting beyond the batch that is running. Uncontended it costs two plain mutex
// round trips; a waiter is handed the lock directly.
class MachineMutex {
 public:
  void lock() {
    std::unique_lock guard(m);
    if (!held) {
      held = true;
      return;
    }
    Waiter self;
    (tail ? tail->next : head) = &self;
    tail = &self;
    waiting.fetch_add(1, std::memory_order_relaxed);
    self.cv.wait(guard, [&self] { return self.granted; });
  }
  bool try_lock() {
    std::lock_guard guard(m);
    if (held) return false;
    held = true;
    return true;
  }
  void unlock() {
    std::lock_guard guard(m);
    Waiter* next = head;
    if (next == nullptr) {
      held = false;
      return;
    }
    head = next->next;
    if (head == nullptr) tail = nullptr;
    waiting.fetch_sub(1, std::memory_order_relaxed);
    next->granted = true;  // the lock stays held: it passes to the waiter
    // Under m: the waiter's record lives on its stack until it has seen `granted`, which needs m.
    next->cv.notify_one();
  }
  // How many threads wait for the lock. Lock-free, so the holder can ask it often (the full-speed batch
  // does, to let a waiter in promptly); the count is changed under the inner mutex.
  int Waiting() const { return waiting.load(std::memory_order_relaxed); }

 private:
  struct Waiter {
    std::condition_variable cv;
    Waiter* next = nullptr;
    bool granted = false;
  };
  mutable std::mutex m;
  bool held = false;
  Waiter* head = nullptr;  // the queue of waiters, oldest first
  Waiter* tail = nullptr;
  std::atomic<int> waiting{0};
};

// The image files of drive B (0) and drive C (1), as configured.
using DriveFiles = std::array<std::string, ruzoz240::fdc::kDrives>;

class Machine {
 public:
  // Attaches the debugger to the computer: from here on its step modes own the computer's steps.
  Machine(std::unique_ptr<ComputerType> theComputer, debug::Debugger& theDebugger, DriveFiles theFiles = {})
      : computer(std::move(theComputer)), debugger(theDebugger), files(std::move(theFiles)) {
    debugger.Attach(*computer);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Runs f(ComputerType&) under the lock and gives back what it gives. Do not call With() again from f.
  template <class F>
  decltype(auto) With(F&& f) {
    std::lock_guard lock(mutex);
    return std::forward<F>(f)(*computer);
  }

  // Floppy image files are read and written outside the lock: the sectors are copied under it. Drive 0
  // is B, drive 1 is C.
  //
  // To and from the drive's own file. A load that fails (a file that cannot be opened or read, an empty
  // or short image, one larger than any disk) changes nothing.
  common::Error SaveFloppy(int drive);
  common::Error LoadFloppy(int drive);
  // Saves a drive to another file, which becomes the drive's file.
  common::Error SaveFloppyAs(int drive, const std::string& file);
  // Loads a drive from any image file as LoadFloppy does; once it has loaded, it is the drive's file: the
  // drive's saves go there and its loads come from there.
  common::Error InsertFloppy(int drive, const std::string& file);
  // Writes a blank image (737,280 bytes of E5h, an empty disk) to the file and inserts it.
  common::Error NewBlankFloppy(int drive, const std::string& file);

  struct DriveState {
    std::string file;
    bool modified = false;  // the software wrote to it after its last load or save
  };
  DriveState Drive(int drive);

  // Snapshot files are read, decoded, encoded and written outside the lock; it is held only to take the
  // registers and memory or to apply them. A load that fails changes nothing.
  common::Error SaveSnapshot(const std::string& fileName) {
    const ruzoz240::Snapshot snap = With([](ComputerType& c) { return c.TakeSnapshot(); });
    return WriteSnapshot(fileName, snap);
  }
  common::Error LoadSnapshot(const std::string& fileName) {
    auto snap = ReadSnapshot(fileName);
    if (!snap) return snap.error();
    With([&](ComputerType& c) { c.ApplySnapshot(*snap); });
    return {};
  }

  // Memory files, written through the atomic writer outside the lock; the bytes are taken under it.
  //
  // The visible bytes start .. start+length-1 to "dump.dat" in the working folder. The end wraps:
  // nothing is written unless (start + length) mod 10000h lies above start, so the byte at FFFFh is never
  // dumped. Outcomes are logged.
  void Dump(uint16_t start, uint16_t length);
  // `count` visible bytes from `start` on (the address wrapping after FFFFh) to a file of the client's.
  common::Error SaveMemory(const std::string& fileName, uint16_t start, size_t count);

  // A program file of the given kind (machine/program.h), read and checked whole before anything
  // changes: a .com at 0100h with PC = 0100h, the SP the CCP gives a program and 0000h (the warm boot)
  // as its return address, and page zero's command tail and file control blocks as an empty command line
  // leaves them; Intel HEX records where they say; a raw image at 0000h; a snapshot as LoadSnapshot.
  // Registers other than PC and SP stay.
  common::Error LoadProgram(const std::string& fileName, ProgramKind kind);
  // A file's bytes (at most 64 KB, the whole address space) into memory from `start` on, the address
  // wrapping after FFFFh; gives how many there were.
  common::Result<size_t> LoadMemory(const std::string& fileName, uint16_t start);

  // For the emulator thread's batch lock.
  MachineMutex& Mutex() { return mutex; }
  // Only for code that already holds Mutex().
  ComputerType& UnlockedComputer() { return *computer; }
  // Its tables are guarded by the same lock.
  debug::Debugger& Debugger() { return debugger; }

 private:
  MachineMutex mutex;
  std::unique_ptr<ComputerType> computer;
  debug::Debugger& debugger;
  DriveFiles files;
};

}  // namespace machine
