// Log files on the disk.
#include "tools/logfile.h"

#include <strings.h>

#include <cstring>

#include "formats/dro.h"
#include "formats/imf.h"
#include "formats/vgm.h"
#include "pc/readfile.h"
#include "pc/safefile.h"
#include "tools/gzip.h"

namespace {

struct Ending {
  const char* ext;
  LogFormat format;
};
const Ending ENDINGS[] = {{"vgm", LOG_VGM}, {"vgz", LOG_VGZ}, {"dro", LOG_DRO}, {"imf", LOG_IMF}};

}  // namespace

bool logformat(const std::string& path, LogFormat* format) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  for (const Ending& e : ENDINGS)
    if (strcasecmp(path.c_str() + dot + 1, e.ext) == 0) {
      *format = e.format;
      return true;
    }
  return false;
}

bool readlog(const std::string& path, LogFormat format, uint32_t imfrate, OplLog* log, std::string* why) {
  // Read as far as its size at the open; a file that shrank meanwhile is
  // refused.
  std::vector<uint8_t> bytes;
  ReadResult r;
  if (!readfile(path, &bytes, &r, {.limit = OPLLOG_MAX_BYTES, .end = ReadEnd::SIZE_WHOLE})) {
    *why = r.failure == READ_TOO_LARGE ? "larger than a register log may be (16 MiB)" : readfile_why(r);
    return false;
  }
  bool ok = false;
  switch (format) {
    case LOG_VGM:
    case LOG_VGZ:
      if (isgzip(bytes.data(), bytes.size())) {
        std::vector<uint8_t> packed;
        packed.swap(bytes);
        if (!gunzip(packed.data(), packed.size(), OPLLOG_MAX_BYTES, &bytes, why)) return false;
      }
      ok = vgm_read(bytes.data(), bytes.size(), log, why);
      break;
    case LOG_DRO:
      ok = dro_read(bytes.data(), bytes.size(), log, why);
      break;
    case LOG_IMF:
      ok = imf_read(bytes.data(), bytes.size(), imfrate, log, why);
      break;
  }
  if (ok && log->writes.empty()) {
    *why = "holds no register writes: nothing to play";
    ok = false;
  }
  return ok;
}

bool writelog(const std::string& path, LogFormat format, const OplLog& log, const std::string& title,
              uint32_t imfrate, std::vector<std::string>* notes, std::string* why) {
  std::vector<uint8_t> bytes;
  switch (format) {
    case LOG_VGM:
    case LOG_VGZ: {
      bytes = vgm_write(log, VgmTags{title, std::string("VORDANE ") + VORDANE_VERSION});
      if (format == LOG_VGZ) {
        std::vector<uint8_t> packed;
        if (!gzip(bytes, &packed)) {
          *why = "cannot pack the file (out of memory)";
          return false;
        }
        bytes.swap(packed);
      }
      break;
    }
    case LOG_DRO:
      bytes = dro_write(log);
      break;
    case LOG_IMF:
      if (log.chips == 2) notes->push_back("IMF holds one chip: the right chip is left out");
      if (imf_write(log, imfrate, &bytes) == 0)
        notes->push_back("too many writes for a type 1 IMF file: written as type 0");
      break;
  }
  int error = 0;
  if (!safefile_put(path, bytes.data(), bytes.size(), &error)) {
    *why = std::strerror(error);
    return false;
  }
  return true;
}
