// A note started again on a voice whose envelope has decayed sounds again:
// the driver keys the channel off and on with about 44 bus accesses (some 88
// microseconds, several samples) between, which a chip sees as a new key-on.
#include "robust.h"

namespace {

using namespace robust;

struct Loud {
  int most;
};
void loudest(void* data, const int16_t* f, size_t n) {
  Loud& l = *static_cast<Loud*>(data);
  for (size_t i = 0; i < 2 * n; i++) l.most = std::max(l.most, std::abs(int(f[i])));
}

TEST(Retrigger, ARepeatedNoteSoundsAgainAfterItsDecay) {
  Program p(CARD_SBPRO);
  Driver& d = p.v->bmus;
  // Percussive: no sustain bit, so the level falls while the key is on.
  const uint8_t piano[11] = {0x00, 0x91, 0x10, 0xF0, 0x01, 0x00, 0x11, 0x00, 0xF0, 0x03, 0x00};
  set_timbre(d, 0, piano);
  auto second = [&](bool note) {
    if (note) noteon(d, 0, 4, 0);
    Loud l{0};
    pc_cpu_give(*p.pc);
    pc_clock_ticks(*p.pc, 58, loudest, &l);
    pc_cpu_take(*p.pc);
    return l.most;
  };
  int first = second(true);
  for (int s = 0; s < 10; s++) second(false);
  int faded = second(false);
  int again = second(true);
  EXPECT_GT(first, 2000);
  EXPECT_LT(faded, first / 100);
  EXPECT_GT(again, first / 2) << "the second key-on did not restart the envelope";
}

}  // namespace
