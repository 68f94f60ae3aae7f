#include "host/sdl/blit.h"

#include <algorithm>
#include <cstring>

namespace {

// n target pixels over c content pixels: target pixel t covers [t c, (t + 1) c)
// where content pixel j covers [j n, (j + 1) n).
void make_taps(std::vector<BlitTap>& taps, int n, int c) {
  taps.resize(size_t(std::max(n, 0)));
  for (int t = 0; t < n; t++) {
    long long from = static_cast<long long>(t) * c, to = from + c;
    int a = int(from / n);
    long long edge = static_cast<long long>(a + 1) * n;
    BlitTap& tap = taps[size_t(t)];
    tap.a = tap.b = a;
    tap.weight = 0;
    if (to > edge && a + 1 < c) {
      tap.b = a + 1;
      tap.weight = int(((to - edge) * 256 + c / 2) / c);
      if (tap.weight >= 256) tap.weight = 255;  // shrunk: a target pixel covers more than two
    }
  }
}

// The first target pixel of `taps` whose last content pixel is at or after p.
int first_reaching(const std::vector<BlitTap>& taps, int p) {
  return int(std::partition_point(taps.begin(), taps.end(),
                                  [p](const BlitTap& t) { return (t.weight ? t.b : t.a) < p; }) -
             taps.begin());
}

// ... whose first content pixel is at or after p.
int first_from(const std::vector<BlitTap>& taps, int p) {
  return int(std::partition_point(taps.begin(), taps.end(), [p](const BlitTap& t) { return t.a < p; }) -
             taps.begin());
}

uint32_t mix(uint32_t p, uint32_t q, int w) {
  if (w == 0 || p == q) return p;
  uint32_t v = uint32_t(256 - w), u = uint32_t(w);
  uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * u) >> 8) & 0xFF00FFu;
  uint32_t g = (((p & 0x00FF00u) * v + (q & 0x00FF00u) * u) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

void blit_place(Blit& b, FitRect fit, int content_w, int content_h) {
  b.fit = fit;
  b.content_w = content_w;
  b.content_h = content_h;
  make_taps(b.column, fit.w, content_w);
  make_taps(b.line, fit.h, content_h);
}

FitRect blit_part(const Blit& b, const BlitTarget& t, const uint32_t* part, int part_w, int at, FitRect r) {
  FitRect none{0, 0, 0, 0};
  const FitRect& f = b.fit;
  if (f.w <= 0 || f.h <= 0 || b.content_w <= 0 || b.content_h <= 0 || r.w <= 0 || r.h <= 0) return none;
  // The target columns and lines that show a content pixel of r (columns
  // of this part only), kept to the target.
  int x0 = std::max({first_reaching(b.column, at + r.x), first_from(b.column, at), -f.x});
  int x1 = std::min({first_from(b.column, at + r.x + r.w), first_from(b.column, at + part_w), t.w - f.x});
  int y0 = std::max(first_reaching(b.line, r.y), -f.y);
  int y1 = std::min(first_from(b.line, r.y + r.h), t.h - f.y);
  if (x0 >= x1 || y0 >= y1) return none;
  int width = x1 - x0;
  const BlitTap* column = b.column.data() + x0;
  // At a whole scale the columns need no map: a pixel is `scale` wide.
  int scale = f.w % b.content_w == 0 ? f.w / b.content_w : 0;
  int end = part_w - 1;  // the part's last column: the edge shows no other part
  const BlitTap* drawn_from = nullptr;  // the taps the last target line shows
  for (int y = y0; y < y1; y++) {
    const BlitTap& line = b.line[size_t(y)];
    uint32_t* to = t.pixels + size_t(f.y + y) * size_t(t.pitch) + size_t(f.x + x0);
    if (drawn_from && drawn_from->a == line.a && drawn_from->weight == 0 && line.weight == 0) {
      std::memcpy(to, to - t.pitch, size_t(width) * sizeof *to);
      continue;
    }
    const uint32_t* from = part + size_t(line.a) * size_t(part_w);
    const uint32_t* below = part + size_t(line.b) * size_t(part_w);
    if (scale == 1 && line.weight == 0) {
      std::memcpy(to, from + (column[0].a - at), size_t(width) * sizeof *to);
    } else if (scale > 1 && line.weight == 0) {
      // x0 may fall inside a pixel when the target was cut to its edge.
      int x = 0;
      for (int c = column[0].a - at; x < width; c++)
        for (int k = (x0 + x) % scale; k < scale && x < width; k++) to[x++] = from[c];
    } else {
      for (int x = 0; x < width; x++) {
        const BlitTap& c = column[x];
        int ca = c.a - at, cb = std::min(c.b - at, end);
        uint32_t top = mix(from[ca], from[cb], c.weight);
        to[x] = line.weight ? mix(top, mix(below[ca], below[cb], c.weight), line.weight) : top;
      }
    }
    drawn_from = &line;
  }
  return FitRect{f.x + x0, f.y + y0, width, y1 - y0};
}
