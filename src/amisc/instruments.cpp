// The instrument list (rows 3 to 14), its cursors and the name entry.
#include "amisc/amisc.h"
#include "amisc/cells.h"

const uint8_t fieldcol[26] = {13, 16, 19, 22, 25, 28, 31, 34, 37, 38, 39, 40, 44,
                              47, 50, 53, 56, 59, 62, 65, 68, 69, 70, 71, 75, 78};
const uint8_t fieldwid[26] = {2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2,
                              2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 2, 1};

// Where each field's value lies in the record, and how it is shown.
enum FieldForm : uint8_t { ZERODIGIT, TWODIGITS, ONEDIGIT };
struct FieldBits {
  uint8_t byte, shift, mask;
  FieldForm form;
};
static const FieldBits fieldbits[26] = {
    {3, 4, 15, ZERODIGIT}, {3, 0, 15, ZERODIGIT}, {4, 4, 15, ZERODIGIT}, {4, 0, 15, ZERODIGIT},
    {1, 0, 15, ZERODIGIT}, {2, 6, 3, ZERODIGIT},  {2, 0, 63, TWODIGITS}, {5, 0, 3, ZERODIGIT},
    {1, 7, 1, ONEDIGIT},   {1, 6, 1, ONEDIGIT},   {1, 5, 1, ONEDIGIT},   {1, 4, 1, ONEDIGIT},
    {8, 4, 15, ZERODIGIT}, {8, 0, 15, ZERODIGIT}, {9, 4, 15, ZERODIGIT}, {9, 0, 15, ZERODIGIT},
    {6, 0, 15, ZERODIGIT}, {7, 6, 3, ZERODIGIT},  {7, 0, 63, TWODIGITS}, {10, 0, 3, ZERODIGIT},
    {6, 7, 1, ONEDIGIT},   {6, 6, 1, ONEDIGIT},   {6, 5, 1, ONEDIGIT},   {6, 4, 1, ONEDIGIT},
    {0, 1, 7, ZERODIGIT},  {0, 0, 1, ONEDIGIT},
};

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
      const FieldBits& b = fieldbits[f];
      int value = (v.ins[i][b.byte] >> b.shift) & b.mask;
      int col = fieldcol[f];
      if (b.form == ONEDIGIT) {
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
