// The song file, little-endian:
//
//   0         2    magic 0x51 0x52
//   2         512  insn
//   514       1    TEMPO
//   515       1    L, the order length
//   516       256  PATOFF
//   772       L    ord[0 .. L-1]
//   772+L     704  ins
//   1476+L    D    the 128 packed patterns, D = PATOFF[127] + lenofpat(127)
//   1476+L+D       the trailer (trailer.cpp), only for a song that has one
//
// Files may come from anyone: an order length above 128 makes a file no song
// file; every other section is taken as far as the file reaches, and what
// the views, the pattern store and the player rely on is brought in range.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/filelock.h"
#include "pc/pc.h"
#include "song/song.h"

namespace {

constexpr uint8_t MAGIC[2] = {0x51, 0x52};
constexpr int HEADER = 512 + 1 + 1 + 256;  // insn, TEMPO, L, PATOFF

// The same count putpattern keeps moving: 1092 and the 128 packed patterns.
uint32_t storesize(Song& s) {
  uint32_t size = 1092;
  for (int p = 0; p < 128; p++) size += lenofpat(s, uint8_t(p));
  return size;
}

// A file that does not hold every pattern whole (cut short, an offset past
// its data, a pattern that never closes) would leave the store pointing at
// bytes the file never had. Its whole patterns are kept, the others become
// empty 32-row patterns, laid back to back as the store expects. `data` is
// the number of pattern data bytes the file held.
void keepwholepatterns(Song& s, unsigned data) {
  static const uint8_t EMPTY[3] = {0xFF, 0x20, 0xFB};
  uint16_t len[128];
  bool all = true;
  for (int p = 0; p < 128; p++) {
    len[p] = wholepat(s, uint8_t(p), data);
    all = all && len[p] != 0;
  }
  if (all) return;
  uint8_t* scratch = s.MUSB.get();
  std::memcpy(scratch, s.MUSM.get(), STOREUSE);
  unsigned at = 0;
  for (int p = 0; p < 128; p++) {
    // Patterns that share their bytes in the file get a copy each; one that
    // would leave no room for the empty ones after it stays empty too.
    const uint8_t* from = scratch + s.PATOFF[p];
    unsigned n = len[p];
    if (n == 0 || at + n + 3 * (127 - p) > STOREUSE) {
      from = EMPTY;
      n = 3;
    }
    std::memcpy(s.MUSM.get() + at, from, n);
    s.PATOFF[p] = uint16_t(at);
    at += n;
  }
}

uint64_t bytehash(const uint8_t* data, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; i++) h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}

// Entries before the first 255, as many as the order list holds: a save
// keeps the first 64.
int orderentries(const Song& s) {
  int n = 0;
  while (n < 128 && s.ord[n] != 255) n++;
  return n;
}

}  // namespace

LoadResult loadfile(Song& s, Pc& pc, long cut) {
  s.ondisk = stampfile(pc, s.musf);
  s.TRAILERBAD = 0;
  int h = pc_dos_open(pc, s.musf.c_str());
  if (h < 0) return pc.dos_error == ENOENT ? LOAD_MISSING : LOAD_UNREADABLE;
  uint8_t magic[2] = {0, 0};
  if (pc_dos_read(pc, h, magic, 2) != 2 || std::memcmp(magic, MAGIC, 2) != 0) {
    pc_dos_close(pc, h);
    return LOAD_NOTSONG;
  }
  uint8_t head[HEADER];
  long got = std::max(pc_dos_read(pc, h, head, HEADER), 0L);
  uint8_t L = got > 513 ? head[513] : 0;
  if (L > 128) {
    pc_dos_close(pc, h);
    return LOAD_NOTSONG;
  }
  std::memcpy(s.insn, head, size_t(std::min(got, 512L)));
  // Any tempo plays as that many ticks a row; 0 would be no row at all.
  if (got > 512) s.TEMPO = head[512] == 0 ? 1 : head[512];
  // Byte by byte, little-endian: a short file may end inside an offset.
  for (long i = 0; i + 514 < got; i++) {
    uint16_t& o = s.PATOFF[i / 2];
    o = i % 2 ? uint16_t((o & 0x00FF) | head[514 + i] << 8) : uint16_t((o & 0xFF00) | head[514 + i]);
  }
  // A file that ends early has nothing more to read: those reads get 0 bytes.
  uint8_t order[128];
  long n = std::max(pc_dos_read(pc, h, order, L), 0L);
  // Pattern numbers are 0..127, as the order editor folds them.
  for (long i = 0; i < n; i++) s.ord[i] = order[i] == 255 ? 255 : order[i] & 0x7F;
  pc_dos_read(pc, h, s.ins, sizeof s.ins);
  // The pattern data and the trailer after it, read whole.
  std::vector<uint8_t> rest(STOREUSE + TRAILERMAX + 1);
  long all = std::max(pc_dos_read(pc, h, rest.data(), rest.size()), 0L);
  pc_dos_close(pc, h);
  all = std::max(all - std::max(cut, 0L), 0L);
  unsigned data = unsigned(std::min<long>(all, STOREUSE));
  std::memcpy(s.MUSM.get(), rest.data(), data);
  // Where the patterns end, the trailer begins; in a file whose patterns
  // are not all whole, nothing after them can be told apart.
  unsigned tail = data;
  bool whole = true;
  for (int p = 0; p < 128 && whole; p++) whole = wholepat(s, uint8_t(p), data) != 0;
  if (whole) tail = storeend(s.MUSM.get(), s.PATOFF, data);
  if (!readtrailer(s, rest.data() + tail, whole ? size_t(all) - tail : 0)) s.TRAILERBAD = 1;
  keepwholepatterns(s, data);
  // What follows the patterns is free space: nothing of the file reaches
  // the store or the play image there.
  unsigned end = storeend(s.MUSM.get(), s.PATOFF, STOREUSE);
  std::memset(s.MUSM.get() + end, 0, STOREUSE - end);
  s.SIZE = storesize(s);
  getpattern(s);
  return LOAD_DONE;
}

std::vector<uint8_t> songfilebytes(const uint8_t* insn, uint8_t tempo, const uint8_t* ord, uint8_t L,
                                   const uint16_t* patoff, const uint8_t* ins, const uint8_t* data, unsigned D) {
  std::vector<uint8_t> b(2 + HEADER + L + 704 + D);
  std::memcpy(&b[0], MAGIC, 2);
  std::memcpy(&b[2], insn, 512);
  b[514] = tempo;
  b[515] = L;
  for (int p = 0; p < 128; p++) {
    b[516 + 2 * p] = uint8_t(patoff[p]);
    b[517 + 2 * p] = uint8_t(patoff[p] >> 8);
  }
  std::memcpy(&b[772], ord, L);
  std::memcpy(&b[772 + L], ins, 704);
  std::memcpy(&b[1476 + L], data, D);
  return b;
}

SongSave savefile(Song& s, Pc& pc) {
  uint8_t L = orderlength(s);
  if (L == 0) return {SAVE_NOORDER, true, false};
  // A file that did not load as a song is kept before it is replaced.
  bool kept = false;
  if (s.SONGBAK) {
    int64_t time;
    if (pc_dos_filetime(pc, s.musf.c_str(), &time)) {
      // A file that cannot even be read is moved aside whole instead.
      std::string bak = s.musf + ".bak";
      if (!pc_dos_keepcopy(pc, s.musf.c_str(), bak.c_str()) && !pc_dos_rename(pc, s.musf.c_str(), bak.c_str()))
        return {SAVE_NOCOPY, true, false};
      kept = true;
    }
    s.SONGBAK = 0;
  }
  int h = pc_dos_create(pc, s.musf.c_str());
  if (h < 0) return {SAVE_FAILED, true, kept};
  bool stored = storepattern(s);
  unsigned D = std::min<unsigned>(s.PATOFF[127] + lenofpat(s, 127), STOREUSE);
  std::vector<uint8_t> file = songfilebytes(&s.insn[0][0], s.TEMPO, s.ord, L, s.PATOFF, &s.ins[0][0], s.MUSM.get(), D);
  std::vector<uint8_t> trailer = songtrailer(s);
  file.insert(file.end(), trailer.begin(), trailer.end());
  pc_dos_write(pc, h, file.data(), file.size());
  if (!pc_dos_close(pc, h)) return {SAVE_FAILED, stored, kept};
  s.ondisk = {true, true, int64_t(file.size()), 0, bytehash(file.data(), file.size())};
  pc_dos_filetime(pc, s.musf.c_str(), &s.ondisk.time);
  return {orderentries(s) > 64 ? SAVE_CUT : SAVE_DONE, stored, kept};
}

FileStamp stampfile(Pc& pc, const std::string& path) {
  FileStamp f;
  f.taken = true;
  int64_t time;
  if (!pc_dos_filetime(pc, path.c_str(), &time)) return f;
  f.exists = true;
  f.time = time;
  int h = pc_dos_open(pc, path.c_str());
  if (h < 0) return f;
  // A song file is never larger than this: a larger file is another file.
  std::vector<uint8_t> bytes(1476 + 128 + STOREUSE + TRAILERMAX + 1);
  long n = pc_dos_read(pc, h, bytes.data(), bytes.size());
  f.size = pc_dos_seek(pc, h, 0, SEEK_END);
  pc_dos_close(pc, h);
  f.hash = bytehash(bytes.data(), n > 0 ? size_t(n) : 0);
  return f;
}

bool samefile(const FileStamp& a, const FileStamp& b) {
  return a.exists == b.exists && (!a.exists || (a.size == b.size && a.time == b.time && a.hash == b.hash));
}

void locksong(Song& s) {
  s.SONGLOCK = filelock_take(s.musf);
  s.SONGBUSY = s.SONGLOCK < 0 && errno == EWOULDBLOCK;
}

void dropsong(Song& s) {
  filelock_drop(s.musf, s.SONGLOCK);
  s.SONGLOCK = -1;
}
