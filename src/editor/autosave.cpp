// The recovery copy: while the song has unsaved changes, its song file's
// bytes are written every 30 seconds of machine time to the autosave folder,
// followed by a trailer (the length and the CRC-32 of those bytes, 32 bits
// each, little-endian). A save or a confirmed quit removes it; an end by a
// signal writes it at once. At start a whole copy newer than the song file
// is offered back.
//
// The copy is named by the song file's name and a hash of its absolute
// path, so that two songs of one name never share a copy.
#include <cstdio>
#include <cstring>

#include "editor/vordane.h"

namespace {

constexpr size_t TRAILER = 8;
// The longest song file: 128 order entries, a full pattern store.
constexpr size_t COPYMAX = 1476 + 128 + STOREUSE + TRAILERMAX + TRAILER;
constexpr uint64_t COPYRETRY = uint64_t(30 * PC_SAMPLE_RATE);

void put32(uint8_t* at, uint32_t x) {
  for (int i = 0; i < 4; i++) at[i] = uint8_t(x >> (8 * i));
}

uint32_t get32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }

uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

// The CRC-32 of zip and PNG (reflected, polynomial 0xEDB88320), bit by bit:
// a copy is written every 30 seconds at most, and the program is built for
// the browser too, where zlib is not at hand.
uint32_t crc32of(const uint8_t* data, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; i++) {
    crc ^= data[i];
    for (int k = 0; k < 8; k++) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

// 48 bits of FNV-1a: twelve hex digits.
std::string pathhash(const std::string& path) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : path) h = (h ^ c) * 0x100000001B3ull;
  char hex[13];
  std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFull));
  return hex;
}

std::string copydir(Vordane& v) { return pc_dos_state_dir(*v.pc) + "autosave/"; }

// The song file of an image, with the whole order list it holds (up to 128
// entries, as a song file may carry), and the trailer.
std::vector<uint8_t> filebytes(const Image& img, uint8_t most) {
  const uint8_t* h = img.head.data();
  uint8_t L = 0;
  while (L < most && h[HEADORD + L] != 255) L++;
  if (L == 0 && most == 64) return {};
  uint16_t patoff[128];
  for (int p = 0; p < 128; p++) patoff[p] = get16(h + HEADPATOFF + 2 * p);
  unsigned end = unsigned(img.store.size());
  unsigned D = patoff[127] < end ? std::min(end, patoff[127] + unsigned(packedlen(img.store.data(), patoff[127], end))) : 0;
  std::vector<uint8_t> b = songfilebytes(h + HEADINSN, h[HEADTEMPO], h + HEADORD, L, patoff, h + HEADINS,
                                         img.store.data(), D);
  b.insert(b.end(), img.trailer.begin(), img.trailer.end());
  return b;
}

std::vector<uint8_t> copybytes(const Image& img) {
  std::vector<uint8_t> b = filebytes(img, 128);
  size_t n = b.size();
  b.resize(n + TRAILER);
  put32(&b[n], uint32_t(n));
  put32(&b[n + 4], crc32of(b.data(), n));
  return b;
}

// A copy whose trailer matches its bytes, and which is a song file.
bool whole(const std::vector<uint8_t>& b) {
  if (b.size() < 2 + TRAILER || b.size() > COPYMAX || b[0] != 0x51 || b[1] != 0x52) return false;
  size_t n = b.size() - TRAILER;
  return get32(&b[n]) == n && get32(&b[n + 4]) == crc32of(b.data(), n);
}

// Reads the copy whole; false when there is none (or it cannot be read).
bool readcopy(Vordane& v, std::vector<uint8_t>* b) {
  Pc& pc = *v.pc;
  int h = pc_dos_open(pc, v.copyname.c_str());
  if (h < 0) return false;
  b->resize(COPYMAX + 1);
  long got = pc_dos_read(pc, h, b->data(), b->size());
  pc_dos_close(pc, h);
  b->resize(got > 0 ? size_t(got) : 0);
  return got >= 0;
}

// y: the copy is the song (the mark shows, an undo gives the file's back).
void loadcopy(Vordane& v) {
  std::string song = v.musf;
  FileStamp ondisk = v.ondisk;
  v.musf = v.copyname;
  clearins(v);
  clearpat(v);
  clearord(v);
  loadfile(v, *v.pc, TRAILER);
  v.musf = song;
  v.ondisk = ondisk;
  putpat(v);
  putins(v);
}

// The end the host asked for: the work is kept, and the program ends as a
// signal ends it, without a word.
[[noreturn]] void endnow(Vordane& v) {
  Image img;
  songimage(v, img, true);
  if (!v.copyname.empty() && (img.head != v.saved.head || img.store != v.saved.store || img.trailer != v.saved.trailer)) writecopy(v, img);
  uninstall_bmus(v.bmus);
  throw VordaneExit{};
}

}  // namespace

std::string copypath(Vordane& v) {
  // A name may take up to 255 bytes: room is left for the hash, which keeps
  // the copies of long names apart.
  std::string name = v.musf.substr(namepart(v.musf)).substr(0, 200);
  return copydir(v) + name + "-" + pathhash(pc_dos_truename(*v.pc, v.musf.c_str()));
}

bool writecopy(Vordane& v, const Image& img) {
  Pc& pc = *v.pc;
  std::vector<uint8_t> b = copybytes(img);
  if (!pc_dos_mkdir(pc, copydir(v).c_str())) return false;
  int h = pc_dos_create(pc, v.copyname.c_str());
  if (h < 0) return false;
  pc_dos_write(pc, h, b.data(), b.size());
  return pc_dos_close(pc, h);
}

// The host's asks: F10's bytes now (at most 64 order entries, none without
// an order list), the copy now.
static void answer(Vordane& v, int asks) {
  Image img;
  songimage(v, img, true);
  if (asks & PC_ASK_SONG) pc_answer(*v.pc, {PC_ASK_SONG, v.musf, filebytes(img, 64)});
  if (asks & PC_ASK_COPY) {
    bool unsaved = !v.copyname.empty() && (img.head != v.saved.head || img.store != v.saved.store);
    pc_answer(*v.pc, {PC_ASK_COPY, v.copyname, unsaved ? copybytes(img) : std::vector<uint8_t>{}});
  }
}

void keepwait(Vordane& v) {
  if (pc_off_requested(*v.pc)) endnow(v);
  if (int asks = pc_take_asks(*v.pc)) answer(v, asks);
  if (v.copydue == 0 || v.pc->sample < v.copydue) return;
  Image img;
  songimage(v, img, true);
  v.copydue = 0;
  if (img.head == v.saved.head && img.store == v.saved.store && img.trailer == v.saved.trailer) return;
  if (writecopy(v, img)) return;
  // Tried again later; said on row 0 at once when the key filter waits,
  // else when it is back (a prompt or an entry field holds row 0).
  v.copydue = v.pc->sample + COPYRETRY;
  char text[81];
  std::snprintf(text, sizeof text, "  Recovery copy not written: %s", pc_dos_reason(v.pc->dos_error).c_str());
  if (v.INFILTER)
    putnotice(v, text);
  else
    v.copyfailed = text;
}

void keepquit(Vordane& v) {
  if (v.KEEPON && !v.copyname.empty()) pc_dos_delete(*v.pc, v.copyname.c_str());
}

void recoverstart(Vordane& v) {
  std::vector<uint8_t> b;
  if (!readcopy(v, &b)) return;
  if (!whole(b)) {
    std::string kept = v.copyname + ".damaged";
    if (!pc_dos_rename(*v.pc, v.copyname.c_str(), kept.c_str())) return;
    char text[161];
    std::snprintf(text, sizeof text, "  Recovery copy damaged: kept as %s", kept.substr(namepart(kept)).c_str());
    putnotice(v, text);
    return;
  }
  int64_t copied = 0, saved = 0;
  if (!pc_dos_filetime(*v.pc, v.copyname.c_str(), &copied)) return;
  bool newer = !pc_dos_filetime(*v.pc, v.musf.c_str(), &saved) || copied > saved;
  // An older copy is left alone: the song was saved after it.
  if (!newer) return;
  if (ask(v, "  Recover unsaved changes?"))
    loadcopy(v);
  else
    pc_dos_delete(*v.pc, v.copyname.c_str());
}
