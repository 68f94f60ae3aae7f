// Row 0 beside the title: notices that the next key removes, and the mark of
// a song with unsaved changes.
#include <cstring>

#include "screen/screen.h"
#include "screen/cells.h"

constexpr int MARKCOLUMN = 74;

void puttitle(Vordane& v) {
  puttstr(v, v.titlebar, 0, 0, 80, 0x1E);
  putmark(v);
}

void putnotice(Vordane& v, const char* text) {
  char line[80];
  std::memset(line, ' ', sizeof line);
  size_t n = std::strlen(text);
  std::memcpy(line, text, n < sizeof line ? n : sizeof line);
  puttstr(v, line, 0, 0, 80, 0x5F);
  v.NOTICE = 1;
  v.pc->top_row_held = true;
  putmark(v);
}

void putmark(Vordane& v) {
  if (v.UNSAVED) putcell(v, 0, MARKCOLUMN, '*', 0x1E);
  // Follow and record, while they stand.
  uint8_t attr = v.NOTICE ? 0x5F : 0x1E;
  if (v.FOLLOW) putcell(v, 0, 75, 'F', attr);
  if (v.REC)
    for (int c = 0; c < 3; c++) putcell(v, 0, 76 + c, uint8_t("REC"[c]), attr);
}

void putunmark(Vordane& v) {
  if (v.NOTICE)
    putcell(v, 0, MARKCOLUMN, ' ', 0x5F);
  else
    putcell(v, 0, MARKCOLUMN, uint8_t(v.titlebar[MARKCOLUMN]), 0x1E);
}
