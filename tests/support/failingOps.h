#pragma once
// The system calls of a replacing save (common/files.h), counted, with the call numbered `failAt`
// (from 0) failing as a full or broken disk would make it. Writes are cut to at most `chunk` bytes, so
// one write of the caller becomes several calls and each of them gets its turn to fail.

#include <cerrno>
#include <cstddef>

#include "common/files.h"

namespace testsupport {

class FailingWriteOps {
 public:
  explicit FailingWriteOps(int theFailAt = -1, size_t chunk = 4096) : failAt(theFailAt) {
    const common::files::WriteOps& real = common::files::DefaultWriteOps();
    ops_.open = [this, &real](const char* p, int flags, mode_t mode) {
      return fails() ? (errno = EACCES, -1) : real.open(p, flags, mode);
    };
    ops_.write = [this, &real, chunk](int fd, const void* b, size_t n) -> ssize_t {
      return fails() ? (errno = ENOSPC, -1) : real.write(fd, b, n < chunk ? n : chunk);
    };
    ops_.fsync = [this, &real](int fd) { return fails() ? (errno = EIO, -1) : real.fsync(fd); };
    ops_.close = [this, &real](int fd) {
      const int r = real.close(fd);  // the descriptor is gone either way, as with a real failing close
      return fails() ? (errno = EIO, -1) : r;
    };
    ops_.rename = [this, &real](const char* from, const char* to) {
      return fails() ? (errno = EXDEV, -1) : real.rename(from, to);
    };
  }
  FailingWriteOps(const FailingWriteOps&) = delete;
  FailingWriteOps& operator=(const FailingWriteOps&) = delete;

  const common::files::WriteOps& ops() const { return ops_; }
  // How many calls were made so far: after a save that failed nowhere, the number of steps it has.
  int calls() const { return calls_; }

 private:
  bool fails() { return calls_++ == failAt; }
  int failAt;
  int calls_ = 0;
  common::files::WriteOps ops_;
};

}  // namespace testsupport
