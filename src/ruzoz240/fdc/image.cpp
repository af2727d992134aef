// Floppy image files: the raw disk, sector by sector in absolute sector order, no header.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "logger/logger.h"
#include "ruzoz240/fdc/fdc.h"

namespace ruzoz240::fdc {
namespace {

common::Error osError(const char* op, const std::string& path, int err) {
  return common::Error(fmt::format("{} {}: {}", op, path, std::strerror(err)));
}

void closeLogged(int fd, const std::string& path) {
  if (::close(fd) != 0) LOG_E("{}", osError("close", path, errno).message());
}

// Reads up to n bytes, stopping early only at the end of the file. Gives the count, or -1 with errno set.
ssize_t readFull(int fd, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (got > 0) break;  // hand over what arrived; the next read reports the error
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// Writes all n bytes unless an error stops it; *written holds how many went out.
int writeFull(const FileOps& ops, int fd, const uint8_t* buf, size_t n, size_t* written) {
  *written = 0;
  while (*written < n) {
    ssize_t w = ops.write(fd, buf + *written, n - *written);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;  // no progress: treat as a full device rather than spin
    *written += static_cast<size_t>(w);
  }
  return 0;
}

std::string dirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name beside the target, unique within this process; O_EXCL guards against anything else.
std::string tempNameFor(const std::string& target) {
  static std::atomic<unsigned> seq{0};
  std::string dir = dirOf(target);
  std::string prefix = target.find('/') == std::string::npos ? std::string() : dir + (dir == "/" ? "" : "/");
  return fmt::format("{}.{}.tmp-{}-{}", prefix, baseOf(target), ::getpid(), seq.fetch_add(1));
}

void syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already happened
  ::close(fd);
}

}  // namespace

const FileOps& DefaultFileOps() {
  static const FileOps ops{
      .write = [](int fd, const void* buf, size_t n) { return ::write(fd, buf, n); },
      .fsync = [](int fd) { return ::fsync(fd); },
      .rename = [](const char* from, const char* to) { return ::rename(from, to); },
  };
  return ops;
}

common::Error loadFloppy(Disk& sectors, const std::string& fileName) {
  LOG_D("Load Floppy content from file {}.", fileName);
  int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    common::Error err = osError("open", fileName, errno);
    LOG_E("{}", err.message());
    return err;
  }
  for (SectorType& rec : sectors) {
    ssize_t got = readFull(fd, rec.data(), rec.size());
    const size_t count = got < 0 ? 0 : static_cast<size_t>(got);
    if (count != kSectorSize) LOG_E("Load floppy error, sector size: {} <> {}", count, kSectorSize);
    common::Error err;
    if (got < 0) {
      err = osError("read", fileName, errno);
    } else if (count == 0) {
      err = common::Error("EOF");
    }
    if (err) {
      LOG_E("Load floppy content failed:{}", err.message());
      closeLogged(fd, fileName);
      return err;
    }
  }
  closeLogged(fd, fileName);
  return {};
}

common::Error saveFloppy(const Disk& sectors, const std::string& fileName) {
  return saveFloppy(sectors, fileName, DefaultFileOps());
}

// The image is written to a temporary file in the target's directory, flushed to disk and renamed over
// the target, so that the user's disk image is either the old one or the complete new one.
common::Error saveFloppy(const Disk& sectors, const std::string& fileName, const FileOps& ops) {
  LOG_D("Save Floppy to file {}.", fileName);
  auto fail = [&](common::Error err) {
    LOG_E("{}", err.message());
    return err;
  };

  // Save through a symbolic link to the file it names, leaving the link in place.
  std::string target = fileName;
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(fileName.c_str(), resolved) != nullptr) target = resolved;
  }
  bool exists = false;
  mode_t perm = 0666;  // reduced by the umask when the file is created
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(osError("open", fileName, EISDIR));
    if (!S_ISREG(st.st_mode)) return fail(common::Error(fmt::format("open {}: not a regular file", fileName)));
    // A write-protected image stays protected even though the directory would allow the rename.
    if (::access(target.c_str(), W_OK) != 0) return fail(osError("open", fileName, errno));
    exists = true;
    perm = st.st_mode & 07777;
  }

  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = tempNameFor(target);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : perm);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(osError("open", fileName, errno));
  if (exists) {
    // The replacement takes the old file's place: same owner where we may set it, exactly the old bits
    // regardless of the umask. Failures here do not stop the save.
    (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)!::fchmod(fd, perm);
  }

  auto abandon = [&](common::Error err, bool closed) {
    if (!closed) ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  };

  for (size_t i = 0; i < sectors.size(); ++i) {
    const SectorType& rec = sectors[i];
    size_t written = 0;
    int werr = writeFull(ops, fd, rec.data(), rec.size(), &written);
    if (written != kSectorSize) {
      LOG_E("Save floppy error, sector {} size: {} <> {}", i, written, kSectorSize);
    }
    if (werr != 0) {
      common::Error err = osError("write", fileName, werr);
      LOG_E("Save floppy content failed:{}", err.message());
      return abandon(err, false);
    }
  }
  if (ops.fsync(fd) != 0) {
    common::Error err = osError("sync", fileName, errno);
    LOG_E("Save floppy content failed:{}", err.message());
    return abandon(err, false);
  }
  if (::close(fd) != 0) {
    // The data may not have reached the disk: keep the old image.
    common::Error err = osError("close", fileName, errno);
    LOG_E("{}", err.message());
    return abandon(err, true);
  }
  if (ops.rename(tmp.c_str(), target.c_str()) != 0) {
    common::Error err = osError("rename", fileName, errno);
    LOG_E("Save floppy content failed:{}", err.message());
    return abandon(err, true);
  }
  syncDir(dirOf(target));
  return {};
}

}  // namespace ruzoz240::fdc
