// The play image: the self-contained block the driver plays, built in MUSB
// before every play from the song as the store holds it.
//
//   0      TEMPO
//   1      64, the number of instrument records
//   2      L, the order length (0..64)
//   3      128, the number of pattern offsets
//   4      PATOFF, 128 x 16-bit, from the start of the pattern data
//   260    ord[0 .. L-1]
//   260+L  ins, 64 x 11 bytes
//   964+L  the pattern store, so that the image ends at byte 65519
//
// A song with effects has its patterns packed again with an effect event
// (FA v command parameter) before each voice's other events of a cell; a
// song with a tempo has "VX" and its beats a minute (16-bit) at 65520,
// past the described image. A song with neither gets the described image.
#include <cstring>
#include <vector>

#include "song/song.h"

uint8_t orderlength(const Song& s) {
  uint8_t L = 0;
  while (L < 64 && s.ord[L] != 255) L++;
  return L;
}

namespace {

// compilepat with the effects of pattern p: each voice's effect first, so
// that the driver knows it before the cell's note.
unsigned packwithfx(const Song& s, unsigned p, const uint8_t* pat, uint8_t jump, uint8_t jumpt, uint8_t* out) {
  unsigned n = 0;
  uint8_t count = 0;
  for (unsigned r = 0; r <= jump; r++) {
    for (unsigned v = 0; v < 18; v++) {
      const uint8_t* c = pat + v * 96 + r * 3;
      const uint8_t* e = cellfx(s, p, v, r);
      if (c[0] == 0xFF && c[1] == 0xFF && c[2] == 0xFF && !e) continue;
      if (count) {
        out[n++] = 0xFF;
        out[n++] = count;
        count = 0;
      }
      if (e) {
        out[n++] = 0xFA;
        out[n++] = uint8_t(v);
        out[n++] = e[0];
        out[n++] = e[1];
      }
      if (c[1] != 0xFF) out[n++] = 0xFE, out[n++] = uint8_t(v), out[n++] = c[1];
      if (c[2] != 0xFF) out[n++] = 0xFD, out[n++] = uint8_t(v), out[n++] = c[2];
      if (c[0] != 0xFF) out[n++] = uint8_t(v), out[n++] = c[0];
    }
    count++;
  }
  out[n++] = 0xFF;
  out[n++] = count;
  if (jumpt == 0xFF) {
    out[n++] = 0xFB;
  } else {
    out[n++] = 0xFC;
    out[n++] = jumpt;
  }
  return n;
}

// The patterns with their effects from `data` on, room bytes at most; a
// pattern that does not fit starts past the image, where the driver plays
// no entry of it.
void packpatterns(const Song& s, uint8_t* data, unsigned room, uint8_t* image) {
  static constexpr unsigned LONGEST = 4674 + 32 * 18 * 4;
  std::vector<uint8_t> pat(PATBYTES), out(LONGEST);
  unsigned at = 0;
  for (unsigned p = 0; p < 128; p++) {
    uint8_t jump, jumpt;
    unpackpat(s.MUSM.get(), s.PATOFF[p], pat.data(), &jump, &jumpt);
    unsigned n = packwithfx(s, p, pat.data(), jump, jumpt, out.data());
    uint16_t off = uint16_t(STOREUSE);
    if (at + n <= room) {
      std::memcpy(data + at, out.data(), n);
      off = uint16_t(at);
      at += n;
    }
    image[4 + 2 * p] = uint8_t(off);
    image[5 + 2 * p] = uint8_t(off >> 8);
  }
  std::memset(data + at, 0, room - at);
}

}  // namespace

uint32_t imagelength(const uint8_t* image) {
  return image[STOREUSE] == 'V' && image[STOREUSE + 1] == 'X' ? STOREUSE + 4 : STOREUSE;
}

void compilesong(const Song& s, uint8_t* image) {
  image[0] = s.TEMPO;
  image[1] = 64;
  uint8_t L = orderlength(s);
  image[2] = L;
  image[3] = 128;
  for (int p = 0; p < 128; p++) {
    image[4 + 2 * p] = uint8_t(s.PATOFF[p]);
    image[5 + 2 * p] = uint8_t(s.PATOFF[p] >> 8);
  }
  std::memcpy(image + 260, s.ord, L);
  std::memcpy(image + 260 + L, s.ins, sizeof s.ins);
  std::memcpy(image + 964 + L, s.MUSM.get(), STOREUSE - (964 + L));
  if (usesfx(s)) packpatterns(s, image + 964 + L, STOREUSE - (964 + L), image);
  // What lies behind the image is no part of it, but for the tempo.
  std::memset(image + STOREUSE, 0, 65536 - STOREUSE);
  if (s.BPM) {
    image[STOREUSE] = 'V';
    image[STOREUSE + 1] = 'X';
    image[STOREUSE + 2] = uint8_t(s.BPM);
    image[STOREUSE + 3] = uint8_t(s.BPM >> 8);
  }
}
