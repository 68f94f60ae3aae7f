#include "host/sdl/blit.h"

#include <algorithm>
#include <cstring>

namespace {

// The first target position (of `to` in all) whose content position, of
// `from` in all, is at or after p.
int first_at(long long p, int from, int to) { return int((p * to + from - 1) / from); }

}  // namespace

void blit_place(Blit& b, FitRect fit, int content_w, int content_h) {
  b.fit = fit;
  b.content_w = content_w;
  b.content_h = content_h;
  b.column.resize(size_t(std::max(fit.w, 0)));
  for (int x = 0; x < fit.w; x++) b.column[size_t(x)] = int(static_cast<long long>(x) * content_w / fit.w);
}

FitRect blit_part(const Blit& b, const BlitTarget& t, const uint32_t* part, int part_w, int at, FitRect r) {
  FitRect none{0, 0, 0, 0};
  const FitRect& f = b.fit;
  if (f.w <= 0 || f.h <= 0 || b.content_w <= 0 || b.content_h <= 0 || r.w <= 0 || r.h <= 0) return none;
  // The target columns and lines whose content pixel lies in r, kept to the
  // target.
  int x0 = std::max(first_at(at + r.x, b.content_w, f.w), -f.x);
  int x1 = std::min(first_at(at + r.x + r.w, b.content_w, f.w), t.w - f.x);
  int y0 = std::max(first_at(r.y, b.content_h, f.h), -f.y);
  int y1 = std::min(first_at(r.y + r.h, b.content_h, f.h), t.h - f.y);
  if (x0 >= x1 || y0 >= y1) return none;
  int width = x1 - x0;
  const int* column = b.column.data() + x0;
  // At a whole scale the columns need no map: a pixel is `scale` wide.
  int scale = f.w % b.content_w == 0 ? f.w / b.content_w : 0;
  int drawn_from = -1;  // the content line the last target line shows
  for (int y = y0; y < y1; y++) {
    int line = int(static_cast<long long>(y) * b.content_h / f.h);
    uint32_t* to = t.pixels + size_t(f.y + y) * size_t(t.pitch) + size_t(f.x + x0);
    if (line == drawn_from) {
      std::memcpy(to, to - t.pitch, size_t(width) * sizeof *to);
      continue;
    }
    const uint32_t* from = part + size_t(line) * size_t(part_w);
    if (scale == 1) {
      std::memcpy(to, from + (column[0] - at), size_t(width) * sizeof *to);
    } else if (scale > 1) {
      // x0 may fall inside a pixel when the target was cut to its edge.
      int x = 0;
      for (int c = column[0] - at; x < width; c++)
        for (int k = (x0 + x) % scale; k < scale && x < width; k++) to[x++] = from[c];
    } else {
      for (int x = 0; x < width; x++) to[x] = from[column[x] - at];
    }
    drawn_from = line;
  }
  return FitRect{f.x + x0, f.y + y0, width, y1 - y0};
}
