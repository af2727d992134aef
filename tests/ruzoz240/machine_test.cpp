/*
 * Checks that work on the computer is serialised by the machine's mutex, that this mutex serves
 * waiters in arrival order, and that floppy sectors survive a save and a load. Callers either pass
 * a function to With, which holds the lock while it runs, or lock Mutex() themselves and then use
 * UnlockedComputer(). The fixture moves its computer into the machine, so the tests reach it
 * through machine from then on.
 */
#include "ruzoz240/machine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_machine.h"

namespace ruzoz240 {
namespace {

using testing::LogCapture;
using testing::MachineTest;

class LockTest : public MachineTest {
 protected:
  LockTest() : machine(std::move(computer), debugger) {}
  Machine machine;
};

TEST_F(LockTest, WithRunsUnderTheLockAndGivesTheResult) {
  const int width = machine.With([&](ComputerType& c) {
    EXPECT_FALSE(machine.Mutex().try_lock());
    return c.ScreenWidth();
  });
  EXPECT_EQ(width, 512);
  ASSERT_TRUE(machine.Mutex().try_lock());
  machine.Mutex().unlock();
  EXPECT_EQ(&machine.Debugger(), &debugger);
}

// Writers on several threads and an emulator-style batch loop never lose an update.
TEST_F(LockTest, ConcurrentOperationsAreSerialised) {
  machine.With([](ComputerType& c) {
    c.IOWrite(0xC3, 0x80);
    c.IOWrite(0xC1, 0x10);
    c.MemWrite(0x8000, 0);
  });
  constexpr int kRounds = 2000;
  // The read and the write are separate calls, so the lock must span both: otherwise two threads
  // could each read 5 and each write 6.
  auto bump = [](ComputerType& c) { c.MemWrite(0x8000, static_cast<uint8_t>(c.MemRead(0x8000) + 1)); };
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) machine.With(bump);
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      std::lock_guard batch(machine.Mutex());
      bump(machine.UnlockedComputer());
    }
  });
  for (auto& t : threads) t.join();
  // With every thread joined, reading without the lock is fine. The counter is one byte, so 8000
  // increments leave 8000 mod 256 = 64.
  EXPECT_EQ(machine.UnlockedComputer().MemRead(0x8000), static_cast<uint8_t>(4 * kRounds));
}

// The emulator thread asks for the lock again right after each batch; whoever waited during the batch
// goes first, in the order they came.
TEST(MachineMutex, WaitersGoFirstInTheOrderTheyCame) {
  MachineMutex m;
  std::vector<int> order;  // changed only under m
  m.lock();
  auto waiter = [&](int id) {
    return std::thread([&, id] {
      m.lock();
      order.push_back(id);
      m.unlock();
    });
  };
  // Starting the second thread only once the first is counted as waiting fixes the arrival order;
  // the bounded loop turns a hang into a failed assertion.
  auto waitFor = [&](int n) {
    for (int i = 0; i < 100000 && m.Waiting() != n; ++i) std::this_thread::yield();
    ASSERT_EQ(m.Waiting(), n);
  };
  std::thread a = waiter(1);
  waitFor(1);
  std::thread b = waiter(2);
  waitFor(2);
  EXPECT_FALSE(m.try_lock());
  m.unlock();
  // Both waiters are still queued or being served here, so 0 must come last.
  m.lock();
  order.push_back(0);
  m.unlock();
  a.join();
  b.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  EXPECT_TRUE(m.try_lock());
  m.unlock();
}

TEST_F(LockTest, FloppyRoundTripOutsideTheLock) {
  LogCapture quiet;
  auto& fdc = machine.UnlockedComputer().Fdc();
  fdc::Disk disk = fdc.Sectors(0);
  disk[3][7] = 0xA7;
  fdc.SetSectors(0, disk);
  ASSERT_FALSE(machine.SaveFloppy(0));
  // Wiping the byte in the drive means that only the saved image can bring A7h back.
  disk[3][7] = 0;
  fdc.SetSectors(0, disk);
  ASSERT_FALSE(machine.LoadFloppy(0));
  EXPECT_EQ(fdc.Sectors(0)[3][7], 0xA7);

  EXPECT_EQ(machine.SaveFloppy(2).message(), "DriveNo 2 out of range");
  EXPECT_EQ(machine.LoadFloppy(-1).message(), "DriveNo -1 out of range");
  EXPECT_TRUE(machine.LoadFloppy(1));  // no image file for drive C
}

}  // namespace
}  // namespace ruzoz240
