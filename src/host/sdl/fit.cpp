#include "host/sdl/fit.h"

#include <algorithm>

int fit_scale(int area_w, int area_h, int w, int h) {
  if (w <= 0 || h <= 0 || area_w <= 0 || area_h <= 0) return 0;
  return std::min(area_w / w, area_h / h);
}

FitRect fit_rect(int area_w, int area_h, int w, int h) {
  FitRect r{0, 0, 0, 0};
  if (w <= 0 || h <= 0 || area_w <= 0 || area_h <= 0) return r;
  if (int scale = fit_scale(area_w, area_h, w, h); scale >= 1) {
    r.w = w * scale;
    r.h = h * scale;
  } else if (long(area_w) * h < long(area_h) * w) {
    r.w = area_w;
    r.h = int(long(area_w) * h / w);
  } else {
    r.w = int(long(area_h) * w / h);
    r.h = area_h;
  }
  r.x = (area_w - r.w) / 2;
  r.y = (area_h - r.h) / 2;
  return r;
}

FitRect fit_content(FitScale how, int area_w, int area_h, int w, int h) {
  if (how == FIT_WHOLE) return fit_rect(area_w, area_h, w, h);
  FitRect r{0, 0, 0, 0};
  if (w <= 0 || h <= 0 || area_w <= 0 || area_h <= 0) return r;
  if (long(area_w) * h <= long(area_h) * w) {
    r.w = area_w;
    r.h = int(long(area_w) * h / w);
  } else {
    r.w = int(long(area_h) * w / h);
    r.h = area_h;
  }
  r.x = (area_w - r.w) / 2;
  r.y = (area_h - r.h) / 2;
  return r;
}
