// What the window shows (the page, and the scope panel beside it) scaled
// into the window's own pixels, a piece at a time. Every target pixel takes
// the content pixel under it (nearest), so a piece drawn alone gives exactly
// the pixels the whole content drawn at once would: only what changed needs
// drawing and sending to the display.
#pragma once

#include <cstdint>
#include <vector>

#include "host/sdl/fit.h"

struct BlitTarget {
  uint32_t* pixels;
  int pitch;  // pixels from one line to the next
  int w, h;
};

struct Blit {
  FitRect fit;              // the content's place in the target
  int content_w, content_h;
  std::vector<int> column;  // the content column under each of fit.w target columns
};

// The content, content_w x content_h, shown at `fit` (fit_rect's answer).
void blit_place(Blit& b, FitRect fit, int content_w, int content_h);

// Copies the rectangle r of a part of the content (a picture part_w pixels
// wide standing at content column `at`) to where it shows in the target.
// Returns the target rectangle written; empty (w or h 0) when none is.
FitRect blit_part(const Blit& b, const BlitTarget& t, const uint32_t* part, int part_w, int at, FitRect r);
