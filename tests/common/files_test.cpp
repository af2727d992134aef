/*
 * Runs the bounded file readers and the writer that replaces a file through a temporary against a
 * real file system, and compares error texts word for word. Two fixtures do the setup: one lays
 * out files of awkward kinds for the read calls, the other a single target with known old content
 * for the replace calls. Write failures are injected through a set of operations passed to
 * ReplaceFile, and a directory listing afterwards shows whether a temporary stayed behind. An
 * Error converts to true when something failed, so ASSERT_FALSE around a replace, Write or Commit
 * call means it succeeded.
 */
#include "common/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/failingOps.h"
#include "support/tempDir.h"

namespace common::files {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Sorted because directory_iterator promises no order, while ElementsAre compares position by
// position. The order is bytewise, so names starting with a dot come before "disk.img".
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The pid of a process that has ended (and been reaped), so no process runs under it right now.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  // _exit rather than exit: the child must not run the test program's exit handlers or flush its
  // copied output buffers a second time.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(Excerpt, ShortTextsStayLongOnesAreCutOnACharacterBoundary) {
  EXPECT_EQ(Excerpt("tarvel.yml"), "tarvel.yml");
  EXPECT_EQ(Excerpt(std::string(100, 'a')), std::string(100, 'a'));
  // The mark comes on top of the limit: 100 letters are kept and the three UTF-8 bytes of the
  // ellipsis follow.
  EXPECT_EQ(Excerpt(std::string(13'000'000, 'a')), std::string(100, 'a') + "…");
  // "я" is two bytes: a cut at byte 5 of "ааяя..." backs off to the start of the character.
  std::string cyr;
  for (int i = 0; i < 10; ++i) cyr += "я";
  EXPECT_EQ(Excerpt(cyr, 5), "яя…");
}

// Every kind of file a careless or hostile configuration can name.
class ReadKinds : public ::testing::Test {
 protected:
  // "exact" and "large" lie on either side of the 1000-byte limit that the tests pass.
  ReadKinds() {
    fs::create_directory(dir.path() / "sub");
    fs::create_directory_symlink(dir.path() / "sub", dir.path() / "link-to-dir");
    // EXPECT, since the fatal ASSERT macros cannot be used in a constructor.
    EXPECT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    testsupport::WriteFile(dir.file("empty"), std::string());
    testsupport::WriteFile(dir.file("one"), std::string("x"));
    testsupport::WriteFile(dir.file("exact"), std::string(1000, 'e'));
    testsupport::WriteFile(dir.file("large"), std::string(1001, 'l'));
  }
  testsupport::TempDir dir;
};

TEST_F(ReadKinds, OnlyRegularFilesAreReadAndNothingBlocks) {
  struct Case {
    std::string path;
    std::string result;  // the text read, or "!" and the error
  };
  const std::string d = dir.path().string();
  // In the last row the lengths 3 and 31 are given by hand, because a string built from a plain
  // literal would end at the NUL.
  const Case cases[] = {
      {d + "/sub", "!" + d + "/sub: not a regular file"},
      {d + "/link-to-dir", "!" + d + "/link-to-dir: not a regular file"},
      {d + "/fifo", "!" + d + "/fifo: not a regular file"},  // no writer: would block a plain open
      {"/dev/zero", "!/dev/zero: not a regular file"},       // endless: would fill the memory
      {d + "/missing", "!open " + d + "/missing: No such file or directory"},
      {d + "/empty", ""},
      {d + "/one", "x"},
      {d + "/exact", std::string(1000, 'e')},
      {d + "/large", "!" + d + "/large: larger than 1000 bytes"},
      {std::string("a\0b", 3), std::string("!a\0b: the name holds a NUL byte", 31)},
  };
  for (const auto& c : cases) {
    // The limit is inclusive: 1000 bytes are read, 1001 are refused.
    auto text = ReadText(c.path, 1000);
    // Success and failure fold into one string, so a single comparison covers both; the "!" keeps
    // an error from passing as file text.
    EXPECT_EQ(text ? *text : "!" + text.error().message(), c.result) << c.path;
    auto bytes = ReadBytes(c.path, 1000);
    // Both readers have to accept and refuse the same paths; the bytes themselves are not compared
    // here.
    ASSERT_EQ(bytes.has_value(), text.has_value()) << c.path;
  }
}

TEST_F(ReadKinds, BeyondIgnoreTakesTheFirstBytesAndLongPathsAreQuotedInPart) {
  // With Beyond::Ignore the limit is an amount to take, not a ceiling: 8 of the 1001 bytes come
  // back and the rest is no error.
  auto head = ReadBytes(dir.file("large"), 8, Beyond::Ignore);
  ASSERT_TRUE(head);
  EXPECT_EQ(*head, std::vector<uint8_t>(8, 'l'));
  // A file the kernel reports as empty still gives what it holds.
  auto status = ReadText("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_THAT(*status, HasSubstr("Pid:"));

  // A 300-byte name is over the 255 bytes Linux file systems commonly allow, so open itself fails,
  // and the path in the message is cut after 100 bytes.
  const std::string longName = dir.file(std::string(300, 'n'));
  auto missing = ReadText(longName, 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "open " + longName.substr(0, 100) + "…: File name too long");
}

TEST_F(ReadKinds, InputFileReadsInPiecesUpToTheEnd) {
  auto f = InputFile::Open(dir.file("exact"));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->SizeHint(), 1000u);
  // Smaller than the file, so the 1000 bytes arrive as 600 and 400. The short second read is not
  // the end mark; the following 0 is.
  char buf[600];
  EXPECT_EQ(f->Read(buf, sizeof buf).value(), 600u);
  EXPECT_EQ(f->Read(buf, sizeof buf).value(), 400u);
  EXPECT_EQ(f->Read(buf, sizeof buf).value(), 0u);
}

// ---- replacing ----

class ReplaceTest : public ::testing::Test {
 protected:
  // The target path is built from dir, so dir must stay declared before target. Mode 0640 differs
  // from the 0644 the tests pass, which makes a lost permission visible.
  ReplaceTest() : target(dir.file("disk.img")) {
    testsupport::WriteFile(target, old);
    ::chmod(target.c_str(), 0640);
  }
  testsupport::TempDir dir;
  std::string target;
  // Old and new content differ in both letter and length, so a partly overwritten file equals
  // neither.
  std::string old = std::string(3000, 'o');
  std::string fresh = std::string(2500, 'n');
};

TEST_F(ReplaceTest, AFailureAtAnyStepLeavesTheOldFileByteIdentical) {
  // A dry run: index -1 fails no step and only counts them. The cap of 700 bytes per write splits
  // 2500 bytes into 700, 700, 700 and 400.
  testsupport::FailingWriteOps counting(-1, 700);
  ASSERT_FALSE(ReplaceFile(target, fresh, 0644, counting.ops()));
  const int steps = counting.calls();
  ASSERT_EQ(steps, 1 + 4 + 3);  // open, four short writes, sync, close, rename
  ASSERT_EQ(testsupport::ReadFile<std::string>(target), fresh);
  for (int k = 0; k < steps; ++k) {
    // The dry run left the new content in place, so each round puts the old content back before
    // failing step k, from 0 (open) to 7 (rename).
    testsupport::WriteFile(target, old);
    testsupport::FailingWriteOps f(k, 700);
    const Error err = ReplaceFile(target, fresh, 0644, f.ops());
    ASSERT_TRUE(err) << "step " << k;
    // The message has to name the target itself; the temporary's path, with its dot before
    // "disk.img", would not contain this string.
    EXPECT_THAT(err.message(), HasSubstr(target)) << k;
    EXPECT_EQ(testsupport::ReadFile<std::string>(target), old) << "step " << k << ": " << err.message();
    EXPECT_THAT(Entries(dir.path()), ElementsAre("disk.img")) << "step " << k << " left its temporary";
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  }
}

TEST_F(ReplaceTest, PermissionsAreKeptAndNewFilesFollowTheUmask) {
  ASSERT_FALSE(ReplaceFile(target, fresh, 0644));
  EXPECT_EQ(testsupport::ReadFile<std::string>(target), fresh);
  // The mode argument counts only for files that do not exist yet; here the old 0640 wins over
  // 0644.
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  // The umask belongs to the whole process, so it is put back before the next ASSERT, which could
  // leave the test early.
  const mode_t mask = ::umask(027);
  const std::string created = dir.file("new.json");
  const Error err = ReplaceFile(created, "{}", 0666);
  ::umask(mask);
  ASSERT_FALSE(err);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(fs::status(created).permissions(), fs::perms(0640));
}

TEST_F(ReplaceTest, RefusesWhatItMustNotReplace) {
  fs::create_directory(dir.path() / "sub");
  ::mkfifo(dir.file("fifo").c_str(), 0600);
  testsupport::WriteFile(dir.file("ro"), old);
  ::chmod(dir.file("ro").c_str(), 0444);
  struct Case {
    std::string path, error;
  };
  const std::string d = dir.path().string();
  const Case cases[] = {
      {d + "/sub", d + "/sub: not a regular file"},
      {d + "/fifo", d + "/fifo: not a regular file"},
      {"/dev/null", "/dev/null: not a regular file"},
      {d + "/none/x.img", "open " + d + "/none/x.img: No such file or directory"},
  };
  for (const auto& c : cases) {
    const Error err = ReplaceFile(c.path, fresh, 0644);
    ASSERT_TRUE(err) << c.path;
    EXPECT_EQ(err.message(), c.error);
  }
  // A rename needs write permission on the directory alone, so the refusal has to come from
  // testing the file itself.
  if (::geteuid() != 0) {  // root may write anything
    EXPECT_THAT(ReplaceFile(dir.file("ro"), fresh, 0644).message(), StartsWith("open " + d + "/ro: Permission"));
    EXPECT_EQ(testsupport::ReadFile<std::string>(dir.file("ro")), old);
  }
  // No temporary may be left inside a directory that was named as the target.
  EXPECT_TRUE(fs::is_empty(dir.path() / "sub"));
}

TEST_F(ReplaceTest, ThroughASymbolicLinkTheNamedFileIsReplacedAndTheLinkStays) {
  const std::string link = dir.file("link.img");
  // Renaming over the link's own path would turn the link into a regular file, so the replacement
  // has to act on the file it points to.
  fs::create_symlink(target, link);
  ASSERT_FALSE(ReplaceFile(link, fresh, 0644));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::ReadFile<std::string>(target), fresh);
}

TEST_F(ReplaceTest, StaleTemporariesOfDeadProcessesAreSweptOthersStay) {
  const pid_t dead = DeadPid();
  const std::string deadTemp = fmt::format(".disk.img.tmp-{}-0", dead);
  const std::string ownStale = fmt::format(".disk.img.tmp-{}-999999", ::getpid());  // not one we have open
  const std::string liveTemp = fmt::format(".disk.img.tmp-{}-3", ::getppid());      // its process runs
  const std::string otherFile = fmt::format(".other.img.tmp-{}-0", dead);           // another target's
  // The junk name carries no process number, so nothing shows that its owner is gone and it has to
  // stay.
  for (const auto& n : {deadTemp, ownStale, liveTemp, otherFile, std::string(".disk.img.tmp-junk")}) {
    testsupport::WriteFile(dir.path() / n, std::string(720, 't'));
  }

  auto open = Replacement::Begin(target, 0644);  // sweeps first; its own temporary must survive the next
  ASSERT_TRUE(open);
  // Zero for two reasons: Begin already removed the two stale files, and the temporary still open
  // here does not count as stale although it carries this process's number.
  EXPECT_EQ(SweepStaleTemporaries(target), 0u);
  ASSERT_FALSE(open->Write(fresh.data(), fresh.size()));
  ASSERT_FALSE(open->Commit());

  // Digits sort before "j", which puts the live process's temporary ahead of the junk one.
  EXPECT_THAT(Entries(dir.path()), ElementsAre(liveTemp, ".disk.img.tmp-junk", otherFile, "disk.img"));
  EXPECT_EQ(testsupport::ReadFile<std::string>(target), fresh);
}

TEST_F(ReplaceTest, ADroppedReplacementRemovesItsTemporary) {
  {
    // The inner scope destroys the replacement without a Commit, and that alone must remove the
    // temporary and leave the target as it was.
    auto r = Replacement::Begin(target, 0644);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->Write(fresh.data(), 10));
  }
  EXPECT_THAT(Entries(dir.path()), ElementsAre("disk.img"));
  EXPECT_EQ(testsupport::ReadFile<std::string>(target), old);
}

}  // namespace
}  // namespace common::files
