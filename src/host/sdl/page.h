// The page as the window's pixels: 640 x 400, a cell 8 x 8 in its
// attribute's colours, drawn from a copy of video memory, only the cells
// that changed, with the rectangles they cover for the presenter.
#pragma once

#include <cstdint>

#include "host/font.h"
#include "host/sdl/fit.h"
#include "pc/pc.h"

constexpr int PAGE_CELL = 8;
constexpr int PAGE_W = PC_COLUMNS * PAGE_CELL;  // 640
constexpr int PAGE_H = PC_ROWS * PAGE_CELL;     // 400

struct PagePixels {
  uint32_t pixels[PAGE_H][PAGE_W];  // ARGB
  uint8_t shown[PC_PAGE_SIZE];      // the cells the pixels show
};

// Draws the cells of `page` (characters and attributes, as video memory
// holds them) that differ from what the pixels show, or every cell with
// `all`. The rectangles drawn, in pixels, go to `out` (room for PC_ROWS):
// each text row's span from its first to its last changed cell, rows next
// to each other with the same span as one. Returns how many.
int page_draw(PagePixels& p, const uint8_t* page, bool all, const Font& font, FitRect* out);
