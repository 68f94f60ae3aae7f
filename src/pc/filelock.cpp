#include "pc/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int filelock_take(const std::string& path) {
  std::string name = path + ".lock";
  for (;;) {
    // Never through a link planted under the name: it would make its target.
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int r;
    while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    // The holder before us may have removed the file as it let go: a lock on
    // a file no longer under that name guards nothing, so take it again.
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
      return fd;
    close(fd);
  }
}

void filelock_give(int fd) {
  if (fd >= 0) close(fd);
}

void filelock_drop(const std::string& path, int fd) {
  if (fd < 0) return;
  unlink((path + ".lock").c_str());
  close(fd);
}
