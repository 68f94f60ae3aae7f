// Order mode: the cursor over the 128 entries of the order list, shown as
// four columns of 32, and the commands on entries. Every move wraps around
// the whole list.
#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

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
    case KEY_UP:
      moveorder(v, -1);
      break;
    case KEY_DOWN:
      moveorder(v, 1);
      break;
    case KEY_LEFT:
    case KEY_SHIFT_TAB:
      moveorder(v, -32);
      break;
    case KEY_RIGHT:
    case KEY_TAB:
      moveorder(v, 32);
      break;
    case KEY_PGUP:
      moveorder(v, -8);
      break;
    case KEY_PGDN:
      moveorder(v, 8);
      break;
    case KEY_HOME:
      v.ORD &= 0x60;
      break;
    case KEY_END:
      v.ORD = uint8_t((v.ORD & 0x60) + 31);
      break;
    case KEY_ENTER:
    case KEY_SPACE:
      enterorder(v);
      break;
    case key_of_char('.'):
      v.ord[v.ORD & 0x7F] = 255;
      moveorder(v, 1);
      break;
    case KEY_INS:
      insertorder(v);
      break;
    case KEY_DEL:
      deleteorder(v);
      break;
    case KEY_F8:
      if (ask(v, "  Do you want to clear the whole order?")) clearord(v);
      break;
  }
}
