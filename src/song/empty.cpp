// The empty song: its buffers, its patterns, order list and instruments.
#include <cstring>

#include "song/song.h"

void allocbuffers(Song& s) {
  s.MUSM.reset(new uint8_t[65536]());
  s.MUSB.reset(new uint8_t[65536]());
  s.SAVINS.reset(new uint8_t[BANKMAX * BANKREC]());
  // Left unzeroed because command 0 is an effect; the fill below sets every byte.
  s.FX.reset(new uint8_t[FXBYTES]);
  std::memset(s.FX.get(), FXNONE, FXBYTES);
}

void emptypatterns(Song& s) {
  std::memset(s.pat, 0xFF, sizeof s.pat);
  // Pattern i is a skip of 32 rows and an end, so pattern 127 starts at 381.
  for (int i = 0; i < 128; i++) {
    s.MUSM[3 * i] = 0xFF;
    s.MUSM[3 * i + 1] = 0x20;
    s.MUSM[3 * i + 2] = 0xFB;
    s.PATOFF[i] = uint16_t(3 * i);
  }
  s.JUMP = 31;
  s.JUMPT = 0xFF;
  // 1092 plus 128 patterns of 3 bytes.
  s.SIZE = 1476;
  s.TEMPO = 7;
  s.PAT = 0;
  // FX may be absent here; MUSM may not.
  if (s.FX) std::memset(s.FX.get(), FXNONE, FXBYTES);
  s.BPM = 0;
  s.XCHUNKS.clear();
}

void emptyorder(Song& s) {
  s.ORD = 0;
  std::memset(s.ord, 0xFF, sizeof s.ord);
}

void emptyinstruments(Song& s) {
  std::memset(s.ins, 0, sizeof s.ins);
  std::memset(s.insn, 0x20, sizeof s.insn);
}

std::unique_ptr<Song> newsong() {
  auto s = std::make_unique<Song>();
  // Goes first: emptypatterns writes through MUSM without a check.
  allocbuffers(*s);
  emptyinstruments(*s);
  emptypatterns(*s);
  emptyorder(*s);
  return s;
}
