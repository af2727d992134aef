#pragma once
// Files the user or a remote client names: every such read and every replacing write goes through here.
//
// Reading: the file is opened without blocking and checked with fstat before a byte is read, so a
// directory, a FIFO without a writer or a device is refused at once ("<path>: not a regular file")
// instead of freezing or flooding the caller; and no read goes past a limit the caller states.
//
// Writing: a replacement is written to a temporary file beside its target, flushed to the disk and renamed
// over the target, so the target is always either the old file, byte for byte, or the complete new one.
// Temporaries are named ".<name>.tmp-<pid>-<n>"; those left by processes that no longer run are removed
// before a new one is made.
//
// Nothing here throws or logs: errors come back as values, and their texts quote at most a bounded part
// of the path.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/text.h"

namespace common::files {

// A regular file open for reading; closed with the object.
class InputFile {
 public:
  // O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, then fstat: anything but a regular file is refused.
  static Result<InputFile> Open(const std::string& path);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Reads up to n bytes, stopping early only at the end of the file; gives how many arrived. An error
  // after some bytes arrived gives those bytes; the next call reports it.
  Result<size_t> Read(void* buffer, size_t n);

  // The size fstat reported when the file was opened (a hint: some files report 0 and still hold data).
  uint64_t SizeHint() const { return size; }
  const std::string& Path() const { return path; }

 private:
  InputFile(int theFd, uint64_t theSize, std::string thePath) : fd(theFd), size(theSize), path(std::move(thePath)) {}
  int fd = -1;
  uint64_t size = 0;
  std::string path;
};

// What a read does with a file that holds more than its limit.
enum class Beyond {
  Refuse,  // error "<path>: larger than <limit> bytes"
  Ignore,  // the first <limit> bytes only
};

// The whole file, or up to the limit as Beyond says.
Result<std::string> ReadText(const std::string& path, size_t limit, Beyond beyond = Beyond::Refuse);
Result<std::vector<uint8_t>> ReadBytes(const std::string& path, size_t limit, Beyond beyond = Beyond::Refuse);

// The system calls a replacement goes through; tests substitute them to make a save fail at any step.
struct WriteOps {
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* buffer, size_t n)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
};
const WriteOps& DefaultWriteOps();

// A new content for one file, written beside it and put in its place by Commit. Dropped without a
// successful Commit, it removes its temporary file and leaves the target as it was.
class Replacement {
 public:
  // `createMode` is the permission of a file that does not exist yet (reduced by the umask); a file that
  // exists keeps its permission bits (and its owner where the process may set it). A symbolic link to a
  // file is followed and stays in place; one that points to no file, or a loop, is refused. The target
  // must be a regular file or absent, and writable.
  static Result<Replacement> Begin(const std::string& target, mode_t createMode,
                                   const WriteOps& ops = DefaultWriteOps());

  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&&) = delete;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement();

  // Writes all n bytes unless an error stops it; `written` (if given) receives how many went out.
  Error Write(const void* data, size_t n, size_t* written = nullptr);
  // Flushes the data to the disk, renames the temporary over the target and (best effort) flushes the
  // directory. On error the target is unchanged and the temporary removed.
  Error Commit();

 private:
  Replacement(std::string theShown, std::string theTarget, std::string theTemp, int theFd, const WriteOps& theOps)
      : shown(std::move(theShown)), target(std::move(theTarget)), temp(std::move(theTemp)), fd(theFd), ops(&theOps) {}
  void abandon();

  std::string shown;   // the path as the caller named it, for error texts
  std::string target;  // the file that is replaced (a symbolic link resolved)
  std::string temp;
  int fd = -1;
  const WriteOps* ops = nullptr;
  bool done = false;
};

// Begin, one Write of all the bytes, Commit.
Error ReplaceFile(const std::string& target, std::string_view bytes, mode_t createMode,
                  const WriteOps& ops = DefaultWriteOps());

// Removes the temporaries of `target` that processes which no longer run left behind (Begin does this
// itself; exposed for tests). Gives how many were removed.
size_t SweepStaleTemporaries(const std::string& target);

}  // namespace common::files
