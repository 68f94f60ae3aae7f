// Files read whole (or their first bytes) at once, beside the safe writer
// (safefile.h). The file is opened without blocking, so that a FIFO without a
// writer or a device cannot hold the caller at the open, and only a regular
// file is read, up to a limit; reads cut short by a signal go on.
//
// The tools and the first start read the files they are given through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How far a regular file is read when it changes while it is read.
enum class ReadEnd {
  // As far as the size it had when it was opened: what it grew by since is
  // not read; one that shrank is taken as far as it reached.
  SIZE,
  // The same, but a file that shrank is refused (READ_SHRANK).
  SIZE_WHOLE,
  // To its end, however it grew; past the limit it is refused
  // (READ_TOO_LARGE).
  END,
};

struct ReadOptions {
  size_t limit = SIZE_MAX;  // a larger file is refused (READ_TOO_LARGE)
  size_t first = SIZE_MAX;  // only the first `first` bytes are read
  ReadEnd end = ReadEnd::SIZE;
  // Pipes, terminals and devices too, read to their end (up to the limit).
  // The open then waits as a plain open does, for a FIFO's writer.
  bool streams = false;
};

enum ReadFailure {
  READ_OK,
  READ_OPEN,         // the file could not be opened (error: errno)
  READ_DIRECTORY,    // a directory (error: EISDIR)
  READ_NOT_REGULAR,  // a pipe, a device, a socket (error: EINVAL)
  READ_TOO_LARGE,    // larger than the limit (error: EFBIG)
  READ_SHRANK,       // ReadEnd::SIZE_WHOLE: it shrank while it was read (error: EIO)
  READ_ERROR,        // fstat or a read failed (error: errno)
};

struct ReadResult {
  ReadFailure failure = READ_OK;
  int error = 0;      // the errno that goes with the failure; 0 when none
  uint64_t size = 0;  // a regular file's size when it was opened (a file
                      // refused as too large: the bytes it held)
};

// Reads the file at `path` into *data (replaced). False, with r->failure and
// r->error, when it cannot be read.
bool readfile(const std::string& path, std::string* data, ReadResult* r, const ReadOptions& o = {});
bool readfile(const std::string& path, std::vector<uint8_t>* data, ReadResult* r, const ReadOptions& o = {});

// The failure in a few words: the system's text for READ_OPEN and
// READ_ERROR, else "is a directory", "not a regular file", "too large (N
// bytes)", "changed while it was read".
std::string readfile_why(const ReadResult& r);
