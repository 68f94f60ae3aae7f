// Field mode: the cursor over the 26 fields of the current instrument, each
// stepped up or down with wrap inside its own bits.
#include <cstring>

#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

void stepfield(Vordane& v, int step) {
  int f = v.INSC;
  uint8_t& b = v.ins[v.INSB + v.INSO][opn[f]];
  uint8_t m = opm[f], s = ops[f];
  uint8_t value = (b >> s) & m;
  value = uint8_t((value + step) & m);
  b = uint8_t((b & ~(m << s)) | value << s);
}

// Ins: the field's value typed in hex where the field stands, kept within
// the field's bits, and heard at once on the current voice.
void typefield(Vordane& v) {
  int f = v.INSC % 26;
  uint16_t typed = get2dnum(v, fieldcol[f], 3 + v.INSO % 12);
  if (typed == 0xFF) return;
  uint8_t& b = v.ins[v.INSB + v.INSO][opn[f]];
  uint8_t m = opm[f], s = ops[f];
  uint8_t value = uint8_t(typed > m ? m : typed);
  b = uint8_t((b & ~(m << s)) | value << s);
  set_timbre(v.bmus, v.CV, v.ins[v.INSB + v.INSO]);
  noteon(v.bmus, v.CV, v.OCT, 0);
}

}  // namespace

void fieldkey(Vordane& v, uint16_t key) {
  switch (key) {
    case KEY_LEFT:
    case KEY_SHIFT_TAB:
      v.INSC = v.INSC == 0 ? 25 : v.INSC - 1;
      break;
    case KEY_RIGHT:
    case KEY_TAB:
      v.INSC = v.INSC == 25 ? 0 : v.INSC + 1;
      break;
    case KEY_UP:
      stepfield(v, 1);
      break;
    case KEY_DOWN:
      stepfield(v, -1);
      break;
    case KEY_F8:  // this one instrument, at once
      std::memset(v.ins[v.INSB + v.INSO], 0, sizeof v.ins[0]);
      std::memset(v.insn[v.INSB + v.INSO], 0, sizeof v.insn[0]);
      break;
    case KEY_SPACE:
      putins(v);
      edinsname(v);
      break;
    case KEY_F4:
      saveins(v);
      break;
    case KEY_INS:
      typefield(v);
      break;
  }
}
