#pragma once
// A mutex that counts the threads waiting for it. A thread that takes it again and again in long stretches
// (the emulator loop at full speed) uses the count to step aside after each stretch until those waiters
// have had their turn: a plain mutex gives no such promise, since the thread that unlocks usually locks
// again before a woken waiter is even running.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace common {

class HandoffMutex {
 public:
  void lock() {
    if (mutex_.try_lock()) return;
    waiting_.fetch_add(1, std::memory_order_relaxed);
    mutex_.lock();
    served_.fetch_add(1, std::memory_order_relaxed);
    waiting_.fetch_sub(1, std::memory_order_relaxed);
  }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock() { mutex_.unlock(); }

  // Threads blocked in lock() now.
  int Waiting() const { return waiting_.load(std::memory_order_relaxed); }
  // How many times a thread that had to wait has got the mutex.
  uint64_t Served() const { return served_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::atomic<int> waiting_{0};
  std::atomic<uint64_t> served_{0};
};

}  // namespace common
