#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>

namespace common::files {
namespace {

std::unexpected<Error> osFail(const char* op, const std::string& path, int err) {
  return fail(fmt::format("{} {}: {}", op, Excerpt(path), std::strerror(err)));
}

Error osError(const char* op, const std::string& path, int err) {
  return osFail(op, path, err).error();
}

// A name with a NUL byte would silently name a shorter path.
bool badName(const std::string& path) {
  return path.find('\0') != std::string::npos;
}

Error badNameError(const std::string& path) {
  return Error(fmt::format("{}: the name holds a NUL byte", Excerpt(path)));
}

// ---- temporaries ----

std::string dirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a temporary of `target` lives: "" for a bare name (the working directory), else "dir/".
std::string dirPrefix(const std::string& target) {
  if (target.find('/') == std::string::npos) return {};
  const std::string dir = dirOf(target);
  return dir == "/" ? dir : dir + "/";
}

// ".<name>.tmp-": the name is shortened so that the pid and counter still fit the name length limit.
std::string tempStem(const std::string& target) {
  return "." + baseOf(target).substr(0, 200) + ".tmp-";
}

// The temporaries this process has open, so that a sweep never takes one of them for a dead process's
// (the pid in the name may also be a dead process's that ours happens to reuse).
std::mutex gLiveMutex;
std::set<std::string> gLive;

void forgetLive(const std::string& temp) {
  std::lock_guard lock(gLiveMutex);
  gLive.erase(temp);
}

// The pid in "<pid>-<counter>", or 0 when the rest of the name is not of that form.
pid_t pidOf(std::string_view rest) {
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= rest.size()) return 0;
  long long pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0 || pid > INT_MAX) return 0;
  for (char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

void syncDir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // best effort: the rename itself has happened
  ::close(fd);
}

template <class Bytes>
Result<Bytes> readAll(const std::string& path, size_t limit, Beyond beyond) {
  auto file = InputFile::Open(path);
  if (!file) return std::unexpected(file.error());
  // One byte past the limit tells a file that is too large from one that fits exactly.
  const size_t want = beyond == Beyond::Refuse && limit < SIZE_MAX ? limit + 1 : limit;
  try {
    Bytes out;
    out.reserve(static_cast<size_t>(std::min<uint64_t>(file->SizeHint(), want)));
    constexpr size_t kChunk = 64 * 1024;
    while (out.size() < want) {
      const size_t have = out.size();
      out.resize(have + std::min(kChunk, want - have));
      auto got = file->Read(out.data() + have, out.size() - have);
      if (!got) return std::unexpected(got.error());
      out.resize(have + *got);
      if (*got == 0) break;
    }
    if (out.size() > limit) return fail(fmt::format("{}: larger than {} bytes", Excerpt(path), limit));
    return out;
  } catch (const std::bad_alloc&) {
    return osFail("read", path, ENOMEM);
  }
}

}  // namespace

// ---- reading ----

Result<InputFile> InputFile::Open(const std::string& path) {
  if (badName(path)) return std::unexpected(badNameError(path));
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return osFail("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return osFail("stat", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(fmt::format("{}: not a regular file", Excerpt(path)));
  }
  return InputFile(fd, static_cast<uint64_t>(st.st_size), path);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), size(other.size), path(std::move(other.path)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    size = other.size;
    path = std::move(other.path);
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd >= 0) ::close(fd);
}

Result<size_t> InputFile::Read(void* buffer, size_t n) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (got > 0) break;  // hand over what arrived; the next call reports the error
      return osFail("read", path, errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

Result<std::string> ReadText(const std::string& path, size_t limit, Beyond beyond) {
  return readAll<std::string>(path, limit, beyond);
}

Result<std::vector<uint8_t>> ReadBytes(const std::string& path, size_t limit, Beyond beyond) {
  return readAll<std::vector<uint8_t>>(path, limit, beyond);
}

// ---- writing ----

const WriteOps& DefaultWriteOps() {
  static const WriteOps ops{
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .write = [](int fd, const void* buffer, size_t n) { return ::write(fd, buffer, n); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .close = [](int fd) { return ::close(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
  };
  return ops;
}

size_t SweepStaleTemporaries(const std::string& target) {
  const std::string stem = tempStem(target);
  const std::string prefix = dirPrefix(target);
  DIR* dir = ::opendir(dirOf(target).c_str());
  if (dir == nullptr) return 0;
  const pid_t self = ::getpid();
  size_t removed = 0;
  std::lock_guard lock(gLiveMutex);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(stem)) continue;
    const pid_t pid = pidOf(name.substr(stem.size()));
    if (pid == 0) continue;
    const bool dead = pid == self ? !gLive.contains(prefix + std::string(name)) : ::kill(pid, 0) != 0 && errno == ESRCH;
    if (!dead) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

Result<Replacement> Replacement::Begin(const std::string& target, mode_t createMode, const WriteOps& ops) {
  if (badName(target)) return std::unexpected(badNameError(target));
  // Save through a symbolic link to the file it names, leaving the link in place. A link that names
  // nothing, or a loop, is refused: saving "beside" it would put a plain file in the link's place.
  std::string real = target;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char* resolved = ::realpath(target.c_str(), nullptr);
      if (resolved == nullptr) {
        const int err = errno;
        if (err == ENOENT) return fail(fmt::format("{}: the link points to no file", Excerpt(target)));
        return osFail("open", target, err);
      }
      real = resolved;
      std::free(resolved);
    }
  } else if (errno != ENOENT) {
    return osFail("open", target, errno);
  }
  bool exists = false;
  mode_t perm = createMode;  // reduced by the umask when the file is created
  if (::stat(real.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(fmt::format("{}: not a regular file", Excerpt(target)));
    // A write-protected file stays protected even though its directory would allow the rename.
    if (::access(real.c_str(), W_OK) != 0) return osFail("open", target, errno);
    exists = true;
    perm = st.st_mode & 07777;
  } else if (errno != ENOENT) {
    // Only a file that is not there is absent; anything else that stops stat stops the save.
    return osFail("open", target, errno);
  }

  SweepStaleTemporaries(real);

  static std::atomic<unsigned> sequence{0};
  const std::string base = dirPrefix(real) + tempStem(real) + std::to_string(::getpid()) + "-";
  std::string temp;
  int fd = -1;
  int err = 0;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = base + std::to_string(sequence.fetch_add(1));
    {
      std::lock_guard lock(gLiveMutex);
      gLive.insert(temp);
    }
    fd = ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : perm);
    if (fd < 0) {
      err = errno;
      forgetLive(temp);
      if (err != EEXIST) break;
    }
  }
  if (fd < 0) return osFail("open", target, err);
  if (exists) {
    // The replacement takes the old file's place: the same owner where we may set it, and exactly the
    // old permission bits whatever the umask. Failures here do not stop the save.
    (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)!::fchmod(fd, perm);
  }
  return Replacement(target, real, temp, fd, ops);
}

Replacement::Replacement(Replacement&& other) noexcept
    : shown(std::move(other.shown)),
      target(std::move(other.target)),
      temp(std::move(other.temp)),
      fd(std::exchange(other.fd, -1)),
      ops(other.ops),
      done(std::exchange(other.done, true)) {}

Replacement::~Replacement() {
  if (!done) abandon();
}

void Replacement::abandon() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  ::unlink(temp.c_str());
  forgetLive(temp);
  done = true;
}

Error Replacement::Write(const void* data, size_t n, size_t* written) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t theDone = 0;
  Error err;
  if (done) {
    err = Error(fmt::format("write {}: the replacement is closed", Excerpt(shown)));
  } else {
    while (theDone < n) {
      const ssize_t w = ops->write(fd, p + theDone, n - theDone);
      if (w < 0) {
        if (errno == EINTR) continue;
        err = osError("write", shown, errno);
        break;
      }
      if (w == 0) {  // no progress: a full device rather than a reason to spin
        err = osError("write", shown, ENOSPC);
        break;
      }
      theDone += static_cast<size_t>(w);
    }
  }
  if (written != nullptr) *written = theDone;
  return err;
}

Error Replacement::Commit() {
  if (done) return Error(fmt::format("write {}: the replacement is closed", Excerpt(shown)));
  if (ops->fsync(fd) != 0) {
    const Error err = osError("sync", shown, errno);
    abandon();
    return err;
  }
  const int theFd = std::exchange(fd, -1);  // released even when close reports an error
  if (ops->close(theFd) != 0) {
    // The data may not have reached the disk: keep the old file.
    const Error err = osError("close", shown, errno);
    abandon();
    return err;
  }
  if (ops->rename(temp.c_str(), target.c_str()) != 0) {
    const Error err = osError("rename", shown, errno);
    abandon();
    return err;
  }
  forgetLive(temp);
  done = true;
  syncDir(dirOf(target));
  return {};
}

Error ReplaceFile(const std::string& target, std::string_view bytes, mode_t createMode, const WriteOps& ops) {
  auto r = Replacement::Begin(target, createMode, ops);
  if (!r) return r.error();
  if (Error err = r->Write(bytes.data(), bytes.size())) return err;
  return r->Commit();
}

}  // namespace common::files
