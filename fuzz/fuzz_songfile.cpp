// A song file from anyone: load it, unpack and store a few edited patterns,
// save it, build the play image and play its first ticks with the tracer
// (a song of tempo 1 steps a row at each).
// The load measures every pattern; the ones named here stand for those a
// user opens.
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program p(CARD_ADLIB);
  Vordane& v = *p.v;
  fuzz::put_file(v.musf, data, size);
  loadfile(v, *v.pc);
  for (uint8_t n : {0, 1, 64, 127}) {
    v.PAT = n;
    getpattern(v);
    v.pat[0] = 0x31;       // a note on voice 0, row 0
    v.pat[96 * 17 + 93] = 0x40;  // and one on voice 17, row 31
    putpattern(v);
  }
  v.musf = fuzz::scratch() + "/SAVED.QRX";
  v.ondisk.taken = false;  // another path: no question whether it changed
  savesong(v);
  v.PAT = v.ord[0] & 127;
  v.ORD = 0;
  compilesong(v, v.MUSB.get());
  p.play(4);
  return 0;
}
