// Crash-safe file replacement on POSIX: unique temporary, write, fsync,
// rename, fsync of the directory.
#include "pc/safefile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

// The file a write should land in: the target of a symbolic link, so that
// the rename replaces the file and not the link.
// A link whose target does not exist yet makes the target, as writing
// through it would; links of links are followed a few times, then left as
// they are.
std::string write_target(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 16; hop++) {
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (realpath(at.c_str(), resolved)) return resolved;
    char link[PATH_MAX];
    ssize_t n = readlink(at.c_str(), link, sizeof link - 1);
    if (n <= 0) return at;
    std::string to(link, size_t(n));
    size_t slash = at.rfind('/');
    at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
  }
  return at;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string random_suffix() {
  uint8_t bytes[6] = {};
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
    uint64_t mix = uint64_t(getpid()) * 0x9E3779B97F4A7C15ull ^ uint64_t(reinterpret_cast<uintptr_t>(bytes));
    for (uint8_t& b : bytes) b = uint8_t(mix >>= 8);
  }
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

void fail(SafeFile& f, int error) {
  if (!f.failed) f.error = error ? error : EIO;
  f.failed = true;
}

}  // namespace

namespace {

// A device or FIFO takes the bytes where it is: renaming a file over it
// would replace the node (as root, /dev/null itself). Opened without
// blocking, so a FIFO nobody reads is refused instead of waited on.
bool open_in_place(SafeFile& f) {
  f.inplace = true;
  f.temp.clear();
  f.fd = open(f.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (f.fd < 0) {
    fail(f, errno);
    return false;
  }
  int flags = fcntl(f.fd, F_GETFL);
  if (flags >= 0) fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

}  // namespace

bool safefile_open(SafeFile& f, const std::string& path) {
  f.path = f.follow ? write_target(path) : path;
  f.fd = -1;
  f.failed = false;
  f.error = 0;
  f.inplace = false;
  struct stat st;
  bool exists = (f.follow ? stat(f.path.c_str(), &st) : lstat(f.path.c_str(), &st)) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    fail(f, EISDIR);
    return false;
  }
  if (exists && f.follow && !S_ISREG(st.st_mode)) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return open_in_place(f);
    fail(f, S_ISSOCK(st.st_mode) ? ENXIO : ENOTSUP);
    return false;
  }
  // O_EXCL keeps the name from meeting another file; mode 0666 less the
  // umask makes an ordinary file.
  for (int attempt = 0; attempt < 100; attempt++) {
    f.temp = f.path + ".tmp-" + random_suffix();
    f.fd = open(f.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd >= 0) break;
    if (errno != EEXIST) break;
  }
  if (f.fd < 0) {
    fail(f, errno);
    f.temp.clear();
    return false;
  }
  // The file it replaces keeps its mode, and its owner and group where this
  // user may give them (the owner first: a change of owner clears set-id
  // bits).
  if (exists && S_ISREG(st.st_mode)) {
    if (fchown(f.fd, st.st_uid, st.st_gid) != 0 && fchown(f.fd, uid_t(-1), st.st_gid) != 0) {
      // Not ours to give: the new file is the writer's own.
    }
    fchmod(f.fd, st.st_mode & 07777);
  }
  return true;
}

bool safefile_write(SafeFile& f, const void* data, size_t n) {
  if (f.fd < 0) fail(f, EBADF);
  size_t put = 0;
  while (put < n && !f.failed) {
    ssize_t w = write(f.fd, static_cast<const char*>(data) + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      fail(f, w < 0 ? errno : ENOSPC);
    else
      put += size_t(w);
  }
  return !f.failed;
}

bool safefile_commit(SafeFile& f) {
  if (f.fd < 0) {
    fail(f, EBADF);
    return false;
  }
  if (f.inplace) {
    // A device has nothing to flush or rename.
    if (close(f.fd) != 0) fail(f, errno);
    f.fd = -1;
    return !f.failed;
  }
  if (!f.failed && f.sync && fsync(f.fd) != 0) fail(f, errno);
  if (close(f.fd) != 0) fail(f, errno);
  f.fd = -1;
  if (!f.failed && rename(f.temp.c_str(), f.path.c_str()) != 0) fail(f, errno);
  if (f.failed) {
    unlink(f.temp.c_str());
    return false;
  }
  // The rename is in the directory: flushed there, it survives a power cut.
  // A directory that cannot be flushed changes nothing about the file.
  if (f.sync) {
    int dir = open(directory_of(f.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return true;
}

void safefile_abandon(SafeFile& f) {
  if (f.fd >= 0) close(f.fd);
  f.fd = -1;
  if (!f.inplace && !f.temp.empty()) unlink(f.temp.c_str());
}

bool safefile_put(const std::string& path, const void* data, size_t n, int* error, bool sync) {
  SafeFile f;
  f.sync = sync;
  bool ok = safefile_open(f, path) && safefile_write(f, data, n) && safefile_commit(f);
  if (!ok) {
    if (f.fd >= 0) safefile_abandon(f);
    if (error) *error = f.error;
  }
  return ok;
}
