#include "machine/machine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "debug/debuger.h"
#include "testMachine.h"

namespace machine {
namespace {

namespace fdc = ruzoz240::fdc;
using ruzoz240::ComputerType;
using ruzoz240::testing::LogCapture;
using ruzoz240::testing::MachineTest;

class LockTest : public MachineTest {
 protected:
  LockTest() : machine(std::move(computer), debugger, {conf.FDC.FloppyB, conf.FDC.FloppyC}) {}
  debug::Debugger debugger;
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
  disk[3][7] = 0;
  fdc.SetSectors(0, disk);
  ASSERT_FALSE(machine.LoadFloppy(0));
  EXPECT_EQ(fdc.Sectors(0)[3][7], 0xA7);

  EXPECT_EQ(machine.SaveFloppy(2).message(), "DriveNo 2 out of range");
  EXPECT_EQ(machine.LoadFloppy(-1).message(), "DriveNo -1 out of range");
  EXPECT_TRUE(machine.LoadFloppy(1));  // no image file for drive C
}

// The drive's load gives the file worker's error unchanged.
TEST_F(LockTest, FloppyErrorsPassThrough) {
  LogCapture quiet;
  auto err = machine.LoadFloppy(0);
  ASSERT_TRUE(err);
  fdc::Disk disk = machine.UnlockedComputer().Fdc().Sectors(0);
  auto direct = loadFloppy(disk, conf.FDC.FloppyB);
  EXPECT_EQ(err.message(), direct.message());
}

// The configured paths are copied; power off and on keeps the drives' files as it keeps their disks.
TEST(MachineFiles, DriveFilesAreCopiedAndSurvivePowerOn) {
  DriveFiles files{"b.img", "c.img"};
  debug::Debugger debugger;
  Machine machine(ruzoz240::NewComputer(ruzoz240::testing::Roms()), debugger, files);
  files[0] = "changed";
  machine.With([](ComputerType& c) { c.PowerOn({}); });
  EXPECT_EQ(machine.Drive(0).file, "b.img");
  EXPECT_EQ(machine.Drive(1).file, "c.img");
}

// Writes one 512-byte sector of `fill` through the controller's ports, as the software does.
void WriteSector(ComputerType& c, int drive, uint8_t sector, uint8_t fill) {
  c.IOWrite(0x25, drive == 0 ? 0x04 : 0x00);
  c.IOWrite(0x21, 0);
  c.IOWrite(0x22, sector);
  c.IOWrite(0x20, 0xA0);
  for (size_t i = 0; i < fdc::kSectorSize; ++i) c.IOWrite(0x23, fill);
}

TEST_F(LockTest, InsertSaveAsAndNewBlankMoveTheDrivesFile) {
  LogCapture quiet;
  using ruzoz240::testing::WriteFile;
  const std::string mine = dir.file("mine.img"), other = dir.file("other.img");
  std::vector<uint8_t> image(fdc::kDiskBytes, 0x11);
  image[5 * 512] = 0x77;
  WriteFile(mine, image);
  auto sectors = [&](int d) { return machine.With([&](ComputerType& c) { return c.Fdc().Sectors(d); }); };

  ASSERT_FALSE(machine.InsertFloppy(1, mine));
  EXPECT_EQ(machine.Drive(1).file, mine);
  EXPECT_FALSE(machine.Drive(1).modified);
  EXPECT_EQ(sectors(1)[5][0], 0x77);

  // The software writes a sector: the drive is modified until it is saved, and the save goes to the
  // inserted file.
  machine.With([](ComputerType& c) { WriteSector(c, 1, 1, 0x5A); });
  EXPECT_TRUE(machine.Drive(1).modified);
  EXPECT_FALSE(machine.Drive(0).modified);
  ASSERT_FALSE(machine.SaveFloppy(1));
  EXPECT_FALSE(machine.Drive(1).modified);
  image.assign(512, 0x5A);
  image.resize(fdc::kDiskBytes, 0x11);
  image[5 * 512] = 0x77;
  EXPECT_EQ(testsupport::ReadFile(mine), image);

  // Save as: the other file gets the disk and becomes the drive's file.
  machine.With([](ComputerType& c) { WriteSector(c, 1, 2, 0x6B); });
  ASSERT_FALSE(machine.SaveFloppyAs(1, other));
  EXPECT_EQ(machine.Drive(1).file, other);
  EXPECT_FALSE(machine.Drive(1).modified);
  EXPECT_EQ(testsupport::ReadFile(other)[512], 0x6B);
  EXPECT_EQ(testsupport::ReadFile(mine)[512], 0x11);

  // A file that cannot be read as an image changes nothing: not the disk, not the drive's file. A FIFO
  // is refused at once instead of waiting for a writer.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  for (const std::string& bad : {dir.file("missing.img"), dir.path().string(), dir.file("fifo")}) {
    LogCapture log;
    const common::Error err = machine.InsertFloppy(1, bad);
    ASSERT_TRUE(err) << bad;
    EXPECT_EQ(machine.Drive(1).file, other);
    EXPECT_EQ(sectors(1)[1][0], 0x6B);
    // The load's own lines: which file, then why it did not open.
    EXPECT_THAT(log.Messages(),
                ::testing::ElementsAre("D: Load Floppy content from file " + bad + ".", "E: " + err.message()));
  }

  // Nor does a short image: half a new image over the old disk, under the new name, would be neither.
  WriteFile(dir.file("short.img"), std::vector<uint8_t>(1000, 0x22));
  EXPECT_EQ(machine.InsertFloppy(1, dir.file("short.img")).message(),
            dir.file("short.img") + ": too short for a disk image (1000 of 737280 bytes)");
  EXPECT_EQ(machine.Drive(1).file, other);
  EXPECT_EQ(sectors(1)[1][0], 0x6B);

  // A new blank disk: the file holds 737,280 bytes of E5h and is in the drive.
  ASSERT_FALSE(machine.NewBlankFloppy(0, dir.file("blank.img")));
  EXPECT_EQ(testsupport::ReadFile(dir.file("blank.img")), std::vector<uint8_t>(fdc::kDiskBytes, 0xE5));
  EXPECT_EQ(machine.Drive(0).file, dir.file("blank.img"));
  EXPECT_EQ(sectors(0)[1439], std::vector<uint8_t>(512, 0xE5));
  EXPECT_TRUE(machine.NewBlankFloppy(0, dir.file("no/such/folder/x.img")));
  EXPECT_EQ(machine.Drive(0).file, dir.file("blank.img"));

  EXPECT_EQ(machine.InsertFloppy(2, mine).message(), "DriveNo 2 out of range");
  EXPECT_EQ(machine.SaveFloppyAs(-1, mine).message(), "DriveNo -1 out of range");
}

}  // namespace
}  // namespace machine
