#include "host/sdl/place.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "host/sdl/fit.h"

namespace {

constexpr Uint32 FRAME_WAIT_MS = 300;  // how long a window manager gets to tell its frame's size

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The window that the property _NET_SUPPORTING_WM_CHECK of `w` names, or 0.
Window wm_check(Display* d, Window w, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(d, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1)
    named = Window(*reinterpret_cast<unsigned long*>(data));
  if (data != nullptr) XFree(data);
  return named;
}

// The frame of a window manager, once it has said how big it is.
void frame_size(SDL_Window* window, int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  if (!window_manager_running(window)) return;
  Uint32 until = SDL_GetTicks() + FRAME_WAIT_MS;
  do {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window, top, left, bottom, right) != 0) {
      *top = *left = *bottom = *right = 0;
      return;  // the driver cannot tell
    }
    if (*top + *left + *bottom + *right > 0) return;
    SDL_Delay(10);
  } while (!SDL_TICKS_PASSED(SDL_GetTicks(), until));
}

// Sizes and places the window for its display's usable area less a frame.
void fit_window(SDL_Window* window, int w, int h, int top, int left, int bottom, int right) {
  int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect area;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
  FitRect r = fit_rect(area.w - left - right, area.h - top - bottom, w, h);
  if (r.w <= 0 || r.h <= 0) return;
  SDL_SetWindowSize(window, r.w, r.h);
  SDL_SetWindowPosition(window, area.x + left + r.x, area.y + top + r.y);
}

}  // namespace

bool window_manager_running(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The root names the manager's own window, which names itself; a manager
  // that died leaves the root's property naming a window that is gone.
  Window child = wm_check(d, DefaultRootWindow(d), check);
  if (child == 0) return false;
  XSync(d, False);
  auto before = XSetErrorHandler(ignore_x_error);
  bool alive = wm_check(d, child, check) == child;
  XSync(d, False);
  XSetErrorHandler(before);
  return alive;
}

void place_window(SDL_Window* window, int w, int h) {
  // Sized before it is shown, so that it opens at its size: a window whose
  // size changes under its first pictures may show them stale.
  int top = 0, left = 0, bottom = 0, right = 0;
  fit_window(window, w, h, top, left, bottom, right);
  SDL_ShowWindow(window);
  frame_size(window, &top, &left, &bottom, &right);
  fit_window(window, w, h, top, left, bottom, right);  // the place, too, holds only once it is shown
}

namespace {

void keep_place(SDL_Window* window, SdlPlace& p, int panel) {
  SDL_Rect& r = p.had[panel];
  SDL_GetWindowPosition(window, &r.x, &r.y);
  SDL_GetWindowSize(window, &r.w, &r.h);
  p.kept[panel] = true;
}

void take_place(SDL_Window* window, const SdlPlace& p, int panel, int w, int h) {
  if (!p.kept[panel]) {
    place_window(window, w, h);
    return;
  }
  const SDL_Rect& r = p.had[panel];
  SDL_SetWindowSize(window, r.w, r.h);
  SDL_SetWindowPosition(window, r.x, r.y);
}

}  // namespace

void switch_panel(SDL_Window* window, SdlPlace& p, int panel, int w, int h) {
  keep_place(window, p, panel);
  take_place(window, p, !panel, w, h);
}

void toggle_full_screen(SDL_Window* window, SdlPlace& p, int panel, int w, int h) {
  if (p.full) {
    if (!p.by_hand) {
      SDL_SetWindowFullscreen(window, 0);
      // A place set before the manager has put its frame back would be
      // off by the frame.
      int top, left, bottom, right;
      frame_size(window, &top, &left, &bottom, &right);
    }
    take_place(window, p, panel, w, h);
    p.full = false;
    return;
  }
  p.by_hand = !window_manager_running(window);
  if (p.by_hand) {
    SDL_Rect whole;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayBounds(display, &whole) != 0) return;
    keep_place(window, p, panel);
    SDL_SetWindowPosition(window, whole.x, whole.y);
    SDL_SetWindowSize(window, whole.w, whole.h);
  } else {
    keep_place(window, p, panel);
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  }
  p.full = true;
}

void set_window_title(SDL_Window* window, const std::string& title) {
  SDL_SetWindowTitle(window, title.c_str());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = info.info.x11.display;
  Window w = info.info.x11.window;
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), name = XInternAtom(d, "_NET_WM_NAME", False);
  XChangeProperty(d, w, name, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  int(title.size()));
  std::string ascii;
  for (unsigned char c : title)
    if (c < 0x80)
      ascii += char(c);
    else if ((c & 0xC0) != 0x80)
      ascii += '?';  // one for each character, not each byte
  XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(ascii.data()),
                  int(ascii.size()));
  XFlush(d);
}
