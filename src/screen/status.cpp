// The status line, row 49.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "screen/screen.h"
#include "screen/cells.h"

void puttempo(Vordane& v) {
  char text[8] = "       ";
  if (v.BPM) std::snprintf(text, sizeof text, "%3u BPM", unsigned(v.BPM % 1000));
  // Drawn only when it changes: a song without a tempo leaves row 0 alone.
  if (std::memcmp(v.titlebar + 25, text, 7) == 0) return;
  std::memcpy(v.titlebar + 25, text, 7);
  if (!v.NOTICE) puttstr(v, v.titlebar + 25, 25, 0, 7, 0x1E);
}

void putstat(Vordane& v) {
  puttempo(v);
  char* s = v.titlebar + 80;
  // The tempo keys stay within 1..15, one digit; a song file may hold up to
  // 255, which takes the blank after the digit too.
  if (v.TEMPO <= 15) {
    s[9] = hexdigits[v.TEMPO];
    s[10] = ' ';
  } else {
    s[9] = hexdigits[v.TEMPO >> 4];
    s[10] = hexdigits[v.TEMPO & 15];
  }
  s[22] = hexdigits[v.OCT & 15];
  s[34] = hexdigits[v.CV >> 4];
  s[35] = hexdigits[v.CV & 15];
  s[49] = hexdigits[v.PAT >> 4];
  s[50] = hexdigits[v.PAT & 15];
  s[62] = hexdigits[v.ORD >> 4];
  s[63] = hexdigits[v.ORD & 15];
  // Four digits: a size past 0xFFFF shows as FFFF.
  uint16_t size = uint16_t(std::min<uint32_t>(v.SIZE, 0xFFFF));
  s[74] = hexdigits[size >> 12];
  s[75] = hexdigits[(size >> 8) & 15];
  s[76] = hexdigits[(size >> 4) & 15];
  s[77] = hexdigits[size & 15];
  puttstr(v, s, 0, 49, 80, 0x4E);
}
