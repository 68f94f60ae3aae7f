// The wide view of pattern mode: row numbers in the detail column, and
// every field of four voices' cells over the voice columns, the cursor's
// voice always among them, their numbers above them on row 15 (blank in the
// described view). The marker strip and the order list stay.
#include "screen/screen.h"
#include "screen/cells.h"

namespace {

// The first voice shown: the view scrolls only as far as the cursor needs.
int firstvoice(const Vordane& v) {
  // With WFIRST 2, voices 2 to 5 show: CV 3 leaves the view alone, while CV 7 gives 7 - 4 + 1 = 4
  // and stands last.
  int cv = v.CV % 18, first = v.WFIRST % 18;
  if (cv < first) first = cv;
  if (cv >= first + WIDEVOICES) first = cv - WIDEVOICES + 1;
  // The cap of 14 keeps the fourth voice at 17 or below.
  return first > 18 - WIDEVOICES ? 18 - WIDEVOICES : first;
}

void puthex2(Vordane& v, int row, int column, uint8_t x, uint8_t attr) {
  putcell(v, row, column, uint8_t(hexdigits[x >> 4 & 15]), attr);
  putcell(v, row, column + 1, uint8_t(hexdigits[x & 15]), attr);
}

}  // namespace

// Wipes the voice numbers putwide leaves on row 15; putpat calls it whenever it draws the other
// view.
void clearwidehead(Vordane& v) {
  for (int c = WIDEFIRST; c < WIDEFIRST + WIDESTEP * WIDEVOICES; c++) putcell(v, 15, c, 0x20, 0x80);
}

// This follows CV at once, but the cells move only in putwide, so after a scroll putwide must run
// before putwidec.
int widecolumn(const Vordane& v, int voice) {
  int k = voice - firstvoice(v);
  return k >= 0 && k < WIDEVOICES ? WIDEFIRST + WIDESTEP * k : -1;
}

void putwide(Vordane& v) {
  static const char noten[25] = "C-C#D-D#E-F-F#G-G#A-A#B-";
  // Kept so that the next call scrolls from the view now shown.
  v.WFIRST = uint8_t(firstvoice(v));
  for (int k = 0; k < WIDEVOICES; k++) {
    int voice = v.WFIRST + k, c0 = WIDEFIRST + WIDESTEP * k;
    bool silent = (v.SILENT >> voice & 1) != 0;
    uint8_t attr = silent ? 0x87 : voice % 2 == 0 ? 0x8A : 0x8C;
    for (int j = 0; j < WIDESTEP; j++) putcell(v, 15, c0 + j, 0x20, 0x80);
    puthex2(v, 15, c0, uint8_t(voice), attr);
  }
  for (int t = 0; t < 32; t++) {
    int row = 16 + t;
    uint8_t attr = stripattr(v, t);
    for (int c = 1; c <= 3; c++) putcell(v, row, c, 0x20, attr);
    for (int c = 5; c <= 11; c++) putcell(v, row, c, 0x20, 0x07);
    puthex2(v, row, 5, uint8_t(t), 0x07);
    // The four voices end at column 64; 65 and 66 belong to voice 17 in the other view and would
    // keep its characters.
    for (int c = WIDEFIRST + WIDESTEP * WIDEVOICES; c <= 66; c++) putcell(v, row, c, 0x20, 0x07);
    for (int k = 0; k < WIDEVOICES; k++) {
      int voice = v.WFIRST + k, c0 = WIDEFIRST + WIDESTEP * k;
      bool silent = (v.SILENT >> voice & 1) != 0;
      uint8_t dim = silent ? 0x08 : voice % 2 == 0 ? 0x02 : 0x04, bright = silent ? 0x08 : uint8_t(dim | 0x08);
      uint8_t back = inblock(v, voice, t) ? BLOCKBACK : 0;
      dim |= back;
      bright |= back;
      const uint8_t* c = &v.pat[voice * 96 + t * 3];
      const uint8_t* e = cellfx(v, v.PAT, voice, t);
      // Dots go down first, then the blanks between fields; the code below overwrites only fields
      // that are set, so empty ones stay dotted.
      for (int j = 0; j < WIDESTEP; j++) putcell(v, row, c0 + j, 0xFA, dim);
      for (int j : {3, 6, 9}) putcell(v, row, c0 + j, 0x20, dim);
      if (c[0] == NOTEOFF) {
        for (int j = 0; j < 3; j++) putcell(v, row, c0 + j, '=', bright);
      } else if (c[0] != 0xFF) {
        // The low four bits are the semitone and the high four the octave: 0x49 shows as A-4.
        // Semitones 12 to 15 have no name and would read past noten.
        int s = c[0] & 15;
        putcell(v, row, c0, uint8_t(s < 12 ? noten[2 * s] : '?'), bright);
        putcell(v, row, c0 + 1, uint8_t(s < 12 ? noten[2 * s + 1] : '?'), bright);
        putcell(v, row, c0 + 2, uint8_t(hexdigits[c[0] >> 4 & 15]), bright);
      }
      if (c[1] != 0xFF) puthex2(v, row, c0 + WIDEINS, c[1], bright);
      if (c[2] != 0xFF) puthex2(v, row, c0 + WIDEVOL, c[2], bright);
      if (e) {
        // A silent voice keeps its grey even on an effect, and the block's background stays.
        uint8_t a = uint8_t((silent ? 0x08 : FXATTR) | back);
        putcell(v, row, c0 + WIDEFX, uint8_t(hexdigits[e[0] & 15]), a);
        puthex2(v, row, c0 + WIDEFX + 1, e[1], a);
      }
    }
  }
  // Written after the strip and without attributes, so the marker keeps the row's stripe or play
  // colour.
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

// Sets only the blue background bit, which stays until putwide draws the row again.
void putwidec(Vordane& v) {
  int row = 16 + (v.TRAK & 31), c0 = widecolumn(v, v.CV % 18);
  for (int c = 5; c <= 6; c++) cell(v, row, c)[1] |= 0x10;
  if (c0 < 0) return;
  for (int c = c0; c < c0 + WIDESTEP; c++) cell(v, row, c)[1] |= 0x10;
}
