// The DOS services the program uses, on POSIX files.
//
// A file opened for writing is written to a temporary file in the same
// directory and renamed over the old one only when it is closed whole, so a
// failed or interrupted write never damages what was there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pc/pc.h"

namespace {

PcFile* file_of(Pc& pc, int handle) {
  if (handle < 0 || handle >= int(PC_FILES) || pc.files[handle].fd < 0) return nullptr;
  return &pc.files[handle];
}

int free_handle(Pc& pc) {
  for (int i = 0; i < int(PC_FILES); i++)
    if (pc.files[i].fd < 0) return i;
  return -1;
}

// The file a write should land in: the target of a symbolic link, so that
// the rename replaces the file and not the link.
std::string write_target(const char* path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved)) return resolved;
  return path;
}

}  // namespace

int pc_dos_version(const Pc&) { return 5 * 256 + 0; }

uint32_t pc_dos_free_memory(const Pc&) { return 580 * 1024; }

void pc_dos_print(Pc& pc, const std::string& text) { pc.stdout_text += text; }

int pc_dos_open(Pc& pc, const char* path) {
  int h = free_handle(pc);
  if (h < 0) {
    pc.dos_error = EMFILE;
    return -1;
  }
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    pc.dos_error = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    pc.dos_error = EISDIR;
    close(fd);
    return -1;
  }
  pc.files[h] = PcFile{fd, false, false, 0, path, std::string()};
  return h;
}

int pc_dos_create(Pc& pc, const char* path) {
  int h = free_handle(pc);
  if (h < 0) {
    pc.dos_error = EMFILE;
    return -1;
  }
  std::string target = write_target(path);
  // A name of our own beside the target; O_EXCL keeps it from meeting
  // another file, and mode 0666 less the umask makes an ordinary file.
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      pc.files[h] = PcFile{fd, true, false, 0, target, temp};
      return h;
    }
    if (errno != EEXIST) {
      pc.dos_error = errno;
      return -1;
    }
  }
  pc.dos_error = EEXIST;
  return -1;
}

long pc_dos_read(Pc& pc, int handle, void* buf, size_t n) {
  PcFile* f = file_of(pc, handle);
  if (!f || f->creating) {
    pc.dos_error = EBADF;
    return -1;
  }
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(f->fd, static_cast<char*>(buf) + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      pc.dos_error = errno;
      return got ? long(got) : -1;
    }
    if (r == 0) break;
    got += size_t(r);
  }
  return long(got);
}

long pc_dos_write(Pc& pc, int handle, const void* buf, size_t n) {
  PcFile* f = file_of(pc, handle);
  if (!f || !f->creating) {
    pc.dos_error = EBADF;
    return -1;
  }
  size_t put = 0;
  while (put < n && !f->failed) {
    ssize_t w = write(f->fd, static_cast<const char*>(buf) + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      f->failed = true;
      f->error = w < 0 ? errno : ENOSPC;
    } else {
      put += size_t(w);
    }
  }
  if (f->failed) pc.dos_error = f->error;
  return long(put);
}

long pc_dos_seek(Pc& pc, int handle, long offset, int whence) {
  PcFile* f = file_of(pc, handle);
  if (!f) {
    pc.dos_error = EBADF;
    return -1;
  }
  off_t at = lseek(f->fd, offset, whence);
  if (at < 0) pc.dos_error = errno;
  return long(at);
}

bool pc_dos_close(Pc& pc, int handle) {
  PcFile* f = file_of(pc, handle);
  if (!f) {
    pc.dos_error = EBADF;
    return false;
  }
  bool ok = true;
  if (f->creating) {
    if (!f->failed && fsync(f->fd) != 0) {
      f->failed = true;
      f->error = errno;
    }
  }
  if (close(f->fd) != 0 && f->creating && !f->failed) {
    f->failed = true;
    f->error = errno;
  }
  if (f->creating) {
    if (!f->failed && rename(f->temp.c_str(), f->path.c_str()) != 0) {
      f->failed = true;
      f->error = errno;
    }
    if (f->failed) {
      unlink(f->temp.c_str());
      pc.dos_error = f->error;
      ok = false;
    }
  }
  f->fd = -1;
  return ok;
}

std::string pc_dos_exe_path(Pc& pc) {
  if (!pc.exe_path.empty()) return pc.exe_path;
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) pc.exe_path.assign(buf, size_t(n));
  return pc.exe_path;
}

static std::string with_slash(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

static void make_dirs(const std::string& dir) {
  for (size_t at = 1; at <= dir.size(); at++)
    if (at == dir.size() || dir[at] == '/') mkdir(dir.substr(0, at).c_str(), 0777);
}

std::string pc_dos_program_dir(Pc& pc) {
  if (const char* d = getenv("VORDANE_DIR"); d && *d) return with_slash(d);
  std::string exe = pc_dos_exe_path(pc);
  size_t slash = exe.rfind('/');
  std::string own = slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
  if (access(own.c_str(), W_OK) == 0) return own;
  std::string data;
  if (const char* x = getenv("XDG_DATA_HOME"); x && *x)
    data = x;
  else if (const char* home = getenv("HOME"); home && *home)
    data = std::string(home) + "/.local/share";
  else
    return own;
  std::string dir = with_slash(data) + "vordane/";
  make_dirs(dir);
  return dir;
}
