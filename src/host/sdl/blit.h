// What the window shows (the page, and the scope panel beside it) scaled
// into the window's own pixels, a piece at a time.
//
// Scaling keeps pixels sharp: a target pixel that lies within one content
// pixel takes it as it is; one that straddles the edge of two takes them
// mixed by how much of each it covers. Every content pixel so covers the
// same width (and height), a fraction of a target pixel at its edges: no
// pixel of a glyph is doubled where its neighbour is not. At a whole scale
// no target pixel straddles, so that is the nearest pixel, as ever. A piece
// drawn alone gives exactly the pixels the whole content drawn at once
// would: only what changed needs drawing and sending to the display.
#pragma once

#include <cstdint>
#include <vector>

#include "host/sdl/fit.h"

struct BlitTarget {
  uint32_t* pixels;
  int pitch;  // pixels from one line to the next
  int w, h;
};

// The content pixels one target column (or line) shows: a, and b mixed in
// by weight / 256 (b is a + 1, or a when weight is 0).
struct BlitTap {
  int a, b;
  int weight;
};

struct Blit {
  FitRect fit;              // the content's place in the target
  int content_w, content_h;
  std::vector<BlitTap> column;  // the content columns under each of fit.w target columns
  std::vector<BlitTap> line;    // ... lines under each of fit.h target lines
};

// The content, content_w x content_h, shown at `fit` (fit_rect's or
// fit_content's answer).
void blit_place(Blit& b, FitRect fit, int content_w, int content_h);

// Copies the rectangle r of a part of the content (a picture part_w pixels
// wide standing at content column `at`) to where it shows in the target. A
// target column on the edge of two parts belongs to the left one and shows
// it alone. Returns the target rectangle written; empty (w or h 0) when none
// is.
FitRect blit_part(const Blit& b, const BlitTarget& t, const uint32_t* part, int part_w, int at, FitRect r);
