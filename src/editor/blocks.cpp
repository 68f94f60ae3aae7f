// The block commands of pattern mode: the marks, the stretch over voices
// (Shift-Left, Shift-Right), copy, paste and paste-mix, clear, the pitch
// shifts, volume interpolation, and doubling and halving the block's length.
// A block not stretched is on the current voice column.
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

constexpr uint8_t NONE = 0xFF;

uint8_t* column(Vordane& v, int voice) { return &v.pat[voice * 96]; }
uint8_t* fxcolumn(Vordane& v, int voice) { return &v.FX[fxat(v.PAT, voice, 0)]; }

// Both marks give the rows first to last.
bool blockset(const Vordane& v) { return v.BLKB < 32 && v.BLKE < 32 && v.BLKB <= v.BLKE; }

bool stretched(const Vordane& v) { return v.BLKW < 18 && v.BLKV < 18 && v.BLKW != v.BLKV; }

// The voices the block covers, first to last.
void blockvoices(const Vordane& v, int* first, int* last) {
  if (!stretched(v)) {
    *first = *last = v.CV % 18;
    return;
  }
  *first = v.BLKV < v.BLKW ? v.BLKV : v.BLKW;
  *last = v.BLKV < v.BLKW ? v.BLKW : v.BLKV;
}

// A new mark says where the block is while it is not stretched; the stretch
// keeps the voice it began from.
void markvoice(Vordane& v) {
  if (!stretched(v)) v.BLKV = uint8_t(v.CV % 18);
}

void markbegin(Vordane& v) {
  v.BLKB = v.TRAK & 31;
  if (v.BLKE != NONE && v.BLKE < v.BLKB) {
    uint8_t t = v.BLKB;
    v.BLKB = v.BLKE;
    v.BLKE = t;
  }
  markvoice(v);
}

void markend(Vordane& v) {
  v.BLKE = v.TRAK & 31;
  if (v.BLKB != NONE && v.BLKE < v.BLKB) {
    uint8_t t = v.BLKB;
    v.BLKB = v.BLKE;
    v.BLKE = t;
  }
  markvoice(v);
}

// Shift-Left and Shift-Right: the cursor moves as Left and Right move it,
// and the block reaches from its voice to the cursor's.
void stretchblock(Vordane& v, int step) {
  if (v.BLKV >= 18) v.BLKV = uint8_t(v.CV % 18);
  int cv = v.CV % 18 + step;
  v.CV = uint8_t(cv < 0 ? 17 : cv > 17 ? 0 : cv);
  v.BLKW = v.CV;
}

void copyblock(Vordane& v) {
  int first, last;
  blockvoices(v, &first, &last);
  v.BLKL = uint8_t(v.BLKE - v.BLKB + 1);
  v.BLKN = uint8_t(last - first + 1);
  for (int k = 0; k < v.BLKN; k++) {
    acpymem(column(v, first + k) + v.BLKB * 3, v.blk + k * 96, uint16_t(v.BLKL * 3));
    acpymem(fxcolumn(v, first + k) + v.BLKB * 2, v.blkfx + k * 64, uint16_t(v.BLKL * 2));
  }
}

// Alt-O and Alt-P from the cursor's cell on, cut at row 31 and voice 17.
// The mix fills only the empty bytes: note, instrument, volume, and the
// effect as a whole.
void pasteblock(Vordane& v, bool mix) {
  if (v.BLKL == NONE) return;
  int t = v.TRAK & 31, cv = v.CV % 18;
  int n = v.BLKL <= 32 - t ? v.BLKL : 32 - t;
  int voices = v.BLKN <= 18 - cv ? v.BLKN : 18 - cv;
  for (int k = 0; k < voices; k++) {
    uint8_t* col = column(v, cv + k) + t * 3;
    uint8_t* fx = fxcolumn(v, cv + k) + t * 2;
    const uint8_t* from = v.blk + k * 96;
    const uint8_t* fromfx = v.blkfx + k * 64;
    if (!mix) {
      acpymem(from, col, uint16_t(n * 3));
      acpymem(fromfx, fx, uint16_t(n * 2));
      continue;
    }
    for (int i = 0; i < n * 3; i++)
      if (col[i] == NONE) col[i] = from[i];
    for (int i = 0; i < n; i++)
      if (fx[i * 2] == FXNONE) {
        fx[i * 2] = fromfx[i * 2];
        fx[i * 2 + 1] = fromfx[i * 2 + 1];
      }
  }
}

void clearrows(Vordane& v, int voice, int from, int to) {
  if (from > to) return;
  asetmem(column(v, voice) + from * 3, uint16_t((to - from + 1) * 3), NONE);
  for (int t = from; t <= to; t++) fxcolumn(v, voice)[t * 2] = FXNONE;
}

void clearblock(Vordane& v) {
  int first, last;
  blockvoices(v, &first, &last);
  for (int voice = first; voice <= last; voice++) clearrows(v, voice, v.BLKB, v.BLKE);
}

uint8_t octaveup(uint8_t b) { return (b & 0xF0) < 0x70 ? uint8_t(b + 0x10) : b; }
uint8_t octavedown(uint8_t b) { return (b & 0xF0) != 0 ? uint8_t(b - 0x10) : b; }

uint8_t semitoneup(uint8_t b) {
  if ((b & 0x0F) < 11) return uint8_t(b + 1);
  if ((b & 0xF0) < 0x70) return uint8_t((b + 0x10) & 0xF0);
  return b;
}

uint8_t semitonedown(uint8_t b) {
  if ((b & 0x0F) != 0) return uint8_t(b - 1);
  if ((b & 0xF0) != 0) return uint8_t((b - 0x10) | 0x0B);
  return b;
}

// Alt-Q, Alt-A, Alt-W and Alt-S: every note of the block through one shift;
// a note-off is no pitch.
void shiftblock(Vordane& v, uint8_t (*shift)(uint8_t)) {
  int first, last;
  blockvoices(v, &first, &last);
  for (int voice = first; voice <= last; voice++) {
    uint8_t* col = column(v, voice);
    for (int t = v.BLKB; t <= v.BLKE; t++)
      if (col[t * 3] != NONE && col[t * 3] != NOTEOFF) col[t * 3] = shift(col[t * 3]);
  }
}

// Alt-K: the volumes between the block's first and last cell on the straight
// line between theirs, rounded half up; a voice without both is left alone.
void interpolateblock(Vordane& v) {
  int first, last;
  blockvoices(v, &first, &last);
  int n = v.BLKE - v.BLKB;
  for (int voice = first; voice <= last; voice++) {
    uint8_t* col = column(v, voice);
    int a = col[v.BLKB * 3 + 2], b = col[v.BLKE * 3 + 2];
    if (a == NONE || b == NONE) continue;
    for (int k = 1; k < n; k++) col[(v.BLKB + k) * 3 + 2] = uint8_t((2 * (a * (n - k) + b * k) + n) / (2 * n));
  }
}

// Alt-G: row i of the block goes to row 2i from its first row, rows past 31
// dropped, the rows between emptied; the block then covers what it became,
// so that Alt-H gives it back.
void doubleblock(Vordane& v) {
  int first, last;
  blockvoices(v, &first, &last);
  int b = v.BLKB, n = v.BLKE - v.BLKB + 1;
  int end = b + 2 * n - 1 > 31 ? 31 : b + 2 * n - 1;
  for (int voice = first; voice <= last; voice++) {
    uint8_t* col = column(v, voice);
    uint8_t* fx = fxcolumn(v, voice);
    for (int i = n - 1; i > 0; i--) {  // from the last, so no row is written before it is read
      int to = b + 2 * i;
      if (to > 31) continue;
      acpymem(col + (b + i) * 3, col + to * 3, 3);
      acpymem(fx + (b + i) * 2, fx + to * 2, 2);
    }
    for (int t = b + 1; t <= end; t += 2) clearrows(v, voice, t, t);
  }
  v.BLKE = uint8_t(end);
}

// Alt-H: every second row kept, closed up from the block's first row; the
// rows freed at its end emptied, and the block ends at the rows kept.
void halveblock(Vordane& v) {
  int first, last;
  blockvoices(v, &first, &last);
  int b = v.BLKB, n = v.BLKE - v.BLKB + 1, kept = (n + 1) / 2;
  for (int voice = first; voice <= last; voice++) {
    uint8_t* col = column(v, voice);
    uint8_t* fx = fxcolumn(v, voice);
    for (int i = 1; i < kept; i++) {
      acpymem(col + (b + 2 * i) * 3, col + (b + i) * 3, 3);
      acpymem(fx + (b + 2 * i) * 2, fx + (b + i) * 2, 2);
    }
    clearrows(v, voice, b + kept, v.BLKE);
  }
  v.BLKE = uint8_t(b + kept - 1);
}

}  // namespace

bool blockkey(Vordane& v, uint16_t key) {
  switch (key) {
    case KEY_ALT_B:
      markbegin(v);
      return true;
    case KEY_ALT_E:
      markend(v);
      return true;
    case KEY_ALT_L:
      v.BLKB = 0;
      v.BLKE = 31;
      markvoice(v);
      return true;
    case KEY_ALT_U:
      v.BLKB = v.BLKE = NONE;
      v.BLKV = v.BLKW = NONE;
      return true;
    case KEY_SHIFT_LEFT:
      stretchblock(v, -1);
      return true;
    case KEY_SHIFT_RIGHT:
      stretchblock(v, +1);
      return true;
    case KEY_ALT_O:
      pasteblock(v, false);
      return true;
    case KEY_ALT_P:
      pasteblock(v, true);
      return true;
    case KEY_ALT_C:
    case KEY_ALT_Z:
    case KEY_ALT_Q:
    case KEY_ALT_A:
    case KEY_ALT_W:
    case KEY_ALT_S:
    case KEY_ALT_K:
    case KEY_ALT_G:
    case KEY_ALT_H:
      break;
    default:
      return false;
  }
  // The commands other than paste act only on a complete block.
  if (!blockset(v)) return true;
  switch (key) {
    case KEY_ALT_C: copyblock(v); break;
    case KEY_ALT_Z: clearblock(v); break;
    case KEY_ALT_Q: shiftblock(v, octaveup); break;
    case KEY_ALT_A: shiftblock(v, octavedown); break;
    case KEY_ALT_W: shiftblock(v, semitoneup); break;
    case KEY_ALT_S: shiftblock(v, semitonedown); break;
    case KEY_ALT_K: interpolateblock(v); break;
    case KEY_ALT_G: doubleblock(v); break;
    case KEY_ALT_H: halveblock(v); break;
  }
  return true;
}
