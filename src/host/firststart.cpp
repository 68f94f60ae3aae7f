// Copies from the program's data into the user's directories.
#include "host/firststart.h"

#include <sys/stat.h>

#include <cstring>

#include "pc/readfile.h"
#include "pc/safefile.h"
#include "pc/userdirs.h"

namespace {

// Far more than a bank (31,656 bytes) or a song file can hold.
constexpr size_t COPY_MAX = 1 << 20;

// The program's data: an install's share/vordane, else its own folder.
std::string data_dir(const std::string& exe) {
  std::string installed = pc_installed_data_dir(exe);
  return installed.empty() ? pc_dir_of(exe) : installed;
}

}  // namespace

bool host_copy_once(const std::string& from, const std::string& to, std::string* why) {
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return true;
  // To its end, whatever it grew by while it was read.
  std::string data;
  ReadResult r;
  if (!readfile(from, &data, &r, {.limit = COPY_MAX, .end = ReadEnd::END})) {
    *why = "cannot read " + from + ": " + std::strerror(r.error);
    return false;
  }
  int error = 0;
  if (!safefile_put(to, data.data(), data.size(), &error)) {
    *why = "cannot write " + to + ": " + std::strerror(error);
    return false;
  }
  return true;
}

bool host_seed_bank(const std::string& exe, std::string* why) {
  std::string installed = pc_installed_data_dir(exe);
  if (installed.empty()) return true;
  return host_copy_once(installed + "VORDANE.DAT", pc_bank_dir(exe) + "VORDANE.DAT", why);
}

bool host_demo_song(const std::string& exe, std::string* song, std::string* why) {
  std::string dir = pc_user_data_dir();
  if (dir.empty()) {
    *why = "no data directory for the demo song: neither XDG_DATA_HOME nor HOME is set";
    return false;
  }
  if (!host_copy_once(data_dir(exe) + "DEMO.QRX", dir + "DEMO.QRX", why)) return false;
  *song = dir + "DEMO";
  return true;
}
