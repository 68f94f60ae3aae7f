// Field mode: the cursor over the 26 fields of the current instrument, each
// stepped up or down with wrap inside its own bits.
#include <cstring>

#include "editor/modes.h"
#include "editor/vordane.h"

namespace {

void stepfield(Vordane& v, int step) {
  int f = v.INSC;
  uint8_t& b = v.ins[v.INSB + v.INSO][opn[f]];
  uint8_t m = opm[f], s = ops[f];
  uint8_t value = (b >> s) & m;
  value = uint8_t((value + step) & m);
  b = uint8_t((b & ~(m << s)) | value << s);
}

}  // namespace

void fieldkey(Vordane& v, uint16_t key) {
  switch (key) {
    case 0x4B00:  // Left
    case 0x0F00:  // Shift-Tab
      v.INSC = v.INSC == 0 ? 25 : v.INSC - 1;
      break;
    case 0x4D00:  // Right
    case 0x0F09:  // Tab
      v.INSC = v.INSC == 25 ? 0 : v.INSC + 1;
      break;
    case 0x4800:  // Up
      stepfield(v, 1);
      break;
    case 0x5000:  // Down
      stepfield(v, -1);
      break;
    case 0x4200:  // F8: this one instrument, at once
      std::memset(v.ins[v.INSB + v.INSO], 0, sizeof v.ins[0]);
      std::memset(v.insn[v.INSB + v.INSO], 0, sizeof v.insn[0]);
      break;
    case 0x3920:  // Space
      putins(v);
      edinsname(v);
      break;
    case 0x3E00:  // F4
      saveins(v);
      break;
  }
}
