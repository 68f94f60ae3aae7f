// Files written whole or not at all. The bytes go to a temporary file of a
// name of its own in the target's directory; at the end they are flushed to
// the disk, the temporary file is renamed over the target and the directory
// is flushed, so that the new name survives a power cut too. Until the
// rename the old file stands as it was; a failure at any step removes the
// temporary file and leaves the old one.
//
// A symbolic link is followed and its target replaced (the link stays a
// link); a replaced file keeps its mode, and its owner and group where the
// user may set them; the new file is another file, so hard links to the old
// one keep the old bytes. A character device or a FIFO under the name is
// written in place, never replaced; a directory, a block device or a socket
// is refused.
//
// Every program of the project that writes a file does it through here.
#pragma once

#include <cstddef>
#include <string>

struct SafeFile {
  int fd = -1;         // the temporary file, -1 when none is open
  std::string path;    // the file that is replaced (a symbolic link's target)
  std::string temp;    // the temporary file beside it
  bool sync = true;    // false: nothing is flushed (fuzzing and bulk tests)
  bool follow = true;  // false: a link under the name is replaced, not followed
  bool inplace = false;  // a device or FIFO, written where it is
  bool failed = false;
  int error = 0;       // errno of the first failure
};

// Opens the temporary file for `path`, mode 0666 less the umask as any new
// file (or the replaced file's), or the device or FIFO itself. False (with
// f.error) when it cannot be made.
bool safefile_open(SafeFile& f, const std::string& path);
// Writes all n bytes; false once any write has failed.
bool safefile_write(SafeFile& f, const void* data, size_t n);
// Flushes, closes and renames over the target. False (with f.error) when the
// file could not be written whole: the old file is then as it was.
bool safefile_commit(SafeFile& f);
// Closes and removes the temporary file: the target stays as it was.
void safefile_abandon(SafeFile& f);

// The whole file at once. False with *error set on failure.
bool safefile_put(const std::string& path, const void* data, size_t n, int* error, bool sync = true);
