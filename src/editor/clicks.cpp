/*
 * Turns a mouse event into cursor moves: a click's row and column go through a hit test for the
 * view shown and set the cursor directly, while a wheel turn is returned as an arrow key for the
 * caller to handle.
 */
#include "editor/clicks.h"

#include "editor/vordane.h"
#include "screen/keycodes.h"
#include "screen/pointer.h"

namespace {

uint16_t wheelkey(const Vordane& v) { return v.CLICKWHEEL < 0 ? KEY_UP : KEY_DOWN; }

}  // namespace

uint16_t clickkey(Vordane& v, Mode mode) {
  // Up and Down change a field's value: the wheel leaves fields alone.
  if (v.CLICKWHEEL != 0) return mode == FIELDMODE ? 0 : wheelkey(v);
  int row = v.CLICKROW, column = v.CLICKCOL, a, b;
  switch (mode) {
    case PATTERNMODE:
      if (v.WIDE ? widecellat(v.WFIRST, row, column, &a, &b) : patterncellat(row, column, &a, &b)) {
        v.TRAK = uint8_t(a);
        // A negative b means the hit names a row but no voice, so the current voice stays.
        if (b >= 0) v.CV = uint8_t(b);
      }
      break;
    case ORDERMODE:
      if (orderentryat(row, column, &a)) v.ORD = uint8_t(a);
      break;
    case INSTRUMENTMODE:
      if (insrowat(row, column, &a)) v.INSO = uint8_t(a);
      break;
    case FIELDMODE:
      if (fieldat(row, column, &a, &b)) {
        v.INSO = uint8_t(a);
        v.INSC = uint8_t(b);
      }
      break;
  }
  return 0;
}

uint16_t clickbrowser(Vordane& v, unsigned records, uint16_t* k) {
  if (v.CLICKWHEEL != 0) return wheelkey(v);
  int place;
  // With 10 records left from the page's first, places 0 to 9 are taken; with 0, none is.
  if (bankplaceat(v.CLICKROW, v.CLICKCOL, &place) && unsigned(place) < records) *k = uint16_t(place);
  return 0;
}
