// A song file's trailer from anyone, behind a whole song: the load takes it
// or refuses it whole, and a song that took it writes it back as it reads.
#include <cstring>
#include <vector>

#include "fuzz.h"

namespace {

// The empty song with order entry 0, as the editor saves it.
std::vector<uint8_t> emptyfile() {
  std::vector<uint8_t> b = {0x51, 0x52};
  b.insert(b.end(), 512, ' ');
  b.push_back(7);
  b.push_back(1);
  for (int p = 0; p < 128; p++) b.insert(b.end(), {uint8_t(3 * p), uint8_t((3 * p) >> 8)});
  b.push_back(0);
  b.insert(b.end(), 704, 0);
  for (int p = 0; p < 128; p++) b.insert(b.end(), {0xFF, 0x20, 0xFB});
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> song = emptyfile();
  fuzz::Program p(CARD_ADLIB);
  Vordane& v = *p.v;
  std::vector<uint8_t> file = song;
  file.insert(file.end(), data, data + size);
  fuzz::put_file(v.musf, file.data(), file.size());
  if (loadfile(v, *v.pc) != LOAD_DONE) abort();
  // The described part loads whatever follows it.
  if (v.SIZE != 1476 || v.ord[0] != 0) abort();
  std::vector<uint8_t> t = songtrailer(v);
  if (v.TRAILERBAD && !t.empty()) abort();
  // What was taken is written back, and reads back the same.
  if (!t.empty()) {
    std::vector<uint8_t> fx(v.FX.get(), v.FX.get() + FXBYTES);
    uint16_t bpm = v.BPM;
    if (!readtrailer(v, t.data(), t.size()) || songtrailer(v) != t || v.BPM != bpm ||
        std::memcmp(fx.data(), v.FX.get(), FXBYTES) != 0)
      abort();
  }
  v.PAT = 0;
  v.ORD = 0;
  compilesong(v, v.MUSB.get());
  p.play(4);
  return 0;
}
