// Direct access to the cells of the visible page.
#pragma once

#include <cstdint>

#include "editor/vordane.h"

// The character byte of the cell (row, column); the attribute follows it.
inline uint8_t* cell(Vordane& v, int row, int column) {
  return &v.pc->video[row * 160 + column * 2];
}

inline void putcell(Vordane& v, int row, int column, uint8_t ch, uint8_t attr) {
  uint8_t* c = cell(v, row, column);
  c[0] = ch;
  c[1] = attr;
}
