/*
 * Runs floppy saves and loads against real files in a temporary directory and compares three
 * things: the bytes on disk, the error returned and the exact log lines. The first fixture builds
 * a machine whose two drives point at files that do not exist yet, so a test writes an image first
 * or relies on its absence. The second starts from an existing image and calls the save worker
 * directly, replacing single system calls to make a chosen step fail. Its recurring check is that
 * a failed save leaves the previous image and no extra directory entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "debug/debuger.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "support/failingOps.h"
#include "support/logCapture.h"
#include "support/tempDir.h"

// Floppy image files: a drive's loads and saves through the machine, and the file workers beneath them.

namespace machine {
namespace {

using namespace ruzoz240::fdc;

namespace fs = std::filesystem;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The i * 31 term alone repeats every 256 bytes, so i >> 9 mixes in the sector number and a
// swapped or shifted sector shows up. With salt 1, the first byte of sector 3 (i = 1536) is 0 ^ 3
// ^ 1 = 2. The salt keeps the images of different tests apart.
std::vector<uint8_t> Pattern(size_t n, uint8_t salt) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 31) ^ (i >> 9) ^ salt);
  return v;
}

// Opening for output truncates an existing file, and the stream's destructor flushes and closes
// it, so the bytes can be read back as soon as this returns.
void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using testsupport::ReadFile;

// Joins the sectors in disk order, each with its own length, so the result is longer than
// kDiskBytes when some sectors are longer than 512 bytes.
std::vector<uint8_t> Flatten(const Disk& d) {
  std::vector<uint8_t> out;
  for (const auto& s : d) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// Fills with E5h, the same byte the drives' disks hold in these tests before anything is loaded.
Disk BlankDisk() {
  Disk d;
  for (auto& s : d) s.assign(kSectorSize, 0xE5);
  return d;
}

// Gives each test its own directory and machine. The debugger is declared before the machine,
// which keeps a reference to it, so it is destroyed after the machine.
class ImageTest : public ::testing::Test {
 protected:
  ImageTest() {
    // mkdtemp writes the final name over the X's in place, so the template has to be a modifiable
    // string and not a temporary or a literal.
    std::string templ = (fs::temp_directory_path() / "fdc-image-XXXXXX").string();
    dir = mkdtemp(templ.data());
    floppyB = (dir / "b.img").string();
    floppyC = (dir / "c.img").string();
    // Two zero-filled 8 KB ROM images are enough here, because no test in this fixture runs the
    // processor.
    const ruzoz240::RomImages roms{std::vector<uint8_t>(0x2000), std::vector<uint8_t>(0x2000)};
    machine = std::make_unique<Machine>(ruzoz240::NewComputer(roms), debugger, DriveFiles{floppyB, floppyC});
  }
  ~ImageTest() override { fs::remove_all(dir); }

  // Sorted because directory iteration has no fixed order. Names that begin with a dot are listed
  // too, so a leftover temporary such as .b.img.tmp-... would appear.
  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Reads the controller without taking the machine's lock, which works here because the tests use
  // the machine from one thread only.
  const FloppyDriveController& Fdc() { return machine->UnlockedComputer().Fdc(); }

  fs::path dir;
  std::string floppyB, floppyC;
  debug::Debugger debugger;
  std::unique_ptr<Machine> machine;
};

TEST_F(ImageTest, FullImageLoadsAndSavesBackIdentically) {
  const std::vector<uint8_t> image = Pattern(kDiskBytes, 1);
  WriteFile(floppyB, image);
  testsupport::LogCapture log;
  EXPECT_FALSE(machine->LoadFloppy(0));
  EXPECT_THAT(log.Messages(), ElementsAre("D: Load Floppy content from file " + floppyB + "."));
  EXPECT_EQ(Flatten(Fdc().Sectors(0)), image);
  EXPECT_THAT(Flatten(Fdc().Sectors(1)), Each(0xE5));
  log.Clear();
  // With the source file gone, the image compared below can only have come from the drive's disk.
  fs::remove(floppyB);
  EXPECT_FALSE(machine->SaveFloppy(0));
  EXPECT_THAT(log.Messages(), ElementsAre("D: Save Floppy to file " + floppyB + "."));
  EXPECT_EQ(ReadFile(floppyB), image);
  EXPECT_THAT(DirEntries(), ElementsAre("b.img"));
}

// Drive 1 is tied to floppyC, which this fixture never creates. The load line is logged before the
// open is tried, so both lines appear, in that order.
TEST_F(ImageTest, MissingFileGivesOpenErrorAndKeepsDisk) {
  testsupport::LogCapture log;
  common::Error err = machine->LoadFloppy(1);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "open " + floppyC + ": No such file or directory");
  EXPECT_THAT(log.Messages(), ElementsAre("D: Load Floppy content from file " + floppyC + ".", "E: " + err.message()));
  EXPECT_THAT(Flatten(Fdc().Sectors(1)), Each(0xE5));
}

// The reader fills the records the image covers and says where it ended; the drive takes nothing of a
// load that fails, so a short image leaves the drive's disk as it was.
TEST_F(ImageTest, ShortImageFillsWhatItCoversThenEndsAndTheDriveKeepsItsDisk) {
  // 1000 bytes are one full sector of 512 and 488 bytes of the next. Sector 1 is therefore
  // reported with 488 and sector 2 with 0, after which the reader stops instead of logging the
  // other 1437 sectors.
  const std::vector<uint8_t> image = Pattern(1000, 2);
  WriteFile(floppyB, image);
  const std::string ended = floppyB + ": too short for a disk image (1000 of 737280 bytes)";
  // A copy of the drive's disk, so calling the worker directly shows the partial fill without
  // touching the drive.
  Disk d = Fdc().Sectors(0);
  testsupport::LogCapture log;
  common::Error err = loadFloppy(d, floppyB);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), ended);
  EXPECT_THAT(
      log.Messages(),
      ElementsAre("D: Load Floppy content from file " + floppyB + ".", "E: Load floppy error, sector size: 488 <> 512",
                  "E: Load floppy error, sector size: 0 <> 512", "E: Load floppy content failed:" + ended));
  EXPECT_EQ(d[0], std::vector<uint8_t>(image.begin(), image.begin() + 512));
  EXPECT_EQ(std::vector<uint8_t>(d[1].begin(), d[1].begin() + 488),
            std::vector<uint8_t>(image.begin() + 512, image.end()));
  EXPECT_THAT(std::vector<uint8_t>(d[1].begin() + 488, d[1].end()), Each(0xE5));
  EXPECT_THAT(d[2], Each(0xE5));

  // The same file through the machine gives the same error, yet even sector 0, which was read in
  // full, is not taken over.
  EXPECT_EQ(machine->LoadFloppy(0).message(), ended);
  for (const auto& sector : Fdc().Sectors(0)) EXPECT_THAT(sector, Each(0xE5));
}

TEST_F(ImageTest, LongImageIgnoresExtraBytes) {
  // 800000 bytes are 62720 more than a disk holds. The surplus is neither an error nor worth a log
  // line: the only line is the one that announces the load.
  const std::vector<uint8_t> image = Pattern(800000, 3);
  WriteFile(floppyB, image);
  testsupport::LogCapture log;
  EXPECT_FALSE(machine->LoadFloppy(0));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(Flatten(Fdc().Sectors(0)), std::vector<uint8_t>(image.begin(), image.begin() + kDiskBytes));
}

// The number is checked before anything is logged or opened, so the log and the directory both
// stay empty. Valid drives are 0 and 1; -1 covers the lower bound.
TEST_F(ImageTest, DriveNumberOutOfRangeTouchesNothing) {
  testsupport::LogCapture log;
  for (int drive : {2, 3, -1}) {
    common::Error l = machine->LoadFloppy(drive);
    common::Error s = machine->SaveFloppy(drive);
    ASSERT_TRUE(l);
    ASSERT_TRUE(s);
    EXPECT_EQ(l.message(), fmt::format("DriveNo {} out of range", drive));
    EXPECT_EQ(s.message(), l.message());
  }
  EXPECT_THAT(log.lines, IsEmpty());
  EXPECT_THAT(DirEntries(), IsEmpty());
}

// A sector length other than 512 is logged at level E but does not fail the save: the call returns
// no error and writes the sector in full.
TEST_F(ImageTest, LongSectorsFromWriteTrackAreSavedWithTheirLength) {
  Disk d = BlankDisk();
  for (size_t k = 0; k < 9; ++k) d[k] = Pattern(1024, static_cast<uint8_t>(k));
  testsupport::LogCapture log;
  EXPECT_FALSE(saveFloppy(d, floppyB));
  std::vector<std::string> want{"D: Save Floppy to file " + floppyB + "."};
  for (int k = 0; k < 9; ++k) want.push_back(fmt::format("E: Save floppy error, sector {} size: 1024 <> 512", k));
  EXPECT_EQ(log.Messages(), want);
  // 9 * 1024 + 1431 * 512 = 9216 + 732672 = 741888 bytes, against 737280 for a disk of 512-byte
  // sectors.
  EXPECT_EQ(fs::file_size(floppyB), 741888u);
  EXPECT_EQ(ReadFile(floppyB), Flatten(d));
  // Loading reads each record with the length it has now.
  Disk back = d;
  // Clears the contents but keeps the lengths, since the file itself does not record where one
  // sector ends and the next begins.
  for (auto& s : back) std::fill(s.begin(), s.end(), 0);
  EXPECT_FALSE(loadFloppy(back, floppyB));
  EXPECT_TRUE(back == d);
}

// A save never destroys the disk image it replaces.
class SaveMend : public ImageTest {
 protected:
  // The old image is a pattern and the new disk is all E5h, so the file's content tells which of
  // the two it holds. Mode 0640 is set explicitly so that a later test can see whether a
  // replacement keeps it.
  void SetUp() override {
    old = Pattern(kDiskBytes, 7);
    WriteFile(floppyB, old);
    ::chmod(floppyB.c_str(), 0640);
    disk = BlankDisk();
  }
  void ExpectOldImageIntact() {
    EXPECT_EQ(ReadFile(floppyB), old);
    EXPECT_THAT(DirEntries(), ElementsAre("b.img")) << "no temporary file is left behind";
  }
  std::vector<uint8_t> old;
  Disk disk;
};

TEST_F(SaveMend, WriteFailingPartWayKeepsTheOldImage) {
  common::files::WriteOps ops = common::files::DefaultWriteOps();
  size_t total = 0;
  ops.write = [&](int fd, const void* buf, size_t n) -> ssize_t {
    // The first 300 sectors, 153600 bytes, go through and the next call fails. That is why the log
    // names sector 300 (counted from 0) with 0 bytes written.
    if (total >= 300 * kSectorSize) {
      errno = EIO;
      return -1;
    }
    n = std::min(n, kSectorSize);  // a sector a call, so the failure falls on a sector boundary
    total += n;
    return ::write(fd, buf, n);
  };
  testsupport::LogCapture log;
  common::Error err = saveFloppy(disk, floppyB, ops);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "write " + floppyB + ": Input/output error");
  EXPECT_THAT(log.Messages(),
              ElementsAre("D: Save Floppy to file " + floppyB + ".", "E: Save floppy error, sector 300 size: 0 <> 512",
                          "E: Save floppy content failed:" + err.message()));
  ExpectOldImageIntact();
}

// Calls are counted from 0, so call 6 is the sixth write. The five before it put out 5 * 700 =
// 3500 bytes, which is six whole sectors (3072) and 428 bytes of sector 6, the figure expected in
// the log.
TEST_F(SaveMend, AWriteFailingInsideASectorReportsThatSectorsPart) {
  testsupport::FailingWriteOps ops(/*failAt=*/1 + 5, /*chunk=*/700);  // the open, then five writes go out
  testsupport::LogCapture log;
  common::Error err = saveFloppy(disk, floppyB, ops.ops());
  ASSERT_TRUE(err);
  EXPECT_THAT(log.Messages(),
              ElementsAre("D: Save Floppy to file " + floppyB + ".", "E: Save floppy error, sector 6 size: 428 <> 512",
                          "E: Save floppy content failed:" + err.message()));
  ExpectOldImageIntact();
}

// Both failures come after all the data has been written, so a complete temporary exists at that
// moment and must still be removed. One check at the end covers both saves, because neither may
// change the file.
TEST_F(SaveMend, SyncOrRenameFailureKeepsTheOldImage) {
  common::files::WriteOps failSync = common::files::DefaultWriteOps();
  failSync.fsync = [](int) {
    errno = EIO;
    return -1;
  };
  common::files::WriteOps failRename = common::files::DefaultWriteOps();
  failRename.rename = [](const char*, const char*) {
    errno = EXDEV;
    return -1;
  };
  logger::SetSink([](std::string_view) {});
  common::Error e1 = saveFloppy(disk, floppyB, failSync);
  common::Error e2 = saveFloppy(disk, floppyB, failRename);
  logger::SetSink(nullptr);
  EXPECT_THAT(e1.message(), StartsWith("sync "));
  EXPECT_THAT(e2.message(), StartsWith("rename "));
  ExpectOldImageIntact();
}

// A write may accept fewer bytes than asked without being an error, so the save has to carry on
// with the rest. As 512 is not a multiple of 100, the pieces also end inside sectors.
TEST_F(SaveMend, ShortWritesStillGiveTheWholeImage) {
  common::files::WriteOps ops = common::files::DefaultWriteOps();
  ops.write = [](int fd, const void* buf, size_t n) { return ::write(fd, buf, std::min<size_t>(n, 100)); };
  logger::SetSink([](std::string_view) {});
  common::Error err = saveFloppy(disk, floppyB, ops);
  logger::SetSink(nullptr);
  EXPECT_FALSE(err) << err.message();
  EXPECT_EQ(ReadFile(floppyB), Flatten(disk));
}

// The error names the path the caller gave, not the temporary's name, although the missing folder
// is what stops the file from being created.
TEST_F(SaveMend, MissingDirectoryGivesTheCreateError) {
  const std::string path = (dir / "no-such-dir" / "b.img").string();
  testsupport::LogCapture log;
  common::Error err = saveFloppy(disk, path);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), "open " + path + ": No such file or directory");
  EXPECT_THAT(log.Messages(), ElementsAre("D: Save Floppy to file " + path + ".", "E: " + err.message()));
  ExpectOldImageIntact();
}

// The empty subdirectory afterwards shows that the refusal left no temporary inside it.
TEST_F(SaveMend, DirectoryAsTargetIsRefused) {
  fs::create_directory(dir / "sub");
  logger::SetSink([](std::string_view) {});
  common::Error err = saveFloppy(disk, (dir / "sub").string());
  logger::SetSink(nullptr);
  ASSERT_TRUE(err);
  EXPECT_EQ(err.message(), (dir / "sub").string() + ": not a regular file");
  EXPECT_TRUE(fs::is_empty(dir / "sub"));
}

TEST_F(SaveMend, ReplacedImageKeepsPermissionBitsAndNewOneFollowsUmask) {
  logger::SetSink([](std::string_view) {});
  EXPECT_FALSE(saveFloppy(disk, floppyB));
  // The umask belongs to the whole process, so it is changed only around the save that creates a
  // new file and then put back. 0666 without the bits of 027 gives 0640.
  const mode_t oldMask = ::umask(027);
  EXPECT_FALSE(saveFloppy(disk, floppyC));
  ::umask(oldMask);
  logger::SetSink(nullptr);
  EXPECT_EQ(ReadFile(floppyB), Flatten(disk));
  EXPECT_EQ(fs::status(floppyB).permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(floppyC).permissions(), fs::perms(0640)) << "0666 less the umask 027";
}

TEST_F(SaveMend, TemporariesOfKilledSavesAreSweptByTheNextSave) {
  // The child leaves through _exit, so it runs none of the test program's exit handlers. It must
  // also be waited for: until then it is a zombie and its pid still counts as existing.
  const pid_t pid = ::fork();  // a process that has ended: its pid names no running process
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  // Follows the naming of the save's temporaries, with the target's name and the pid of the
  // process that made it. The half-sized content stands for a save cut off midway.
  WriteFile(dir / fmt::format(".b.img.tmp-{}-0", pid), Pattern(kDiskBytes / 2, 9));
  logger::SetSink([](std::string_view) {});
  EXPECT_FALSE(saveFloppy(disk, floppyB));
  logger::SetSink(nullptr);
  EXPECT_THAT(DirEntries(), ElementsAre("b.img"));
  EXPECT_EQ(ReadFile(floppyB), Flatten(disk));
}

// Replacing by rename on the link's own path would turn the link into a plain file. The link must
// survive and the new bytes must be in the file it points to.
TEST_F(SaveMend, SaveThroughSymlinkReplacesTheFileItNames) {
  fs::create_directory(dir / "real");
  const fs::path real = dir / "real" / "disk.img";
  WriteFile(real, old);
  const fs::path link = dir / "link.img";
  fs::create_symlink(real, link);
  logger::SetSink([](std::string_view) {});
  EXPECT_FALSE(saveFloppy(disk, link.string()));
  logger::SetSink(nullptr);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(real), Flatten(disk));
}

}  // namespace
}  // namespace machine
