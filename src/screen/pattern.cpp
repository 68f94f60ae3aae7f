// The pattern view: marker strip, detail column of voice CV and the 18
// voice columns, rows 16 to 47.
#include "screen/screen.h"
#include "screen/cells.h"

// Two characters a semitone; a note byte from a file may carry 12 to 15.
static const char noten[33] = "C C#D D#E F F#G G#A A#B ????????";

bool inblock(const Vordane& v, int voice, int t) {
  if (v.BLKV >= 18 || v.BLKW >= 18 || v.BLKV == v.BLKW) return false;  // a block on one voice: the stripe alone
  if (v.BLKB >= 32 || v.BLKE >= 32 || t < v.BLKB || t > v.BLKE) return false;
  return (voice >= v.BLKV && voice <= v.BLKW) || (voice >= v.BLKW && voice <= v.BLKV);
}

uint8_t stripattr(const Vordane& v, int t) {
  if (v.LIVE && v.LIVEPAT == v.PAT && v.LIVEROW == t) return PLAYMARK;
  return v.BLKE != 0xFF && v.BLKB <= t && t <= v.BLKE ? 0x3E : 0x1E;
}

void putpat(Vordane& v) {
  if (v.WIDE) {
    putwide(v);
    return;
  }
  clearwidehead(v);
  for (int t = 0; t < 32; t++) {
    uint8_t attr = stripattr(v, t);
    for (int c = 1; c <= 3; c++) putcell(v, 16 + t, c, 0x20, attr);
  }

  // A voice left out of the mix by mute or solo is drawn dark grey.
  auto silent = [&](int voice) { return (v.SILENT >> voice & 1) != 0; };
  const uint8_t* col = &v.pat[(v.CV % 18) * 96];
  bool dim = silent(v.CV % 18);
  uint8_t plain = dim ? 0x08 : 0x07, white = dim ? 0x08 : 0x0F;
  for (int t = 0; t < 32; t++) {
    int row = 16 + t;
    uint8_t n = col[t * 3], i = col[t * 3 + 1], x = col[t * 3 + 2];
    for (int c = 5; c <= 11; c++) putcell(v, row, c, 0xFA, plain);
    if (i != 0xFF) {
      *cell(v, row, 5) = uint8_t(hexdigits[i >> 4]);
      *cell(v, row, 6) = uint8_t(hexdigits[i & 15]);
    }
    if (x != 0xFF) {
      *cell(v, row, 7) = uint8_t(hexdigits[x >> 4]);
      *cell(v, row, 8) = uint8_t(hexdigits[x & 15]);
    }
    if (n == NOTEOFF) {
      for (int c = 9; c <= 11; c++) putcell(v, row, c, '=', white);
    } else if (n != 0xFF) {
      int s = n & 15;
      putcell(v, row, 9, uint8_t(noten[2 * s]), white);
      putcell(v, row, 10, uint8_t(noten[2 * s + 1]), white);
      putcell(v, row, 11, uint8_t(hexdigits[n >> 4]), white);
    }
  }

  for (int voice = 0; voice < 18; voice++) {
    uint8_t plaincolour = silent(voice) ? 0x08 : voice % 2 == 0 ? 0x02 : 0x04;
    int c = 13 + 3 * voice;
    for (int t = 0; t < 32; t++) {
      int row = 16 + t;
      uint8_t n = v.pat[voice * 96 + t * 3];
      // A cell with an effect stands out in the one attribute of effects.
      bool fx = cellfx(v, v.PAT, voice, t) && !silent(voice);
      uint8_t colour = fx ? FXATTR : plaincolour, bright = fx ? FXATTR : uint8_t(plaincolour | 0x08);
      if (inblock(v, voice, t)) {
        colour |= BLOCKBACK;
        bright |= BLOCKBACK;
      }
      if (n == 0xFF) {
        for (int j = 0; j < 3; j++) putcell(v, row, c + j, 0xFA, colour);
      } else if (n == NOTEOFF) {
        for (int j = 0; j < 3; j++) putcell(v, row, c + j, '=', bright);
      } else {
        int s = n & 15;
        putcell(v, row, c, uint8_t(noten[2 * s]), bright);
        putcell(v, row, c + 1, uint8_t(noten[2 * s + 1]), bright);
        putcell(v, row, c + 2, uint8_t('0' + ((n >> 4) & 7)), bright);
      }
    }
  }

  int end = 16 + (v.JUMP & 31);
  if (v.JUMPT == 0xFF) {
    *cell(v, end, 1) = '-';
    *cell(v, end, 2) = 'B';
    *cell(v, end, 3) = '-';
  } else {
    *cell(v, end, 1) = 'J';
    *cell(v, end, 2) = uint8_t(hexdigits[v.JUMPT >> 4]);
    *cell(v, end, 3) = uint8_t(hexdigits[v.JUMPT & 15]);
  }
}

void putpatc(Vordane& v) {
  if (v.WIDE) {
    putwidec(v);
    return;
  }
  int row = 16 + (v.TRAK & 31), cv = v.CV % 18;
  for (int c = 5; c <= 11; c++) cell(v, row, c)[1] |= 0x10;
  // The cursor's attribute over the effect's: the voice's own colour.
  uint8_t own = cv % 2 == 0 ? 0x02 : 0x04;
  for (int c = 13 + 3 * cv; c <= 15 + 3 * cv; c++) {
    uint8_t* a = &cell(v, row, c)[1];
    if (*a == FXATTR) *a = uint8_t(own | (v.pat[cv * 96 + (v.TRAK & 31) * 3] != 0xFF ? 0x08 : 0));
    *a |= 0x10;
  }
}
