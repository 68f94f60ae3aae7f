// A play image from anyone, read by music() and played: moved about the
// order list, faded out; then the same bytes as an image in memory. A few
// ticks each: an image of tempo 1 reads a row at every one.
#include <cstring>

#include "fuzz.h"

namespace {

void run(fuzz::Program& p, uint64_t ticks) {
  Driver& d = p.v->bmus;
  d.BMUSON = 1;
  pc_cpu_give(*p.pc);
  pc_clock_ticks(*p.pc, ticks, nullptr, nullptr);
  pc_cpu_take(*p.pc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program p(CARD_ADLIB);
  Driver& d = p.v->bmus;
  std::string path = fuzz::scratch() + "/IMAGE.BIN";
  fuzz::put_file(path, data, size);
  if (music(d, path.c_str()) == DRIVER_PLAYING) {
    run(p, 3);
    setorder(d, size > 4 ? data[4] : 1);
    run(p, 2);
    fademus(d, 1);
    run(p, 2);
  }
  stopmusic(d);

  // In memory the driver reads the whole segment; what lies past the input
  // is skips, so that the reading stops there within a row, as it stops at
  // the end of a file.
  std::unique_ptr<uint8_t[]> image(new uint8_t[65536]);
  std::memset(image.get(), 0xFF, 65536);
  std::memcpy(image.get(), data, std::min<size_t>(size, 65536));
  if (musicat(d, image.get()) == DRIVER_PLAYING) run(p, 2);
  stopmusic(d);
  return 0;
}
