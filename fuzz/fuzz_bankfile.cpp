// A bank file from anyone: read at start-up, browsed (moves, a page, Del,
// Enter), an instrument stored into it, and written back.
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program p(CARD_SBPRO);
  Vordane& v = *p.v;
  fuzz::put_file(v.insf, data, size);
  readbank(v, *v.pc);

  // The browsing keys follow from the size, so the file's bytes stay the
  // bank's own.
  uint16_t keys[64];
  size_t n = 0;
  for (size_t i = 0; i < size % 23; i++) keys[n++] = 0x5000;  // Down
  for (size_t i = 0; i < size / 23 % 4; i++) keys[n++] = 0x5100;  // PgDn
  if (size & 1) keys[n++] = 0x5300;  // Del
  keys[n++] = 0x4B00;  // Left
  keys[n++] = 0x1C0D;  // Enter takes the record
  keys[n++] = 0x1579;  // "y": replace, should the store ask
  p.keys.list = keys;
  p.keys.count = n;
  try {
    loadins(v);
    v.INSO = uint8_t((v.INSO + 1) % 12);  // store another slot too
    saveins(v);
    v.insn[v.INSB + v.INSO][0] = '~';
    saveins(v);
  } catch (const PcPowerOff&) {
    return 0;
  }
  writebank(v, *v.pc);
  return 0;
}
