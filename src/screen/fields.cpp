// The entry fields of what a song holds beyond the described one: an
// effect's three hex digits and the tempo's three decimal digits.
#include "screen/screen.h"
#include "screen/cells.h"

namespace {

// Effect commands are written A to F as often as a to f: both count.
int digitvalue(uint8_t c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

// Three digits typed over the field; Backspace starts over, Esc cancels,
// Enter takes what is typed (nothing typed: cancels).
uint16_t getdigits(Vordane& v, int column, int row, int base) {
  for (;;) {
    for (int i = 0; i < 3; i++) putcell(v, row, column + i, 0xFA, 0x3F);
    int value = 0, typed = 0;
    for (;;) {
      uint8_t c = uint8_t(getch2(v));
      if (c == 0x1B) return FIELDCANCEL;
      if (c == 0x0D) {
        if (typed == 0) return FIELDCANCEL;
        return uint16_t(value);
      }
      if (c == 0x08) break;
      int d = digitvalue(c, base);
      if (d < 0) continue;
      *cell(v, row, column + typed) = uint8_t(hexdigits[d]);
      value = value * base + d;
      if (++typed == 3) return uint16_t(value);
    }
  }
}

}  // namespace

uint16_t get3xnum(Vordane& v, int column, int row) { return getdigits(v, column, row, 16); }
uint16_t get3dnum(Vordane& v, int column, int row) { return getdigits(v, column, row, 10); }
