#include "host/sdl/page.h"

#include <cstring>

namespace {

// The VGA's 16 colours.
constexpr uint32_t VGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void draw_cell(PagePixels& p, const Font& font, int row, int col, uint8_t ch, uint8_t attr) {
  // Bit 7 is a bright background: nothing blinks.
  uint32_t fg = 0xFF000000 | VGA_RGB[attr & 15], bg = 0xFF000000 | VGA_RGB[attr >> 4];
  for (int y = 0; y < PAGE_CELL; y++) {
    uint8_t bits = font.glyph[ch][y];
    uint32_t* out = &p.pixels[row * PAGE_CELL + y][col * PAGE_CELL];
    for (int x = 0; x < PAGE_CELL; x++) out[x] = bits & (0x80 >> x) ? fg : bg;
  }
}

}  // namespace

int page_draw(PagePixels& p, const uint8_t* page, bool all, const Font& font, FitRect* out) {
  int count = 0;
  for (int row = 0; row < PC_ROWS; row++) {
    int first = -1, last = -1;
    for (int col = 0; col < PC_COLUMNS; col++) {
      size_t i = size_t(row * PC_COLUMNS + col) * 2;
      if (!all && page[i] == p.shown[i] && page[i + 1] == p.shown[i + 1]) continue;
      draw_cell(p, font, row, col, page[i], page[i + 1]);
      if (first < 0) first = col;
      last = col;
    }
    if (first < 0) continue;
    FitRect r{first * PAGE_CELL, row * PAGE_CELL, (last - first + 1) * PAGE_CELL, PAGE_CELL};
    FitRect* above = count > 0 ? &out[count - 1] : nullptr;
    if (above && above->x == r.x && above->w == r.w && above->y + above->h == r.y)
      above->h += r.h;
    else
      out[count++] = r;
  }
  std::memcpy(p.shown, page, PC_PAGE_SIZE);
  return count;
}
