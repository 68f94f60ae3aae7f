// The mouse: a click moves the cursor of the current mode's view to what it
// points at, the wheel moves it up and down. A click never edits and never
// changes the mode.
#pragma once

#include <cstdint>

#include "editor/modes.h"

// The CLICKEVENT getevent returned, in `mode`: the cursor moved, or the key
// that moves it (Up, Down) for the mode to act on; 0 when nothing is left
// to do.
uint16_t clickkey(Vordane& v, Mode mode);
// The same in the bank browser: the place `k` on the page moves to the
// record clicked at, when there is one (`records` in the bank from the
// page's first).
uint16_t clickbrowser(Vordane& v, unsigned records, uint16_t* k);
