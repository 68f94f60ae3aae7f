// The voice operations: notes, instruments and levels on the voice's chip
// and channel.
#include "driver/inner.h"

namespace {

Writer writer(const Driver& d, uint8_t v) { return (v & 1) ? d.ODDW : d.EVENW; }
uint8_t modreg(uint8_t ch) { return OPOFF[MODSLOT[ch]]; }
uint8_t carreg(uint8_t ch) { return OPOFF[CARSLOT[ch]]; }

}  // namespace

// Voices past 17 and semitones past 11 have no table entry: nothing is
// done; but 0x0C, semitone 12 of octave 0, is the note-off.
void voice_note(Driver& d, uint8_t v, uint8_t n) {
  if (v > 17) return;
  if (n == DRIVER_NOTEOFF) {
    voice_keyoff(d, v);
    return;
  }
  if ((n & 0x0F) > 11) return;
  uint8_t ch = v / 2;
  Writer w = writer(d, v);
  uint16_t f = FNUM[n & 0x0F];
  d.FNUMV[v] = f;
  d.BLOCKV[v] = (n >> 4) & 7;
  d.KEYV[v] = 1;
  w(d, uint8_t(0xB0 + ch), 0x00);
  w(d, uint8_t(0xA0 + ch), uint8_t((f & 0xFF) + (ch & 3)));
  w(d, uint8_t(0xB0 + ch), uint8_t(0x20 | ((n >> 4) & 7) << 2 | f >> 8));
}

// The low byte carries the channel's detune as a note does.
void voice_pitch(Driver& d, uint8_t v) {
  if (v > 17) return;
  uint8_t ch = v / 2;
  Writer w = writer(d, v);
  w(d, uint8_t(0xA0 + ch), uint8_t((d.FNUMV[v] & 0xFF) + (ch & 3)));
  w(d, uint8_t(0xB0 + ch), uint8_t(d.KEYV[v] << 5 | (d.BLOCKV[v] & 7) << 2 | (d.FNUMV[v] >> 8 & 3)));
}

// Only B0's key bit changes: the F-number and block stay, so the release
// sounds at the note's pitch.
void voice_keyoff(Driver& d, uint8_t v) {
  if (v > 17) return;
  d.KEYV[v] = 0;
  writer(d, v)(d, uint8_t(0xB0 + v / 2), uint8_t((d.BLOCKV[v] & 7) << 2 | (d.FNUMV[v] >> 8 & 3)));
}

void voice_timbre(Driver& d, uint8_t v, const uint8_t* r) {
  if (d.FADING || v > 17) return;
  uint8_t ch = v / 2;
  Writer w = writer(d, v);
  uint8_t m = modreg(ch);
  uint8_t k = carreg(ch);
  w(d, uint8_t(0xC0 + ch), r[0]);
  w(d, uint8_t(0x20 + m), r[1]);
  w(d, uint8_t(0x40 + m), r[2]);
  w(d, uint8_t(0x60 + m), r[3]);
  w(d, uint8_t(0x80 + m), r[4]);
  w(d, uint8_t(0xE0 + m), r[5]);
  w(d, uint8_t(0x20 + k), r[6]);
  w(d, uint8_t(0x40 + k), r[7]);
  w(d, uint8_t(0x60 + k), r[8]);
  w(d, uint8_t(0x80 + k), r[9]);
  w(d, uint8_t(0xE0 + k), r[10]);
  d.CARLEV[v] = r[7];
  d.MODLEV[v] = r[2];
  d.ADDITIVE[v] = r[0] & 1;
}

// Only the 6 level bits are taken, so a level never touches key scaling.
void voice_level_fade(Driver& d, uint8_t v, uint8_t level) {
  if (v > 17) return;
  uint8_t ch = v / 2;
  Writer w = writer(d, v);
  level &= 0x3F;
  d.CARLEV[v] = uint8_t(level | (d.CARLEV[v] & 0xC0));
  w(d, uint8_t(0x40 + carreg(ch)), d.CARLEV[v]);
  if (d.ADDITIVE[v]) {
    d.MODLEV[v] = uint8_t(level | (d.MODLEV[v] & 0xC0));
    w(d, uint8_t(0x40 + modreg(ch)), d.MODLEV[v]);
  }
}

void voice_level(Driver& d, uint8_t v, uint8_t level) {
  if (d.FADING) return;
  voice_level_fade(d, v, level);
}

void noteon(Driver& d, int voice, int octave, int semitone) {
  if (d.VMODE == 0) return;
  voice_note(d, uint8_t(voice), uint8_t(octave << 4 | semitone));
}

void noteoff(Driver& d, int voice) {
  if (d.VMODE == 0) return;
  voice_keyoff(d, uint8_t(voice));
}

void set_timbre(Driver& d, int voice, const uint8_t* record) {
  if (d.VMODE == 0) return;
  voice_timbre(d, uint8_t(voice), record);
}

void set_volume(Driver& d, int voice, int level) {
  if (d.VMODE == 0) return;
  voice_level(d, uint8_t(voice), uint8_t(level));
}
