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
#include <cstring>

#include "song/song.h"

uint8_t orderlength(const Song& s) {
  uint8_t L = 0;
  while (L < 64 && s.ord[L] != 255) L++;
  return L;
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
  // What lies behind the image is no part of it.
  std::memset(image + STOREUSE, 0, 65536 - STOREUSE);
}
