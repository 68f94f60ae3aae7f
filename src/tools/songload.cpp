// Songs and play images from files, started as the editor starts a play.
#include "tools/songload.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "pc/readfile.h"

namespace {

constexpr long SONGHEAD = 516;  // magic, names, tempo and the order length

// The first `n` bytes of the file and its length.
bool readhead(const std::string& path, uint8_t* head, long n, long* got, long* size, std::string* why) {
  // As far as the file reaches, whether it grew or shrank since it was opened.
  std::vector<uint8_t> bytes;
  ReadResult r;
  if (!readfile(path, &bytes, &r, {.first = size_t(n), .end = ReadEnd::END})) {
    *why = readfile_why(r);
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), head);
  *got = long(bytes.size());
  *size = long(r.size);
  return true;
}

}  // namespace

bool toolfile(const std::string& name, std::string* file) {
  struct stat st;
  *file = name;
  if (stat(name.c_str(), &st) == 0) return true;
  size_t slash = name.rfind('/'), part = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // A leading dot belongs to the name (".song" has no extension).
  *file = (dot != std::string::npos && dot > part ? name.substr(0, dot) : name) + ".QRX";
  return stat(file->c_str(), &st) == 0;
}

bool filekind(const std::string& path, FileKind* kind, std::string* why) {
  uint8_t magic[2];
  long got, size;
  if (!readhead(path, magic, 2, &got, &size, why)) return false;
  *kind = got == 2 && magic[0] == 0x51 && magic[1] == 0x52 ? FILE_SONG : FILE_IMAGE;
  return true;
}

std::unique_ptr<SongPlay> newsongplay(Pc& pc) {
  auto p = std::make_unique<SongPlay>();
  p->song = newsong();
  driver_init(p->bmus, pc);
  return p;
}

bool loadsong(Song& s, Pc& pc, const std::string& path, std::string* why) {
  uint8_t head[SONGHEAD];
  long got, size;
  if (!readhead(path, head, SONGHEAD, &got, &size, why)) return false;
  if (got < 2 || head[0] != 0x51 || head[1] != 0x52) {
    *why = "not a song file";
    return false;
  }
  // The loader refuses an order length above 128 silently.
  if (got < SONGHEAD || head[515] > 128) {
    *why = "not a song file (its header is cut short or broken)";
    return false;
  }
  s.musf = path;
  loadfile(s, pc);
  if (orderlength(s) == 0) {
    *why = "the song's order list is empty: nothing to play";
    return false;
  }
  // What the play key does: store the current pattern, start at entry 0.
  putpattern(s);
  s.PAT = s.ord[0];
  s.ORD = 0;
  compilesong(s, s.MUSB.get());
  return true;
}

bool startfile(SongPlay& p, const std::string& path, std::string* why) {
  FileKind kind;
  if (!filekind(path, &kind, why)) return false;
  // The song is read before the driver is installed, so that a song and its
  // image start on the same machine time.
  if (kind == FILE_SONG && !loadsong(*p.song, *p.bmus.pc, path, why)) return false;
  install_bmus(p.bmus, 2);
  int r = kind == FILE_SONG ? musicat(p.bmus, p.song->MUSB.get()) : music(p.bmus, path.c_str());
  switch (r) {
    case DRIVER_PLAYING:
      return true;
    case DRIVER_NOCARD:
      *why = "no sound card answers: nothing plays";
      return false;
    case DRIVER_NOFILE:
      *why = "cannot be read whole";
      return false;
    case DRIVER_NOMEMORY:
      *why = "not enough memory";
      return false;
    default:
      *why = kind == FILE_SONG ? "the song has no order entry that can be played" : "not a song file or a play image";
      return false;
  }
}
