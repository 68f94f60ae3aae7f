// The effects of a cell, tick by tick within its row. Pitches are (block,
// F-number) as the note table gives them; levels are the volume byte's
// scale, written as the volume event writes them. An effect lasts its row;
// the pitch and level it leaves stay.
#include <cmath>

#include "driver/inner.h"

namespace {

constexpr uint8_t NONE = 0xFF;
constexpr uint32_t PIT_HZ = 1193182;

// The note table's pitch of a note byte, `plus` semitones up (block 7 at most).
void notepitch(uint8_t n, int plus, uint16_t* f, uint8_t* b) {
  int s = (n & 15) + plus, o = (n >> 4 & 7) + s / 12;
  *f = FNUM[s % 12];
  *b = uint8_t(o > 7 ? 7 : o);
}

bool realnote(uint8_t n) { return n != NONE && (n & 15) < 12; }

// Past 1023, the F-number's 10 bits are full, so the block goes up and the F-number is halved,
// which keeps the pitch: 1000 in block 3 plus 40 is 1040, stored as 520 in block 4. In block 7 it
// stops at 1023.
void slideup(Driver& d, uint8_t v, int by) {
  int f = d.FNUMV[v] + by, b = d.BLOCKV[v];
  if (f > 1023) {
    if (b < 7) {
      b++;
      f >>= 1;
    } else {
      f = 1023;
    }
  }
  d.FNUMV[v] = uint16_t(f);
  d.BLOCKV[v] = uint8_t(b);
}

void slidedown(Driver& d, uint8_t v, int by) {
  int f = d.FNUMV[v] - by, b = d.BLOCKV[v];
  if (f < 0) f = 0;
  // Below 512 the next lower block holds the same pitch at twice the F-number, with finer steps:
  // 500 in block 4 becomes 1000 in block 3.
  if (f < 512 && b > 0) {
    b--;
    f *= 2;
  }
  d.FNUMV[v] = uint16_t(f);
  d.BLOCKV[v] = uint8_t(b);
}

// Pitches compared as the chip sounds them.
uint32_t height(uint16_t f, uint8_t b) { return uint32_t(f) << b; }

// A step that reaches or passes the target lands exactly on it, so the slide neither overshoots
// nor swings around it.
void toneslide(Driver& d, uint8_t v, int by) {
  uint32_t want = height(d.TGTF[v], d.TGTB[v]), now = height(d.FNUMV[v], d.BLOCKV[v]);
  if (now == want) return;
  if (now < want) {
    slideup(d, v, by);
    if (height(d.FNUMV[v], d.BLOCKV[v]) < want) return;
  } else {
    slidedown(d, v, by);
    if (height(d.FNUMV[v], d.BLOCKV[v]) > want) return;
  }
  d.FNUMV[v] = d.TGTF[v];
  d.BLOCKV[v] = d.TGTB[v];
}

// 64 positions make one full sine. The result is cut toward zero: depth 4 at position 8 is 2.83,
// so 2.
int vibrato(uint8_t pos, int depth) { return int(depth * std::sin(2 * M_PI * pos / 64)); }

void vibstep(Driver& d, uint8_t v) {
  // Counted from the base, not from the last pitch, so the swings do not add up to a drift. The
  // block is left alone, hence the clamp to 0..1023.
  int f = d.VIBBASE[v] + vibrato(d.VIBPOS[v], d.FXPAR[v] & 15);
  d.FNUMV[v] = uint16_t(f < 0 ? 0 : f > 1023 ? 1023 : f);
  d.VIBPOS[v] = uint8_t((d.VIBPOS[v] + (d.FXPAR[v] >> 4)) & 63);
  voice_pitch(d, v);
}

void settimer(Driver& d, uint16_t divisor) {
  // 0x36 sets timer channel 0 to take its divisor low byte first, then high; the two writes must
  // keep that order.
  pc_outp(*d.pc, 0x43, 0x36);
  pc_outp(*d.pc, 0x40, uint8_t(divisor));
  pc_outp(*d.pc, 0x40, uint8_t(divisor >> 8));
  d.DIVISOR = divisor;
}

void playdelayed(Driver& d, uint8_t v) {
  // The instrument goes first because it overwrites the voice's level, which the cell's own volume
  // then replaces. The note comes last, so it starts with both in place.
  if (d.DLYINS[v] != NONE && d.DLYINS[v] < d.NI) voice_timbre(d, v, d.IMAGE + d.INSTAB + 11 * d.DLYINS[v]);
  if (d.DLYVOL[v] != NONE) voice_level(d, v, d.DLYVOL[v]);
  if (d.DLYNOTE[v] != NONE) {
    voice_note(d, v, d.DLYNOTE[v]);
    if (realnote(d.DLYNOTE[v])) d.LASTNOTE[v] = d.DLYNOTE[v];
  }
}

}  // namespace

// Four rows a beat and `tempo` ticks a row, rounded to the nearest divisor: 125 beats at tempo 6
// are 3000 ticks a minute, so 71590920 / 3000 gives 23864. Slow rates are held at 65535, the most
// 16 bits take.
uint16_t tempodivisor(unsigned bpm, unsigned tempo) {
  if (bpm == 0 || tempo == 0) return 0x5000;
  uint64_t per = uint64_t(bpm) * 4 * tempo;
  uint64_t div = (uint64_t(PIT_HZ) * 60 + per / 2) / per;
  return uint16_t(div < 1 ? 1 : div > 65535 ? 65535 : div);
}

// With beats a minute set, a new tempo changes the ticks in a row but not the length of the row.
// Without them the timer is left as it is.
void fx_settempo(Driver& d) {
  if (d.BPMV) settimer(d, tempodivisor(d.BPMV, d.MTEMPO));
}

void fx_timerback(Driver& d) {
  if (d.DIVISOR && d.DIVISOR != 0x5000) settimer(d, 0x5000);
  d.DIVISOR = 0;
}

void fx_rowstart(Driver& d) {
  // A vibrato goes on only into the very next row.
  for (int v = 0; v < 18; v++) {
    // Worked out before the lines below clear the command and the mask it reads.
    d.VIBON[v] = d.FXCMD[v] == 4 && d.LASTSKIP == 1 && (d.FXMASK >> v & 1);
    d.FXCMD[v] = NONE;
    d.FXHERE[v] = 0;
    d.DLYINS[v] = d.DLYVOL[v] = d.DLYNOTE[v] = NONE;
  }
  d.FXMASK = 0;
  d.FXTICK = 0;
  d.FXJUMP = 0xFFFF;
}

void fx_event(Driver& d, uint8_t v, uint8_t cmd, uint8_t par) {
  if (v > 17) return;
  cmd &= 15;
  d.FXCMD[v] = cmd;
  d.FXPAR[v] = par;
  d.FXMASK |= 1u << v;
  // What changes the row's length or what follows it acts at once, before
  // the row's skip is read.
  if (cmd == 0xB) d.FXJUMP = par & 0x7F;
  // Below 0x20 the parameter is ticks a row, from there on beats a minute: 0x06 is 6 ticks, 0x7D
  // is 125 beats.
  if (cmd == 0xF && par != 0) {
    if (par < 0x20)
      d.MTEMPO = par;
    else
      d.BPMV = par;
    fx_settempo(d);
  }
}

// Relies on the voice's effect event coming before its other events in the row; until then FXCMD
// is NONE and everything plays at once.
bool fx_cell(Driver& d, uint8_t v, int byte, uint8_t value) {
  if (v > 17 || d.FXCMD[v] == NONE) return true;
  uint8_t cmd = d.FXCMD[v], par = d.FXPAR[v];
  if (cmd == 0xE && (par >> 4) == 0xD && (par & 15) != 0) {
    (byte == 1 ? d.DLYINS : byte == 2 ? d.DLYVOL : d.DLYNOTE)[v] = value;
    return false;
  }
  if (byte != 0 || !realnote(value)) return true;
  d.FXHERE[v] = 1;
  // The note becomes the slide's target and is not struck, so the sounding note moves toward it.
  if (cmd == 3) {
    notepitch(value, 0, &d.TGTF[v], &d.TGTB[v]);
    return false;
  }
  d.LASTNOTE[v] = value;
  return true;
}

void fx_tick0(Driver& d) {
  for (uint8_t v = 0; v < 18; v++) {
    if (!(d.FXMASK >> v & 1)) continue;
    uint8_t par = d.FXPAR[v];
    switch (d.FXCMD[v]) {
      case 0:
        // Without a new note the voice may still hold an arpeggio step or a slid pitch, so the row
        // starts back on the plain note.
        if (!d.FXHERE[v] && realnote(d.LASTNOTE[v])) {
          notepitch(d.LASTNOTE[v], 0, &d.FNUMV[v], &d.BLOCKV[v]);
          voice_pitch(d, v);
        }
        break;
      case 4:
        // A fresh vibrato takes the present pitch as its base. Position 0 has no offset, so
        // nothing is written and only the position moves on; vibstep does both for a vibrato that
        // continues.
        if (d.FXHERE[v] || !d.VIBON[v]) {
          d.VIBPOS[v] = 0;
          d.VIBBASE[v] = d.FNUMV[v];
        } else {
          vibstep(d, v);
          break;
        }
        d.VIBPOS[v] = uint8_t((d.VIBPOS[v] + (par >> 4)) & 63);
        break;
      case 0xC:
        voice_level(d, v, par & 0x3F);
        break;
      case 0xE:
        // A cut at tick 0 has to be done here, as fx_tick counts from 1.
        if (par == 0xC0) voice_keyoff(d, v);
        break;
    }
  }
}

void fx_tick(Driver& d) {
  d.FXTICK++;
  // A wait may span several rows, but the effects last only the first: skip 4 at tempo 6 waits 24
  // ticks, and they run on ticks 1 to 5.
  if (d.FXTICK >= d.MTEMPO) {
    d.FXMASK = 0;
    return;
  }
  unsigned t = d.FXTICK;
  for (uint8_t v = 0; v < 18; v++) {
    if (!(d.FXMASK >> v & 1)) continue;
    uint8_t par = d.FXPAR[v], x = par >> 4, y = par & 15;
    switch (d.FXCMD[v]) {
      case 0:
        if (realnote(d.LASTNOTE[v])) {
          // Parameter 0x47 cycles through the note, 4 semitones up and 7 up, one a tick.
          notepitch(d.LASTNOTE[v], t % 3 == 0 ? 0 : t % 3 == 1 ? x : y, &d.FNUMV[v], &d.BLOCKV[v]);
          voice_pitch(d, v);
        }
        break;
      case 1:
        slideup(d, v, par);
        voice_pitch(d, v);
        break;
      case 2:
        slidedown(d, v, par);
        voice_pitch(d, v);
        break;
      case 3:
        toneslide(d, v, par);
        voice_pitch(d, v);
        break;
      case 4:
        vibstep(d, v);
        break;
      case 0xA: {
        int level = d.CARLEV[v] & 0x3F;
        // A higher level is quieter, so x makes the voice louder and y softer; x wins when both
        // are given. Level 20 with 0x30 becomes 17.
        level = x ? (level > x ? level - x : 0) : (level + y < 63 ? level + y : 63);
        voice_level(d, v, uint8_t(level));
        break;
      }
      case 0xE:
        if (x == 0xC && t == y) voice_keyoff(d, v);
        if (x == 0xD && t == y) playdelayed(d, v);
        // The key must go off and on again for the chip to restart the envelope. voice_keyoff
        // clears KEYV, so it is set before voice_pitch writes the key bit. Testing y first avoids
        // a division by zero.
        if (x == 0x9 && y && t % y == 0) {
          voice_keyoff(d, v);
          d.KEYV[v] = 1;
          voice_pitch(d, v);
        }
        break;
    }
  }
}
