// The DOS services the program uses, on POSIX files.
//
// A file opened for writing is a safe file: written to a temporary file in
// the same directory and renamed over the old one only when it is closed
// whole, so a failed or interrupted write never damages what was there.
//
// As on the PC, the disk works with interrupts enabled: every service gives
// the CPU up around its system calls, so the timer ticks and the music go
// on however long the disk takes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "pc/pc.h"
#include "pc/userdirs.h"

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
  int error = 0;
  pc_disk_wait(pc);
  // Not blocking, so that a FIFO or a device under the name is refused
  // instead of waited on; a regular file reads the same either way.
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd < 0) {
    error = errno;
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : PC_ENOTREG;
    close(fd);
    fd = -1;
  }
  pc_disk_done(pc);
  if (fd < 0) {
    pc.dos_error = error;
    return -1;
  }
  pc.files[h] = PcFile{fd, false, SafeFile{}};
  return h;
}

namespace {

int create(Pc& pc, const char* path, bool follow) {
  int h = free_handle(pc);
  if (h < 0) {
    pc.dos_error = EMFILE;
    return -1;
  }
  SafeFile out;
  out.sync = pc.sync_files;
  out.follow = follow;
  pc_disk_wait(pc);
  bool made = safefile_open(out, path);
  pc_disk_done(pc);
  if (!made) {
    pc.dos_error = out.error;
    return -1;
  }
  PcFile& f = pc.files[h];
  f.out = std::move(out);
  f.fd = f.out.fd;
  f.creating = true;
  return h;
}

}  // namespace

int pc_dos_create(Pc& pc, const char* path) { return create(pc, path, true); }

int pc_dos_create_here(Pc& pc, const char* path) { return create(pc, path, false); }

std::string pc_dos_reason(int error) {
  if (error == PC_ENOTREG) return "not a regular file";
  return std::strerror(error);
}

long pc_dos_read(Pc& pc, int handle, void* buf, size_t n) {
  PcFile* f = file_of(pc, handle);
  if (!f || f->creating) {
    pc.dos_error = EBADF;
    return -1;
  }
  int fd = f->fd, error = 0;
  size_t got = 0;
  pc_disk_wait(pc);
  while (got < n) {
    ssize_t r = read(fd, static_cast<char*>(buf) + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error = errno;
      break;
    }
    if (r == 0) break;
    got += size_t(r);
  }
  pc_disk_done(pc);
  if (error) {
    pc.dos_error = error;
    return got ? long(got) : -1;
  }
  return long(got);
}

long pc_dos_write(Pc& pc, int handle, const void* buf, size_t n) {
  PcFile* f = file_of(pc, handle);
  if (!f || !f->creating) {
    pc.dos_error = EBADF;
    return -1;
  }
  // The safe file is the handle's own: nothing but this call touches it.
  pc_disk_wait(pc);
  bool ok = safefile_write(f->out, buf, n);
  pc_disk_done(pc);
  // After a failure nothing of the file will be kept: the close says so.
  if (!ok) {
    pc.dos_error = f->out.error;
    return -1;
  }
  return long(n);
}

long pc_dos_seek(Pc& pc, int handle, long offset, int whence) {
  PcFile* f = file_of(pc, handle);
  if (!f) {
    pc.dos_error = EBADF;
    return -1;
  }
  int fd = f->fd;
  pc_disk_wait(pc);
  off_t at = lseek(fd, offset, whence);
  int error = errno;
  pc_disk_done(pc);
  if (at < 0) pc.dos_error = error;
  return long(at);
}

bool pc_dos_close(Pc& pc, int handle) {
  PcFile* f = file_of(pc, handle);
  if (!f) {
    pc.dos_error = EBADF;
    return false;
  }
  bool ok = true;
  pc_disk_wait(pc);
  if (f->creating)
    ok = safefile_commit(f->out);
  else
    close(f->fd);
  pc_disk_done(pc);
  if (!ok) pc.dos_error = f->out.error;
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

std::string pc_dos_program_dir(Pc& pc) { return pc_bank_dir(pc_dos_exe_path(pc)); }
