// Order mode: the cursor over the 128 entries of the order list, shown as
// four columns of 32, and the commands on entries. Every move wraps around
// the whole list.
#include "editor/modes.h"
#include "editor/vordane.h"

namespace {

void moveorder(Vordane& v, int by) { v.ORD = uint8_t((v.ORD + by) & 0x7F); }

// Enter and Space: a pattern number typed where the view shows the entry.
void enterorder(Vordane& v) {
  uint16_t value = get2dnum(v, ((v.ORD & 0x7F) >> 5) * 3 + 68, (v.ORD & 31) + 16);
  if (value == 0xFF) return;
  v.ord[v.ORD & 0x7F] = uint8_t(value & 0x7F);
  moveorder(v, 1);
}

// Ins: entries ORD..126 move up one index, 127 is lost, ORD becomes the end.
void insertorder(Vordane& v) {
  int k = v.ORD & 0x7F;
  if (k < 127) bcpymem(&v.ord[k], &v.ord[k + 1], uint16_t(127 - k));
  v.ord[k] = 255;
}

// Del: entries ORD+1..127 move down one index, 127 becomes the end.
void deleteorder(Vordane& v) {
  int k = v.ORD & 0x7F;
  if (k < 127) acpymem(&v.ord[k + 1], &v.ord[k], uint16_t(127 - k));
  v.ord[127] = 255;
}

}  // namespace

void orderkey(Vordane& v, uint16_t key) {
  switch (key) {
    case 0x4800:  // Up
      moveorder(v, -1);
      break;
    case 0x5000:  // Down
      moveorder(v, 1);
      break;
    case 0x4B00:  // Left
    case 0x0F00:  // Shift-Tab
      moveorder(v, -32);
      break;
    case 0x4D00:  // Right
    case 0x0F09:  // Tab
      moveorder(v, 32);
      break;
    case 0x4900:  // PgUp
      moveorder(v, -8);
      break;
    case 0x5100:  // PgDn
      moveorder(v, 8);
      break;
    case 0x4700:  // Home
      v.ORD &= 0x60;
      break;
    case 0x4F00:  // End
      v.ORD = uint8_t((v.ORD & 0x60) + 31);
      break;
    case 0x1C0D:  // Enter
    case 0x3920:  // Space
      enterorder(v);
      break;
    case 0x342E:  // "."
      v.ord[v.ORD & 0x7F] = 255;
      moveorder(v, 1);
      break;
    case 0x5200:  // Ins
      insertorder(v);
      break;
    case 0x5300:  // Del
      deleteorder(v);
      break;
    case 0x4200:  // F8
      if (ask(v, "  Do you want to clear the whole order?")) clearord(v);
      break;
  }
}
