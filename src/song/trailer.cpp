// The song file's trailer: what a song holds beyond the described file, as
// tagged chunks after pattern 127, so that older readers of the file see
// the described song and later programs may add chunks of their own.
#include <cstring>

#include "song/song.h"

namespace {

constexpr uint8_t SIGNATURE[4] = {'V', 'D', 'X', '1'};

void put32(std::vector<uint8_t>& b, uint32_t x) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(x >> (8 * i)));
}

uint32_t get32(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); }

void chunk(std::vector<uint8_t>& b, const char* tag, const std::vector<uint8_t>& data) {
  b.insert(b.end(), tag, tag + 4);
  put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

void clearextras(Song& s) {
  std::memset(s.FX.get(), FXNONE, FXBYTES);
  s.BPM = 0;
  s.XCHUNKS.clear();
}

}  // namespace

bool usesfx(const Song& s) {
  for (int i = 0; i < FXBYTES; i += 2)
    if (s.FX[i] != FXNONE) return true;
  return false;
}

std::vector<uint8_t> songtrailer(const Song& s) {
  std::vector<uint8_t> fx;
  for (unsigned p = 0; p < 128; p++)
    for (unsigned v = 0; v < 18; v++)
      for (unsigned r = 0; r < 32; r++) {
        const uint8_t* e = &s.FX[fxat(p, v, r)];
        if (e[0] == FXNONE) continue;
        uint8_t entry[5] = {uint8_t(p), uint8_t(v), uint8_t(r), e[0], e[1]};
        fx.insert(fx.end(), entry, entry + 5);
      }
  std::vector<uint8_t> b;
  if (fx.empty() && s.BPM == 0 && s.XCHUNKS.empty()) return b;
  b.assign(SIGNATURE, SIGNATURE + 4);
  if (!fx.empty()) chunk(b, "EFCT", fx);
  if (s.BPM) chunk(b, "TMPO", {uint8_t(s.BPM), uint8_t(s.BPM >> 8)});
  b.insert(b.end(), s.XCHUNKS.begin(), s.XCHUNKS.end());
  return b;
}

bool readtrailer(Song& s, const uint8_t* b, size_t n) {
  clearextras(s);
  if (n == 0) return true;
  if (n < 4 || std::memcmp(b, SIGNATURE, 4) != 0) return false;
  // Checked whole before anything is taken: a refused trailer leaves none.
  for (size_t at = 4; at < n;) {
    if (n - at < 8 || get32(b + at + 4) > n - at - 8) return false;
    at += 8 + get32(b + at + 4);
  }
  for (size_t at = 4; at < n;) {
    const uint8_t* tag = b + at;
    uint32_t len = get32(b + at + 4);
    const uint8_t* data = b + at + 8;
    if (std::memcmp(tag, "EFCT", 4) == 0) {
      // Entries out of range are dropped: no cell holds them.
      for (uint32_t i = 0; i + 5 <= len; i += 5) {
        const uint8_t* e = data + i;
        if (e[0] > 127 || e[1] > 17 || e[2] > 31 || e[3] > 15) continue;
        s.FX[fxat(e[0], e[1], e[2])] = e[3];
        s.FX[fxat(e[0], e[1], e[2]) + 1] = e[4];
      }
    } else if (std::memcmp(tag, "TMPO", 4) == 0 && len >= 2) {
      s.BPM = uint16_t(data[0] | data[1] << 8);
    } else {
      s.XCHUNKS.insert(s.XCHUNKS.end(), b + at, b + at + 8 + len);
    }
    at += 8 + len;
  }
  return true;
}
