// The page fitted into an area: whole scales while they fit, else shrunk
// with its shape kept; centred.
#include <gtest/gtest.h>

#include "host/sdl/fit.h"

TEST(Fit, LargestWholeScaleElseShrunkCentred) {
  struct Case {
    int area_w, area_h;
    FitRect want;
  } cases[] = {
      {1024, 768, {192, 184, 640, 400}},     // scale 1 on a small screen
      {1920, 1200, {0, 0, 1920, 1200}},      // scale 3 exactly
      {1919, 1200, {319, 200, 1280, 800}},   // a pixel short of 3: 2
      {1920, 1199, {320, 199, 1280, 800}},
      {600, 600, {0, 112, 600, 375}},        // narrower than the page: shrunk by the width
      {1000, 300, {260, 0, 480, 300}},       // lower: shrunk by the height
      {0, 400, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FitRect r = fit_rect(c.area_w, c.area_h, 640, 400);
    EXPECT_EQ(r.x, c.want.x) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.y, c.want.y) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.w, c.want.w) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.h, c.want.h) << c.area_w << " x " << c.area_h;
  }
}

TEST(Fit, AnyScaleFillsTheWidthOrTheHeightCentred) {
  struct Case {
    FitScale how;
    int area_w, area_h;
    FitRect want;
  } cases[] = {
      {FIT_ANY, 1024, 768, {0, 64, 1024, 640}},      // by the width
      {FIT_ANY, 1366, 768, {69, 0, 1228, 768}},      // by the height
      {FIT_ANY, 1920, 1200, {0, 0, 1920, 1200}},     // a whole scale as it is
      {FIT_ANY, 600, 600, {0, 112, 600, 375}},       // shrunk as ever
      {FIT_WHOLE, 1366, 768, {363, 184, 640, 400}},  // --scale=whole
      {FIT_ANY, 0, 400, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    FitRect r = fit_content(c.how, c.area_w, c.area_h, 640, 400);
    EXPECT_EQ(r.x, c.want.x) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.y, c.want.y) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.w, c.want.w) << c.area_w << " x " << c.area_h;
    EXPECT_EQ(r.h, c.want.h) << c.area_w << " x " << c.area_h;
  }
}
