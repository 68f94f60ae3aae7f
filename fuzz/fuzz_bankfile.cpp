// A bank file from anyone: read at start-up, browsed (moves, a page, Del,
// Enter), an instrument stored into it, and written back.
#include "fuzz.h"
#include "screen/keycodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Program p(CARD_SBPRO);
  Vordane& v = *p.v;
  fuzz::put_file(v.insf, data, size);
  readbank(v, *v.pc);

  // The browsing keys follow from the size, so the file's bytes stay the
  // bank's own.
  uint16_t keys[64];
  size_t n = 0;
  for (size_t i = 0; i < size % 23; i++) keys[n++] = KEY_DOWN;
  for (size_t i = 0; i < size / 23 % 4; i++) keys[n++] = KEY_PGDN;
  if (size & 1) keys[n++] = KEY_DEL;
  keys[n++] = KEY_LEFT;
  keys[n++] = KEY_ENTER;  // takes the record
  keys[n++] = key_of_char('y');  // replace, should the store ask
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
