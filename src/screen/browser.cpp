// The bank browser overlay: 7 columns of 38 names in the box of rows 5 to
// 44, columns 5 to 74.
#include "screen/screen.h"
#include "screen/cells.h"

constexpr int PAGE = 266;

static int entryoffset(int k) { return (6 + k % 38) * 160 + (6 + 10 * (k / 38)) * 2; }

void putsins(Vordane& v, uint16_t first) {
  for (int r = 5; r <= 44; r++)
    for (int c = 5; c <= 74; c++) putcell(v, r, c, 0x20, 0x20);
  int nois = v.NOIS <= BANKMAX ? v.NOIS : BANKMAX;
  int n = first < nois ? nois - first : 0;
  if (n > PAGE) n = PAGE;
  for (int k = 0; k < n; k++) {
    const uint8_t* name = &v.SAVINS[(first + k) * BANKREC];
    uint8_t* c = &v.pc->video[entryoffset(k)];
    for (int j = 0; j < 8; j++) c[2 * j] = name[j];
  }
}

void putsinsc(Vordane& v, uint16_t k) {
  uint8_t* c = &v.pc->video[v.sinscpos];
  if (v.sinscpos <= PC_PAGE_SIZE - 16)
    for (int j = 0; j < 8; j++) c[2 * j + 1] = 0x20;
  if (k >= PAGE) return;  // no such entry on a page
  v.sinscpos = uint16_t(entryoffset(k));
  c = &v.pc->video[v.sinscpos];
  for (int j = 0; j < 8; j++) c[2 * j + 1] = 0x0F;
}
