// Fitting what the window shows (the page, and the scope panel beside it)
// into an area: the display's usable area at start, the window or the whole
// display after that.
#pragma once

struct FitRect {
  int x, y, w, h;
};

// How the content is scaled into the window: by the largest factor that
// fits, whole or not (the window filled in one direction), or by whole
// factors only (--scale=whole).
enum FitScale { FIT_ANY, FIT_WHOLE };

// The largest whole scale at which w x h fits into area_w x area_h; 0 when
// not even scale 1 does.
int fit_scale(int area_w, int area_h, int w, int h);

// w x h placed in the area: at the largest whole scale that fits (whole
// scales keep every pixel of a glyph the same size), else shrunk to fit with
// its shape kept; centred.
FitRect fit_rect(int area_w, int area_h, int w, int h);

// w x h placed in the area as `how` says, its shape kept, centred: FIT_ANY
// fills the area's width or its height.
FitRect fit_content(FitScale how, int area_w, int area_h, int w, int h);
