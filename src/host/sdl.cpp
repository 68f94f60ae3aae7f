// The window host: the 80 x 50 page in an SDL window, keys as a PC keyboard
// gives them, the clock from the audio device or the wall clock.
//
// Threads: the program runs on its own; events and drawing on the caller's;
// the clock on the audio callback or the wall-clock thread. Video memory is
// read only under the CPU lock, keys go in through pc_pushkey.
//
// F11, the window's own key like Alt-Enter, shows or hides the scope panel
// beside the page (host/sdl/scope.h); the window takes the size it last had
// with the panel shown (or hidden), the first time growing by the panel at
// the page's scale. While the panel shows, the window is drawn at
// the display's rate. How the pictures reach the display: host/sdl/present.h.
//
// The window's title is what the program tells the PC it calls itself (the
// song file's name and the unsaved mark).
//
// VORDANE_SDL_SHOT=FILE (for tests): after every redraw the window's pixels
// are written to FILE as a binary PPM, whole files only.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/audio.h"
#include "host/font.h"
#include "host/host.h"
#include "host/midi/input.h"
#include "host/boardhost.h"
#include "host/notice.h"
#include "host/sdl/fit.h"
#include "host/sdl/keys.h"
#include "host/sdl/page.h"
#include "host/sdl/place.h"
#include "host/sdl/present.h"
#include "host/sdl/scope.h"
#include "screen/keycodes.h"

namespace {

constexpr const char* SDL_TITLE = "VORDANE";  // until the program names its song
constexpr int SDL_POLL_MS = 15;  // about 60 looks at video memory a second

// After the window opens or changes size, its pictures are shown again a
// few times: the first ones may still go to the buffers of the old size.
constexpr int SDL_PRESENT_AFTER_RESIZE = 3;

// SIGTERM or SIGHUP: the program is asked to end and keep its work first;
// the signal ends the process once it has. A second one ends it at once.
std::atomic<int> ending{0};
constexpr auto SDL_END_WAIT = std::chrono::seconds(5);

void on_signal(int sig) { ending = sig; }

void catch_end_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESETHAND;  // the second is the default action
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

// The end the signal asked for, as it ends a process.
void end_by_signal(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
}

struct Sdl {
  Pc* pc;
  Font font;
  SDL_Window* window;
  SdlPresent out;                          // how the pictures reach the display
  PagePixels page;                         // the page as drawn
  uint8_t snap[PC_PAGE_SIZE];              // video memory as last copied
  bool full;                               // draw every cell next time
  int present;                             // show the window again this many times
  SdlPlace place;                          // full screen or not
  Notice notice;                           // over row 0 in its turn, until a key
  const char* shot;                        // test hook: the PPM written after each redraw
  std::string title;                       // the program's title as the window shows it
  std::atomic<bool> ended;                 // the program's thread is done
  int code;                                // its exit code

  // The scope panel.
  Audio* audio;
  bool scopes;                             // shown
  ScopeRing ring;                          // filled by the audio callback
  ScopeView view, drawn;                   // what the panel is to show, and shows
  uint32_t panel[SCOPE_PANEL_H][SCOPE_PANEL_W];
  int frame_ms;                            // the display's frame period
};

// The width of what the window shows: the page, and the panel beside it.
int content_width(const Sdl& s) { return PAGE_W + (s.scopes ? SCOPE_PANEL_W : 0); }

// The panel from the newest frames played, only what changed drawn; the
// rectangles drawn go to `out` (room for CARD_VOICES). Returns how many:
// none when nothing changed (nothing plays, say).
int look_at_scopes(Sdl& s, FitRect* out) {
  scope_look(s.ring, s.view);
  bool whole = s.drawn.voices < 0;
  ScopeCell drawn[CARD_VOICES];
  int n = scope_draw(s.view, whole ? nullptr : &s.drawn, s.font, &s.panel[0][0], drawn);
  s.drawn = s.view;
  if (whole) {
    out[0] = FitRect{0, 0, SCOPE_PANEL_W, SCOPE_PANEL_H};
    return 1;
  }
  for (int i = 0; i < n; i++) out[i] = FitRect{drawn[i].x, drawn[i].y, drawn[i].w, drawn[i].h};
  return n;
}

// Copies the page under the CPU lock, draws the cells that changed and
// shows them when any did (all of it when the window was uncovered or
// resized).
void draw_screen(Sdl& s) {
  pc_cpu_take(*s.pc);
  std::memcpy(s.snap, s.pc->video, PC_PAGE_SIZE);
  const Card& card = s.pc->card;
  s.view.voices = card.chips == 2 ? CARD_VOICES : card.chips == 1 ? CARD_VOICES / 2 : 0;
  std::memcpy(s.view.chips, card.voice_chips, sizeof s.view.chips);
  s.view.silent = card.silent_voices;
  bool retitle = s.pc->title != s.title;
  if (retitle) s.title = s.pc->title;
  notice_cover(s.notice, *s.pc, s.snap);
  pc_cpu_give(*s.pc);
  if (retitle) set_window_title(s.window, s.title);
  FitRect page_changed[PC_ROWS], panel_changed[CARD_VOICES];
  int pages = page_draw(s.page, s.snap, s.full, s.font, page_changed);
  s.full = false;
  int panels = s.scopes ? look_at_scopes(s, panel_changed) : 0;
  if (pages == 0 && panels == 0 && s.present == 0) return;
  PresentPicture picture{&s.page.pixels[0][0], s.scopes ? &s.panel[0][0] : nullptr, page_changed, pages,
                         panel_changed, panels, s.present > 0};
  present_show(s.out, picture, s.shot);
  if (s.present > 0) s.present--;
}

// F11: the panel shows or goes, the audio callback hands on the voices'
// frames only while it shows, and the window takes the panel's room (in
// full screen the two share the screen).
void toggle_scopes(Sdl& s) {
  s.scopes = !s.scopes;
  if (s.scopes) scope_speakers(s.ring, s.view);
  s.audio->voices_on = s.scopes;
  s.drawn.voices = -1;  // draw the panel anew
  if (!s.place.full) switch_panel(s.window, s.place, !s.scopes, content_width(s), PAGE_H);
  s.present = SDL_PRESENT_AFTER_RESIZE;
}

// A key for the program, but the one that takes the notice away.
void push_key(Sdl& s, uint16_t code, uint8_t place = 0) {
  if (code == 0 || notice_key(s.notice)) return;
  pc_pushkey_at(*s.pc, code, place);
}

// A click or a turn of the wheel over the page, on the cell under it;
// elsewhere in the window (the panel, the black around) nothing.
void push_click(Sdl& s, int x, int y, int8_t wheel) {
  int row = 0, column = 0;
  if (!present_cell_at(s.out, s.scopes, x, y, &row, &column)) return;
  pc_pushclick(*s.pc, PcClick{uint8_t(row), uint8_t(column), wheel});
  s.notice.on = false;
}

void handle_event(Sdl& s, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the window asks the program to leave, as Alt-X does.
      pc_pushkey(*s.pc, KEY_ALT_X);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        s.present = SDL_PRESENT_AFTER_RESIZE;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      // The text a key typed comes right behind its press.
      SDL_Event text;
      bool typed = SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                   text.type == SDL_TEXTINPUT && SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
      if ((k.mod & KMOD_ALT) && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER)) {
        if (!e.key.repeat) toggle_full_screen(s.window, s.place, s.scopes, content_width(s), PAGE_H);
        s.present = SDL_PRESENT_AFTER_RESIZE;
        break;
      }
      if (k.scancode == SDL_SCANCODE_F11) {
        if (!e.key.repeat) toggle_scopes(s);
        break;
      }
      SdlKeyPress press{k.scancode, k.sym, k.mod, typed ? text.text.text : nullptr};
      push_key(s, sdl_key_code(press), sdl_key_place(press));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) push_click(s, e.button.x, e.button.y, 0);
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.y != 0 && e.wheel.which != SDL_TOUCH_MOUSEID) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        int way = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) > 0 ? -1 : 1;
        push_click(s, x, y, int8_t(way));
      }
      break;
    case SDL_TEXTINPUT:
      // Text of no key press: an input method's.
      for (const char* t = e.text.text; *t;) {
        int taken = 0;
        char32_t c = sdl_utf8_next(t, &taken);
        push_key(s, sdl_text_code(c));
        t += taken > 0 ? taken : 1;
      }
      break;
  }
}

// A frame of the window's display in milliseconds (60 a second when it
// does not say).
int frame_period(SDL_Window* window) {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return 16;
  return std::max(1, 1000 / mode.refresh_rate);
}

bool open_window(Sdl& s, std::string* why) {
  s.window = SDL_CreateWindow(SDL_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PAGE_W, PAGE_H,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (s.window == nullptr) {
    *why = std::string("vordane: the window did not open (") + SDL_GetError() + ").";
    return false;
  }
  // A renderer may make the window anew for its own kind of drawing: the
  // window is placed once that is done.
  if (!present_open(s.out, s.window, why)) return false;
  SDL_SetWindowMinimumSize(s.window, PAGE_W / 2, PAGE_H / 2);
  place_window(s.window, PAGE_W, PAGE_H);
  SDL_StartTextInput();  // printable keys come as the text the user's layout types
  return true;
}

void close_window(Sdl& s) {
  present_close(s.out);
  if (s.window != nullptr) SDL_DestroyWindow(s.window);
  s.window = nullptr;
}

// Ends SDL's video; and SDL whole (its D-Bus connection with it) when
// nothing else of it is in use.
void video_down() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// SDL's video, on a driver that shows something. Without a display SDL
// falls back to drivers that draw nowhere; those count only when asked for.
bool video_up() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C in the terminal still ends the program
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");  // an editor left alone may let the screen sleep
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (unseen && !(asked && std::strstr(asked, driver))) {
    video_down();
    SDL_SetError("no display to show a window on");
    return false;
  }
  return true;
}

}  // namespace

bool sdl_display_available() {
  // Only a desktop session counts: a bare console would put the window on
  // the machine's own screen instead of where the user is.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !(driver && *driver)) return false;
  if (!video_up()) return false;
  bool any = SDL_GetNumVideoDisplays() > 0;
  video_down();
  return any;
}

int sdl_run(const HostOptions& o) {
  if (!video_up()) {
    std::fprintf(stderr, "vordane: no display for a window (%s); try --ui=tty.\n", SDL_GetError());
    return 1;
  }
  auto s = std::make_unique<Sdl>();
  if (font_load(s->font) == 0)
    std::fprintf(stderr,
                 "vordane: no console font found (%s: package console-setup-linux); most characters show blank.\n",
                 FONT_FILES[0]);
  std::string why;
  s->out.scale = o.whole_scale ? FIT_WHOLE : FIT_ANY;
  if (!open_window(*s, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    close_window(*s);
    video_down();
    return 1;
  }
  const char* shot = std::getenv("VORDANE_SDL_SHOT");
  s->shot = shot && *shot ? shot : nullptr;
  s->full = true;
  s->present = SDL_PRESENT_AFTER_RESIZE;
  s->place = SdlPlace{};
  s->notice.on = s->notice.shown = false;

  auto pc = std::make_unique<Pc>();
  s->pc = pc.get();
  pc_init(*pc, o.card, PcHost{[](void* h, PcWait w) { pc_wait_threaded(*static_cast<Pc*>(h), w); }, pc.get()});
  pc_host_key(*pc, "F11", "the scopes of the voices beside the page");
  pc_host_key(*pc, "Alt-Enter", "full screen, and back");
  HostBoard board;
  std::string boardline;
  if (!hostboard_open(board, *pc, o.opl, &boardline)) notice_set(s->notice, boardline);
  if (!boardline.empty()) std::fprintf(stderr, "%s\n", boardline.c_str());
  Audio audio;
  s->audio = &audio;
  s->ring.written = 0;
  s->ring.right = 0;
  audio.voices = scope_take;
  audio.voices_data = &s->ring;
  s->frame_ms = frame_period(s->window);
  if (!audio_start(audio, *pc, o.audio, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    if (o.audio) notice_set(s->notice, why);  // asked for no device, the user needs no telling
  }
  MidiInput midi;
  std::string nomidi;
  if (!midi_start(midi, *pc, o.midi, &nomidi)) std::fprintf(stderr, "%s\n", nomidi.c_str());

  s->ended = false;
  s->code = 0;
  catch_end_signals();
  std::thread program([&] {
    s->code = host_run_program(*pc, o);
    s->ended = true;
  });
  std::chrono::steady_clock::time_point asked{};
  while (!s->ended) {
    if (ending && asked == std::chrono::steady_clock::time_point{}) {
      pc_request_off(*pc);
      asked = std::chrono::steady_clock::now();
    }
    if (ending && std::chrono::steady_clock::now() - asked > SDL_END_WAIT) end_by_signal(ending);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, s->scopes ? s->frame_ms : SDL_POLL_MS)) {
      handle_event(*s, e);
      while (SDL_PollEvent(&e)) handle_event(*s, e);
    }
    draw_screen(*s);
    if (!audio_check(audio, &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      notice_set(s->notice, why);
    }
    if (hostboard_news(board, &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      notice_set(s->notice, why);
    }
    // The board's lag in the title, where it covers nothing of the page.
    if (hostboard_lag(board, &why)) SDL_SetWindowTitle(s->window, why.empty() ? "Vordane" : ("Vordane - " + why).c_str());
  }
  program.join();
  midi_stop(midi);
  audio_stop(audio);
  hostboard_close(board, *pc);
  close_window(*s);
  video_down();
  if (int sig = ending.exchange(0)) end_by_signal(sig);
  std::fputs(pc->stdout_text.c_str(), stdout);
  std::fflush(stdout);
  return s->code;
}
