// Installing the driver on the timer interrupt, and waiting for its ticks.
#include <algorithm>

#include "driver/inner.h"

void null_1c(void*) {}

void nullify_1c(Driver& d) { pc_setvect(*d.pc, 0x1C, PcVector{null_1c, nullptr}); }

void install_bmus(Driver& d, int mode) {
  Pc& pc = *d.pc;
  d.OLD08 = pc_getvect(pc, 0x08);
  d.OLD1C = pc_getvect(pc, 0x1C);
  nullify_1c(d);
  pc_setvect(pc, 0x08, PcVector{bmus_timer, &d});
  // Divisor 0x5000: about 58.26 ticks a second.
  pc_outp(pc, 0x43, 0x36);
  pc_outp(pc, 0x40, 0x00);
  pc_outp(pc, 0x40, 0x50);
  int found = detect_scard(d);
  d.VMODE = uint8_t(std::min<int>(uint8_t(mode), found));
  setwriters(d);
  card_voices(pc.card, d.VMODE == 2);
  if (d.VMODE == 1 || d.VMODE == 2) init_scard(d);
}

void uninstall_bmus(Driver& d) {
  Pc& pc = *d.pc;
  stopmusic(d);
  // Never installed: there are no vectors to give back.
  if (d.OLD08.handler) {
    pc_setvect(pc, 0x08, d.OLD08);
    pc_setvect(pc, 0x1C, d.OLD1C);
  }
  pc_outp(pc, 0x43, 0x36);
  pc_outp(pc, 0x40, 0x00);
  pc_outp(pc, 0x40, 0x00);
}

void wait1(Driver& d) {
  uint8_t seen = d.COUNTER;
  while (d.COUNTER == seen) pc_wait_tick(*d.pc);
}

void wait(Driver& d, int n) {
  uint16_t left = uint16_t(n);
  do {
    wait1(d);
    left--;
  } while (left != 0);
}
