// The DOS services on file names: delete, rename, make a directory, a
// file's time, the true name of a path, and where unsaved work is kept. As
// the file services, they give up the CPU while their system calls run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "pc/pc.h"

namespace {

// The outcome of a system call made with the CPU given up: dos_error is
// set once the CPU is back.
bool done(Pc& pc, bool ok, int error) {
  pc_disk_done(pc);
  if (!ok) pc.dos_error = error;
  return ok;
}

std::string with_slash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

bool pc_dos_delete(Pc& pc, const char* path) {
  pc_disk_wait(pc);
  bool ok = unlink(path) == 0;
  return done(pc, ok, errno);
}

bool pc_dos_rename(Pc& pc, const char* from, const char* to) {
  pc_disk_wait(pc);
  bool ok = rename(from, to) == 0;
  return done(pc, ok, errno);
}

bool pc_dos_keepcopy(Pc& pc, const char* from, const char* to) {
  pc_disk_wait(pc);
  // Whatever stands under the copy's name goes first, a planted link too:
  // the copy is made anew, never written through.
  if (unlink(to) != 0 && errno != ENOENT) return done(pc, false, errno);
  if (link(from, to) == 0) return done(pc, true, 0);
  // No hard links here (another file system's rules, a file not ours): the
  // bytes are copied, as far as the file can be read.
  int in = open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return done(pc, false, errno);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return done(pc, false, EINVAL);
  }
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    int error = errno;
    close(in);
    return done(pc, false, error);
  }
  bool ok = true;
  int error = 0;
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) ok = false, error = errno;
      break;
    }
    for (ssize_t put = 0; ok && put < n;) {
      ssize_t w = write(out, buf + put, size_t(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false, error = w < 0 ? errno : ENOSPC;
      else put += w;
    }
    if (!ok) break;
  }
  if (ok && pc.sync_files && fsync(out) != 0) ok = false, error = errno;
  if (close(out) != 0 && ok) ok = false, error = errno;
  close(in);
  if (!ok) unlink(to);
  return done(pc, ok, error);
}

bool pc_dos_mkdir(Pc& pc, const char* path) {
  std::string dir = path;
  pc_disk_wait(pc);
  for (size_t at = 1; at <= dir.size(); at++) {
    if (at < dir.size() && dir[at] != '/') continue;
    if (mkdir(dir.substr(0, at).c_str(), 0777) != 0 && errno != EEXIST) return done(pc, false, errno);
  }
  struct stat st;
  if (stat(path, &st) != 0) return done(pc, false, errno);
  return done(pc, S_ISDIR(st.st_mode), ENOTDIR);
}

bool pc_dos_filetime(Pc& pc, const char* path, int64_t* ns) {
  struct stat st;
  pc_disk_wait(pc);
  bool ok = stat(path, &st) == 0;
  if (!done(pc, ok, errno)) return false;
  *ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

std::string pc_dos_truename(Pc& pc, const char* path) {
  std::string p = path;
  char cwd[PATH_MAX], real[PATH_MAX];
  pc_disk_wait(pc);
  bool here = p.empty() || p[0] != '/' ? getcwd(cwd, sizeof cwd) != nullptr : false;
  if (here) p = with_slash(cwd) + p;
  size_t slash = p.rfind('/');
  std::string dir = p.substr(0, slash + 1), name = p.substr(slash + 1);
  bool resolved = realpath(dir.c_str(), real) != nullptr;
  pc_disk_done(pc);
  return resolved ? with_slash(real) + name : p;
}

std::string pc_dos_state_dir(Pc&) {
  if (const char* d = getenv("VORDANE_DIR"); d && *d) return with_slash(d);
  if (const char* x = getenv("XDG_STATE_HOME"); x && *x) return with_slash(x) + "vordane/";
  if (const char* home = getenv("HOME"); home && *home) return with_slash(home) + ".local/state/vordane/";
  return "./";
}
