// Where the window stands: its size at start, full screen and back.
#pragma once

#include <SDL.h>

#include <string>

// The window's place as the user last had it, with the scope panel hidden
// (0) and shown (1): F11 and full screen go back to it in any order.
struct SdlPlace {
  bool full;         // the window covers its display
  bool by_hand;      // ... because we moved and sized it: no window manager did
  SDL_Rect had[2];   // where it stood, without the panel and with it
  bool kept[2];      // ... once it has stood so
};

// Sizes the window at the largest whole scale of w x h that fits the usable
// area of its display with the window manager's frame, and centres it there;
// shrunk to fit when not even scale 1 does. Shows the window.
void place_window(SDL_Window* window, int w, int h);

// Full screen and back, the panel shown or not (`panel`). With a window
// manager it is asked; without one nobody would carry the request out, so
// the window is moved over the whole display and back by hand. Back, the
// window stands where it stood last with the panel as it is now, or, when it
// never stood so, as place_window puts content w x h.
void toggle_full_screen(SDL_Window* window, SdlPlace& p, int panel, int w, int h);

// F11 in a window: the panel was `panel` and now is not. The window's place
// is kept for the old state, and the new one's taken back (or, the first
// time, content w x h placed as place_window does).
void switch_panel(SDL_Window* window, SdlPlace& p, int panel, int w, int h);

// A window manager looks after the window: X11 with an EWMH manager running,
// or any other video driver (a Wayland compositor always places windows).
bool window_manager_running(SDL_Window* window);

// The window's title (UTF-8). On X11 SDL leaves _NET_WM_NAME as it was
// when the title is no ASCII and no locale is set: it is set here, and
// WM_NAME, which is Latin-1, gets the title with '?' for what is not ASCII.
void set_window_title(SDL_Window* window, const std::string& title);
