// The order list: 4 columns of 32 entries at columns 68 to 78.
#include "screen/screen.h"
#include "screen/cells.h"

// Entry 37 stands at row 16 + 5 = 21, column 68 + 3 = 71.
static uint8_t* entry(Vordane& v, int k) { return cell(v, 16 + k % 32, 68 + 3 * (k / 32)); }

void putord(Vordane& v) {
  for (int k = 0; k < 128; k++) {
    uint8_t* c = entry(v, k);
    uint8_t p = v.ord[k];
    c[0] = p == 0xFF ? 0xFA : uint8_t(hexdigits[p >> 4]);
    c[1] = 0x07;
    c[2] = p == 0xFF ? 0xFA : uint8_t(hexdigits[p & 15]);
    c[3] = 0x07;
  }
}

void putordc(Vordane& v) {
  // Only the attributes change, so the highlight stays until putord sets 0x07 again.
  uint8_t* c = entry(v, v.ORD & 127);
  c[1] = 0x1F;
  c[3] = 0x1F;
}
