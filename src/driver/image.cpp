// Finding the sections and the patterns of a play image.
#include "driver/inner.h"

uint16_t ordwrap(const Driver& d, uint16_t index) { return index < d.ORDLEN ? index : 0; }

// Writes *pos only on success. Table offsets count from PATDATA, low byte first, and the sum is
// checked in 32 bits before it is narrowed.
bool patstart(const Driver& d, uint16_t index, uint16_t* pos) {
  if (index >= d.ORDLEN) return false;
  uint8_t p = imagebyte(d, d.ORDTAB + index);
  if (p >= d.NP) return false;
  uint32_t at = d.PATTAB + 2u * p;
  uint32_t start = d.PATDATA + (imagebyte(d, at) | imagebyte(d, at + 1) << 8);
  if (start >= d.IMGLEN) return false;
  *pos = uint16_t(start);
  return true;
}

// The sections follow each other after the 4 header bytes: 3 patterns, 5 order entries and 2
// instruments put ORDTAB at 10, INSTAB at 15 and PATDATA at 37.
bool setupimage(Driver& d, const uint8_t* image, uint32_t len) {
  d.IMAGE = image;
  d.IMGLEN = len;
  d.MTEMPO = imagebyte(d, 0);
  d.NI = imagebyte(d, 1);
  d.ORDLEN = imagebyte(d, 2);
  d.NP = imagebyte(d, 3);
  d.PATTAB = 4;
  d.ORDTAB = uint16_t(d.PATTAB + 2 * d.NP);
  d.INSTAB = uint16_t(d.ORDTAB + d.ORDLEN);
  d.PATDATA = uint16_t(d.INSTAB + 11 * d.NI);
  uint16_t pos = 0;
  if (len < 4 || d.PATDATA > len || !patstart(d, 0, &pos)) {
    // A refused image is not kept, so setorder and startrow find nothing to act on.
    d.IMAGE = nullptr;
    d.ORDLEN = 0;
    return false;
  }
  d.ORDIDX = 0;
  d.MUSPOS = pos;
  d.FXMASK = 0;
  // A tempo stands past the described image: "VX" and the beats a minute.
  d.BPMV = 0;
  if (imagebyte(d, DRIVER_IMAGE_END) == 'V' && imagebyte(d, DRIVER_IMAGE_END + 1) == 'X')
    d.BPMV = uint16_t(imagebyte(d, DRIVER_IMAGE_END + 2) | imagebyte(d, DRIVER_IMAGE_END + 3) << 8);
  fx_settempo(d);
  // The handler counts down before it tests for 0, so 1 makes the next tick read the first row.
  d.ROWWAIT = 1;
  d.FADING = 0;
  d.PLAYING = 1;
  return true;
}
