// VGA set-up, the static frame, save and restore, string output.
#include <cstring>

#include "screen/screen.h"
#include "screen/cells.h"

const char* const cardnames[3] = {"None       ", "Adlib or SB", "SB Pro     "};
const char hexdigits[17] = "0123456789ABCDEF";
const char fieldhead[81] =
    "             AR DR SL RR ML KS TL WS AVEK   AR DR SL RR ML KS TL WS AVEK   FB C ";

static const char titleinit[161] =
    "    Vordane QRX: By Zerv          Soundcard:                File:               "
    "  Tempo: _    Octave: _    Voice: __    Pattern: __    Order: __    Size: ____  ";

Screen::Screen() : sinscpos(6 * 160 + 6 * 2), namebuf{}, MNOTE(0xFF), MVEL(0), keywait(nullptr) {
  // Copies 160 bytes without the closing zero, so titlebar must be used by length, not as a
  // string.
  std::memcpy(titlebar, titleinit, sizeof titlebar);
}

int detect_VGA(Vordane& v) { return v.pc->has_screen ? 1 : 0; }

void init_VGA(Vordane& v) {
  pc_video_init50(*v.pc);
  // The first write selects the register and the second fills it, so the order matters.
  pc_outp(*v.pc, 0x3D4, 0x09);  // maximum scan line := 7: 8-line cells
  pc_outp(*v.pc, 0x3D5, 0x07);
}

void setupscreen(Vordane& v) {
  for (int r = 0; r < 50; r++)
    for (int c = 0; c < 80; c++) putcell(v, r, c, 0x20, 0x80);
  // The last row of each group of four, counted from row 16; rows 31 and 47 close sixteen and get
  // the double line.
  static const uint8_t beats[8] = {19, 23, 27, 31, 35, 39, 43, 47};
  for (uint8_t r : beats) {
    uint8_t line = (r == 31 || r == 47) ? 0xCD : 0xC4;
    for (int c = 1; c <= 78; c++) putcell(v, r, c, line, 0x87);
  }
  puttstr(v, fieldhead, 0, 2, 80, 0x8B);
  int card = detect_scard(v.bmus);
  if (card < 0 || card > 2) card = 0;
  // Must come before puttitle, which copies titlebar to the screen.
  std::memcpy(v.titlebar + 45, cardnames[card], 11);
  puttitle(v);
}

void savescreen(Vordane& v) {
  // There is one saved page: a second save before a restore replaces the first.
  std::memcpy(v.pc->video + PC_PAGE_SIZE, v.pc->video, PC_PAGE_SIZE);
}

void restorescreen(Vordane& v) {
  std::memcpy(v.pc->video, v.pc->video + PC_PAGE_SIZE, PC_PAGE_SIZE);
}

void puttstr(Vordane& v, const char* text, int column, int row, int length, uint8_t attr) {
  // Exactly length characters are read, with no stop at a zero, so text must hold that many.
  int at = row * 160 + column * 2;
  // Output wraps onto the next row but never runs past the visible page.
  for (int i = 0; i < length && at >= 0 && at + 1 < int(PC_PAGE_SIZE); i++, at += 2) {
    v.pc->video[at] = uint8_t(text[i]);
    v.pc->video[at + 1] = attr;
  }
}
