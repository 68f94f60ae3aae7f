// Whole files read on POSIX: a non-blocking open, fstat for the kind and the
// size, reads in a loop.
#include "pc/readfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool fail(ReadResult* r, ReadFailure failure, int error) {
  r->failure = failure;
  r->error = error;
  return false;
}

// Reads into data from its start: up to `want` bytes, or to the end with
// `to_end` (the buffer growing as the bytes come). The bytes got in *got.
template <class Bytes>
bool read_loop(int fd, Bytes& data, size_t want, bool to_end, size_t* got, ReadResult* r) {
  *got = 0;
  if (!to_end) data.resize(want);
  while (*got < want) {
    if (*got == data.size()) data.resize(*got + std::min(want - *got, std::max<size_t>(*got, 65536)));
    ssize_t n = read(fd, data.data() + *got, data.size() - *got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(r, READ_ERROR, errno);
    if (n == 0) break;
    *got += size_t(n);
  }
  return true;
}

template <class Bytes>
bool read_into(const std::string& path, Bytes& data, ReadResult* r, const ReadOptions& o) {
  *r = ReadResult{};
  data.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (o.streams ? 0 : O_NONBLOCK));
  if (fd < 0) return fail(r, READ_OPEN, errno);
  struct stat st;
  bool ok = false;
  if (fstat(fd, &st) != 0) {
    fail(r, READ_ERROR, errno);
  } else if (S_ISDIR(st.st_mode)) {
    fail(r, READ_DIRECTORY, EISDIR);
  } else if (!S_ISREG(st.st_mode) && !o.streams) {
    fail(r, READ_NOT_REGULAR, EINVAL);
  } else {
    bool regular = S_ISREG(st.st_mode);
    r->size = regular ? uint64_t(st.st_size) : 0;
    if (r->size > o.limit) {
      fail(r, READ_TOO_LARGE, EFBIG);
    } else {
      // To the end: one byte past the limit tells a file that grew beyond it.
      bool to_end = o.end == ReadEnd::END || !regular;
      size_t want =
          std::min(o.first, to_end ? (o.limit == SIZE_MAX ? SIZE_MAX : o.limit + 1) : size_t(r->size));
      size_t got = 0;
      ok = read_loop(fd, data, want, to_end, &got, r);
      if (ok && to_end && got > o.limit) {
        r->size = got;
        ok = fail(r, READ_TOO_LARGE, EFBIG);
      } else if (ok && !to_end && got < want && o.end == ReadEnd::SIZE_WHOLE) {
        ok = fail(r, READ_SHRANK, EIO);
      }
      data.resize(ok ? got : 0);
    }
  }
  close(fd);
  return ok;
}

}  // namespace

bool readfile(const std::string& path, std::string* data, ReadResult* r, const ReadOptions& o) {
  return read_into(path, *data, r, o);
}

bool readfile(const std::string& path, std::vector<uint8_t>* data, ReadResult* r, const ReadOptions& o) {
  return read_into(path, *data, r, o);
}

std::string readfile_why(const ReadResult& r) {
  switch (r.failure) {
    case READ_OK:
      return "";
    case READ_DIRECTORY:
      return "is a directory";
    case READ_NOT_REGULAR:
      return "not a regular file";
    case READ_TOO_LARGE:
      return "too large (" + std::to_string(r.size) + " bytes)";
    case READ_SHRANK:
      return "changed while it was read";
    case READ_OPEN:
    case READ_ERROR:
      break;
  }
  return std::strerror(r.error);
}
