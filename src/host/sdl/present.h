// How the window's pictures reach the display.
//
// Where a graphics processor draws, through SDL's renderer: the page and the
// scope panel are textures it scales, composes and presents whole. Where the
// CPU would draw for it (Mesa's software rasterizers, SDL's software
// renderer), composing and presenting the whole window 60 times a second
// while the panel shows costs about a third of a core; there the pictures
// are scaled into the window's own surface instead, and only the rectangles
// that changed are sent to the display.
//
// VORDANE_SDL_PRESENT=renderer or =surface takes one way outright (tests,
// measurements).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "host/sdl/blit.h"
#include "host/sdl/fit.h"

struct SdlPresent {
  SDL_Window* window;
  FitScale scale;   // by any factor or whole ones only
  bool on_surface;  // drawn into the window's surface, else through the renderer

  SDL_Renderer* renderer;
  SDL_Texture* page_texture;
  SDL_Texture* panel_texture;
  SDL_Texture* whole_texture;  // the two at a whole scale, for a scale between whole ones
  int whole_w, whole_h;

  SDL_Surface* surface;  // the window's surface as last drawn into: a new one is drawn whole
  int surface_w, surface_h;
  Blit blit;
  std::vector<SDL_Rect> rects;  // sent to the display
};

// What the window shows: the page, the panel beside it while it shows, and
// the rectangles of each that changed since the last picture.
struct PresentPicture {
  const uint32_t* page;   // PAGE_W x PAGE_H, ARGB
  const uint32_t* panel;  // SCOPE_PANEL_W x SCOPE_PANEL_H, ARGB; null while hidden
  const FitRect* page_changed;
  int page_count;
  const FitRect* panel_changed;
  int panel_count;
  bool again;  // all of it shown anew: the window was uncovered or resized
};

// Chooses the way for `window` (hidden, not yet placed: the renderer may
// make it anew) and makes what it needs. False, with *why, when neither
// works.
bool present_open(SdlPresent& p, SDL_Window* window, std::string* why);
void present_close(SdlPresent& p);

// Shows the picture: the page and the panel side by side, scaled as
// p.scale says to fit the window, centred, black around. A scale between
// whole ones is sharp (host/sdl/blit.h): through the renderer, the two are
// drawn at the next whole scale above and that is shrunk with linear
// filtering, which mixes only the pixels at the edges of the content's. With `shot`, the window's pixels are written there as a binary
// PPM afterwards (whole files only).
void present_show(SdlPresent& p, const PresentPicture& picture, const char* shot);

// The page's cell under a point of the window (in the window's own
// coordinates, as mouse events give them); false off the page.
bool present_cell_at(SdlPresent& p, bool with_panel, int x, int y, int* row, int* column);
