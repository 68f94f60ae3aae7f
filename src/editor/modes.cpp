// The editing modes: one loop that draws the mode's view, its cursor and the
// status line, reads one key, acts on it and starts over. F1, F2 and F3
// always lead to pattern, instrument and order mode.
#include "editor/modes.h"

#include <iterator>

#include "editor/clicks.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

// A key that leaves a mode. Instrument and field mode share their view:
// between them it is not drawn again on the way out.
struct ModeExit {
  uint16_t key;
  Mode to;
  bool redraw;
};

struct ModePage {
  void (*view)(Vordane& v);
  void (*cursor)(Vordane& v);
  uint16_t (*read)(Vordane& v);  // noteinput sounds note keys; pattern mode enters them
  void (*act)(Vordane& v, uint16_t key);
  uint8_t ACP;  // ACP while the mode runs
  int exits;
  ModeExit exit[5];
};

// Indexed by Mode.
const ModePage PAGES[] = {
    {putord, putordc, noteinput, orderkey, 0, 2,
     {{KEY_F1, PATTERNMODE, true}, {KEY_F2, INSTRUMENTMODE, true}}},
    {putins, putinsc, noteinput, instrumentkey, 0, 3,
     {{KEY_F1, PATTERNMODE, true}, {KEY_F3, ORDERMODE, true}, {KEY_ENTER, FIELDMODE, false}}},
    {putins, putinsc2, noteinput, fieldkey, 0, 5,
     {{KEY_F1, PATTERNMODE, true},
      {KEY_F3, ORDERMODE, true},
      {KEY_F2, INSTRUMENTMODE, false},
      {KEY_ENTER, INSTRUMENTMODE, false},
      {KEY_ESC, INSTRUMENTMODE, false}}},
    {putpat, putpatc, getinput, patternkey, 1, 2,
     {{KEY_F2, INSTRUMENTMODE, true}, {KEY_F3, ORDERMODE, true}}},
};
static_assert(std::size(PAGES) == PATTERNMODE + 1);

// The view drawn again without the cursor.
void leavemode(Vordane& v, const ModePage& page) {
  v.ACP = 0;
  page.view(v);
}

// An undo that goes back to another mode leaves this one as F1..F3 do, its
// view drawn again.
Mode runmode(Vordane& v, Mode mode) {
  const ModePage& page = PAGES[mode];
  for (;;) {
    v.MODE = mode;
    v.ACP = page.ACP;
    page.view(v);
    page.cursor(v);
    putstat(v);
    uint16_t key = page.read(v);
    if (v.MODE != mode) {
      leavemode(v, page);
      return Mode(v.MODE);
    }
    if (key == CLICKEVENT && (key = clickkey(v, mode)) == 0) continue;
    for (int i = 0; i < page.exits; i++) {
      const ModeExit& e = page.exit[i];
      if (key != e.key) continue;
      if (e.redraw) leavemode(v, page);
      return e.to;
    }
    if (mode != PATTERNMODE || !livenote(v, key)) page.act(v, key);
    liveedited(v);
  }
}

}  // namespace

void runmodes(Vordane& v) {
  for (Mode mode = Mode(v.MODE);;) mode = runmode(v, mode);
}
