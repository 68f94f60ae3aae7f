// Writes the play image compilesong builds for a song file, without the
// zeros at its end (the driver reads a short file as zero-filled).
// Usage: fuzz_seed_image SONG.QRX OUT
#include <cstdio>

#include "fuzz.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_image SONG.QRX OUT\n");
    return 2;
  }
  fuzz::Program p(CARD_NONE);
  Vordane& v = *p.v;
  v.musf = argv[1];
  loadfile(v, *v.pc);
  v.PAT = v.ord[0] & 127;
  compilesong(v, v.MUSB.get());
  size_t n = STOREUSE;
  while (n > 0 && v.MUSB[n - 1] == 0) n--;
  fuzz::put_file(argv[2], v.MUSB.get(), n);
  return 0;
}
