// The instrument list (rows 3 to 14), its cursors and the name entry.
#include "screen/screen.h"
#include "screen/cells.h"

const uint8_t fieldcol[26] = {13, 16, 19, 22, 25, 28, 31, 34, 37, 38, 39, 40, 44,
                              47, 50, 53, 56, 59, 62, 65, 68, 69, 70, 71, 75, 78};
const uint8_t fieldwid[26] = {2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2,
                              2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2, 1};

// By field, in screen order.
//                     AR DR SL RR ML KS   TL WS  A  V  E  K   (modulator)
//                     AR DR SL RR ML KS   TL WS  A  V  E  K   (carrier)  FB C
const uint8_t opn[26] = {3, 3, 4, 4, 1, 2, 2, 5, 1, 1, 1, 1,
                         8, 8, 9, 9, 6, 7, 7, 10, 6, 6, 6, 6, 0, 0};
const uint8_t opm[26] = {15, 15, 15, 15, 15, 3, 63, 3, 1, 1, 1, 1,
                         15, 15, 15, 15, 15, 3, 63, 3, 1, 1, 1, 1, 7, 1};
const uint8_t ops[26] = {4, 0, 4, 0, 0, 6, 0, 0, 7, 6, 5, 4,
                         4, 0, 4, 0, 0, 6, 0, 0, 7, 6, 5, 4, 1, 0};

// The list shows 12 instruments from INSB; kept within the 64 whatever INSB holds.
static int firstshown(Vordane& v) { return v.INSB <= 52 ? v.INSB : 52; }

void putins(Vordane& v) {
  int insb = firstshown(v);
  for (int k = 0; k < 12; k++) {
    int row = 3 + k, i = insb + k;
    putcell(v, row, 1, uint8_t(hexdigits[i >> 4]), 0x07);
    putcell(v, row, 2, uint8_t(hexdigits[i & 15]), 0x07);
    for (int c = 0; c < 8; c++) putcell(v, row, 4 + c, 0x20, 0x0F);
    for (int c = 0; c < 8 && v.insn[i][c] != 0; c++) *cell(v, row, 4 + c) = v.insn[i][c];
    for (int f = 0; f < 26; f++) {
      // A field of two cells shows two digits ("0" first below 16).
      int value = (v.ins[i][opn[f]] >> ops[f]) & opm[f];
      int col = fieldcol[f];
      if (fieldwid[f] == 1) {
        putcell(v, row, col, uint8_t(hexdigits[value]), 0x07);
      } else {
        putcell(v, row, col, uint8_t(hexdigits[value >> 4]), 0x07);
        putcell(v, row, col + 1, uint8_t(hexdigits[value & 15]), 0x07);
      }
    }
  }
}

void putinsc(Vordane& v) {
  int row = 3 + v.INSO % 12;
  for (int c = 13; c <= 78; c++) cell(v, row, c)[1] |= 0x0F;
}

void putinsc2(Vordane& v) {
  int row = 3 + v.INSO % 12, f = v.INSC % 26;
  for (int c = 0; c < fieldwid[f]; c++) cell(v, row, fieldcol[f] + c)[1] |= 0x1F;
}

void edinsname(Vordane& v) {
  int row = 3 + v.INSO % 12;
  for (int c = 0; c < 8; c++) {
    v.namebuf[c] = ' ';
    putcell(v, row, 4 + c, 0x20, 0x0F);
  }
  int pos = 0;
  for (;;) {
    if (pos < 8) *cell(v, row, 4 + pos) = 0xB2;
    uint8_t c = uint8_t(getch2(v));
    if (pos < 8) {
      *cell(v, row, 4 + pos) = 0x20;
      v.namebuf[pos] = ' ';
    }
    if (c == 0x08) {
      if (pos > 0) pos--;
    } else if (c == 0x0D) {
      int i = firstshown(v) + v.INSO % 12;
      for (int k = 0; k < 8; k++) v.insn[i][k] = v.namebuf[k];
      return;
    } else if (c == 0x1B) {
      return;
    } else if (pos < 8) {
      *cell(v, row, 4 + pos) = c;
      v.namebuf[pos] = c;
      pos++;
    }
  }
}
