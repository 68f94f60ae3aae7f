// Sound card detection, chip reset and the register writers.
#include "driver/inner.h"

namespace {

// The chip needs time between index and data and after the data; status
// reads are the delay the original hardware allows.
void fm_write(Driver& d, uint16_t port, uint8_t reg, uint8_t value) {
  Pc& pc = *d.pc;
  pc_outp(pc, port, reg);
  for (int i = 0; i < 6; i++) pc_inp(pc, port);
  pc_outp(pc, uint16_t(port + 1), value);
  for (int i = 0; i < 36; i++) pc_inp(pc, port);
}

void init_chip(Driver& d, Writer w) {
  w(d, 0x01, 0x20);
  w(d, 0xBD, 0x00);
  w(d, 0x08, 0x40);
  for (uint8_t reg = 0xB0; reg <= 0xB8; reg++) w(d, reg, 0x00);
}

}  // namespace

void out_388(Driver& d, uint8_t reg, uint8_t value) { fm_write(d, 0x388, reg, value); }
void out_sb1(Driver& d, uint8_t reg, uint8_t value) { fm_write(d, d.SBBASE, reg, value); }
void out_sb2(Driver& d, uint8_t reg, uint8_t value) { fm_write(d, d.SBBASE2, reg, value); }
void out_none(Driver&, uint8_t, uint8_t) {}

void setwriters(Driver& d) {
  switch (d.VMODE) {
    case 1:
      d.EVENW = out_388;
      d.ODDW = out_none;
      break;
    case 2:
      d.EVENW = out_sb1;
      d.ODDW = out_sb2;
      break;
    default:
      d.EVENW = out_none;
      d.ODDW = out_none;
      break;
  }
}

bool probe_fm(Driver& d, uint16_t port, Writer w) {
  Pc& pc = *d.pc;
  w(d, 0x04, 0x60);
  w(d, 0x04, 0x80);
  uint8_t first = pc_inp(pc, port) & 0xE0;
  w(d, 0x02, 0xFF);
  w(d, 0x04, 0x21);
  pc_delay(pc, 800);
  uint8_t second = pc_inp(pc, port) & 0xE0;
  w(d, 0x04, 0x60);
  w(d, 0x04, 0x80);
  return first == 0x00 && second == 0xC0;
}

int detect_scard(Driver& d) {
  // A failed detection leaves the card as an earlier one found it; the
  // writers of a two-chip card depend on SBBASE.
  uint16_t oldbase = d.SBBASE;
  d.SBBASE = 0x220;
  if (!probe_fm(d, 0x220, out_sb1)) {
    d.SBBASE = 0x240;
    if (!probe_fm(d, 0x240, out_sb1)) {
      d.SBBASE = oldbase;
      if (probe_fm(d, 0x388, out_388)) {
        d.CARDTYPE = 1;
        return 1;
      }
      return 0;
    }
  }
  d.CARDTYPE = 2;
  d.SBBASE2 = uint16_t(d.SBBASE + 2);
  return 2;
}

void init_scard(Driver& d) {
  switch (d.CARDTYPE) {
    case 1:
      init_chip(d, out_388);
      break;
    case 2:
      // Both chips: the right one would otherwise keep waveform select and
      // note select off, and every odd voice would sound unlike its
      // instrument.
      init_chip(d, out_sb1);
      init_chip(d, out_sb2);
      break;
    default:
      break;
  }
}

void togglescard(Driver& d) {
  if (d.CARDTYPE != 2 || (d.VMODE != 1 && d.VMODE != 2)) return;
  stopmusic(d);
  d.VMODE = uint8_t(3 - d.VMODE);
  setwriters(d);
  // What the card leaves out of the mix and takes apart follows the voices
  // to their chips.
  card_voices(d.pc->card, d.VMODE == 2);
}
