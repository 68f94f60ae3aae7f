// Instrument mode: the cursor over the 64 instruments, 12 shown from INSB,
// and the commands on whole instruments.
#include <cstring>

#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

void moveup(Vordane& v) {
  if (v.INSO > 0)
    v.INSO--;
  else if (v.INSB > 0)
    v.INSB--;
}

void movedown(Vordane& v) {
  if (v.INSO < 11)
    v.INSO++;
  else if (v.INSB < 52)
    v.INSB++;
}

void emptyins(Vordane& v, int k) {
  std::memset(v.ins[k], 0, sizeof v.ins[k]);
  std::memset(v.insn[k], 0, sizeof v.insn[k]);
}

// Ins: instruments k..62 move up one number, 63 is lost, k is emptied.
void insertins(Vordane& v) {
  int k = v.INSB + v.INSO;
  if (k < 63) {
    bcpymem(v.ins[k], v.ins[k + 1], uint16_t((63 - k) * sizeof v.ins[0]));
    bcpymem(v.insn[k], v.insn[k + 1], uint16_t((63 - k) * sizeof v.insn[0]));
  }
  emptyins(v, k);
}

// Del: instruments k+1..63 move down one number, 63 is emptied.
void deleteins(Vordane& v) {
  int k = v.INSB + v.INSO;
  if (k < 63) {
    acpymem(v.ins[k + 1], v.ins[k], uint16_t((63 - k) * sizeof v.ins[0]));
    acpymem(v.insn[k + 1], v.insn[k], uint16_t((63 - k) * sizeof v.insn[0]));
  }
  emptyins(v, 63);
}

}  // namespace

void instrumentkey(Vordane& v, uint16_t key) {
  switch (key) {
    case KEY_UP:
      moveup(v);
      break;
    case KEY_DOWN:
      movedown(v);
      break;
    case KEY_HOME:
      v.INSO = 0;
      break;
    case KEY_END:
      v.INSO = 11;
      break;
    case KEY_PGUP:
      v.INSB = v.INSB >= 12 ? v.INSB - 12 : 0;
      break;
    case KEY_PGDN:
      v.INSB = v.INSB > 40 ? 52 : v.INSB + 12;
      break;
    case KEY_INS:
      insertins(v);
      break;
    case KEY_DEL:
      deleteins(v);
      break;
    case KEY_F8:
      if (ask(v, "  Do you want to clear all the instruments?")) clearins(v);
      break;
    case KEY_SPACE:
      putins(v);
      edinsname(v);
      break;
    case KEY_BACKSPACE:
      loadins(v);
      break;
    case KEY_F4:
      saveins(v);
      break;
  }
}
