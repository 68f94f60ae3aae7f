// The terminal host: the 80 x 50 page through ncursesw, keys as BIOS key
// codes, the clock from the audio device or the wall clock.
//
// Threads: the program runs on its own; input and drawing on the caller's;
// the clock on the audio callback or the wall-clock thread. Video memory is
// read only under the CPU lock, keys go in through pc_pushkey.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

// curses names some of its key codes as the BIOS ones are named: its codes
// are kept under names of their own and its names given up.
constexpr int CURSES_UP = KEY_UP, CURSES_DOWN = KEY_DOWN, CURSES_LEFT = KEY_LEFT, CURSES_RIGHT = KEY_RIGHT,
              CURSES_HOME = KEY_HOME, CURSES_END = KEY_END, CURSES_ENTER = KEY_ENTER,
              CURSES_BACKSPACE = KEY_BACKSPACE;
#undef KEY_UP
#undef KEY_DOWN
#undef KEY_LEFT
#undef KEY_RIGHT
#undef KEY_HOME
#undef KEY_END
#undef KEY_ENTER
#undef KEY_BACKSPACE

#include "host/audio.h"
#include "host/host.h"
#include "host/midi/input.h"
#include "host/boardhost.h"
#include "host/notice.h"
#include "screen/keycodes.h"

namespace {

constexpr int TTY_POLL_MS = 15;        // input wait: about 60 screen updates a second
// A page left alone this long (longer than a row of the slowest tempo) is
// looked at only when the program has taken input or this often: every
// wake-up of an idle editor costs CPU.
constexpr int TTY_BUSY_MS = 5000;
constexpr int TTY_IDLE_MS = 250;
constexpr int TTY_ESC_DELAY_MS = 25;   // an Escape followed this soon is an Alt key
constexpr int TTY_COLOURS = 16;
constexpr int TTY_PAIRS = 256;         // every background with every foreground

// VGA colour numbers to the terminal's, whose order differs.
constexpr short ANSI_OF_VGA[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Mouse reports, asked for besides what curses asks (terminfo often knows
// only the older reports, whose columns stop at 223) in xterm's SGR form,
// which escape_key reads; and the same given up.
constexpr char MOUSE_ON[] = "\033[?1000h\033[?1006h";
constexpr char MOUSE_OFF[] = "\033[?1006l\033[?1000l";
constexpr int MOUSE_WHEEL_UP = 64, MOUSE_WHEEL_DOWN = 65;
constexpr int MOUSE_MODIFIERS = 4 | 8 | 16;  // Shift, Alt, Ctrl: the same click

const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGHUP, SIGINT};

// What gives the terminal back from a signal handler, where curses cannot
// be called: the modes it had, and the sequences that undo curses' own.
struct TtyRestore {
  termios saved;
  char reset[256];
  size_t reset_len;
};

// A signal handler reaches nothing but a global: set only while curses runs.
TtyRestore* restore_on_signal = nullptr;

// SIGTERM or SIGHUP (a closed terminal) while the program runs: the program
// is asked to end and keep its work first; the signal ends the process once
// it has. A second one, or one the program does not answer in time, ends it
// at once.
std::atomic<int> ending{0};
constexpr auto TTY_END_WAIT = std::chrono::seconds(5);

struct Tty {
  Pc* pc;
  uint8_t snap[PC_PAGE_SIZE];   // video memory as last copied
  uint8_t shown[PC_PAGE_SIZE];  // what the terminal shows
  bool full;                    // draw every cell next time
  Notice notice;                // over row 0 in its turn, until a key
  Notice lag;                   // over row 0 while the board is behind
  std::atomic<bool> ended;      // the program's thread is done
  int code;                     // its exit code
  int wake[2];                  // a byte each time the program waits for a key
  bool mouse;                   // the terminal was asked for mouse reports
};

// The terminal given back, and the signal's own end.
void die_of(int sig) {
  int error = errno;  // the interrupted code may be reading it
  if (TtyRestore* r = restore_on_signal) {
    ssize_t n = write(STDOUT_FILENO, r->reset, r->reset_len);
    (void)n;
    tcsetattr(STDIN_FILENO, TCSANOW, &r->saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action once the handler returns
  errno = error;
}

void on_signal(int sig) {
  if ((sig == SIGTERM || sig == SIGHUP) && ending.exchange(sig) == 0) return;
  die_of(sig);
}

void add_reset_text(TtyRestore& r, const char* s) {
  size_t n = std::strlen(s);
  if (r.reset_len + n > sizeof r.reset) return;
  std::memcpy(r.reset + r.reset_len, s, n);
  r.reset_len += n;
}

void add_reset(TtyRestore& r, const char* cap) {
  const char* s = tigetstr(cap);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  add_reset_text(r, s);
}

// The terminal must be one, at least 80 x 50, with 16 colours in 256 colour
// pairs (every background with every foreground). Reads the
// terminal's description only; changes nothing. On success keeps what a
// signal handler needs to restore it.
bool tty_fits(TtyRestore& r, std::string* why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *why = "vordane: --ui=tty needs a terminal on standard input and output.";
    return false;
  }
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK) {
    const char* term = getenv("TERM");
    *why = std::string("vordane: the terminal type \"") + (term ? term : "") +
           "\" is unknown; set TERM to the terminal's type (TERM=xterm-256color, say), or use the window (--ui=sdl).";
    return false;
  }
  winsize ws{};
  int cols = 0, rows = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  if (cols <= 0 || rows <= 0) {
    cols = tigetnum("cols");
    rows = tigetnum("lines");
  }
  int colours = tigetnum("colors");
  int pairs = tigetnum("pairs");
  if (colours < 0) colours = 0;
  r.reset_len = 0;
  add_reset(r, "rmkx");
  add_reset(r, "sgr0");
  add_reset(r, "cnorm");
  add_reset(r, "rmcup");
  del_curterm(cur_term);
  if (pairs < 0) pairs = 0;
  bool small = cols < PC_COLUMNS || rows < PC_ROWS, pale = colours < TTY_COLOURS || pairs < TTY_PAIRS;
  if (small || pale) {
    char line[300];
    // What to do: a terminal type that has the colours (most terminals do,
    // under a plain TERM=xterm), a bigger terminal, or the window.
    std::snprintf(line, sizeof line,
                  "vordane: the terminal must be at least %d x %d with %d colours and %d colour pairs; this one is "
                  "%d x %d with %d colours and %d colour pairs. %s, or use the window (--ui=sdl).",
                  PC_COLUMNS, PC_ROWS, TTY_COLOURS, TTY_PAIRS, cols, rows, colours, pairs,
                  pale ? "Start it with TERM=xterm-256color (or another 256-colour type)"
                       : "Make the terminal larger");
    *why = line;
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &r.saved) != 0) {
    *why = "vordane: the terminal's modes cannot be read.";
    return false;
  }
  return true;
}

void catch_signals() {
  for (int sig : CRASH_SIGNALS) signal(sig, on_signal);
}

void release_signals() {
  for (int sig : CRASH_SIGNALS) signal(sig, SIG_DFL);
}

// Wide characters need a UTF-8 locale; the user's, or C.UTF-8.
void use_utf8() {
  std::setlocale(LC_ALL, "");
  const char* set = nl_langinfo(CODESET);
  if (std::strcmp(set, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void start_curses() {
  raw();  // every key goes to the program; it has its own way out
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(TTY_ESC_DELAY_MS);
  timeout(TTY_POLL_MS);
  curs_set(0);
  start_color();
  assume_default_colors(ANSI_OF_VGA[0], ANSI_OF_VGA[0]);  // pair 0: black on black
  for (int p = 1; p < TTY_PAIRS; p++) init_pair(short(p), ANSI_OF_VGA[p & 15], ANSI_OF_VGA[p >> 4]);
}

// The code curses gives an arrow with Alt (and Shift): the terminal's own
// capability names it; -1 when the terminal has none.
int alt_arrow(const char* name) {
  const char* seq = tigetstr(const_cast<char*>(name));
  if (seq == nullptr || seq == reinterpret_cast<const char*>(-1)) return -1;
  int code = key_defined(seq);
  return code > 0 ? code : -1;
}

// A key that curses decoded, or a plain character, as a BIOS key code.
uint16_t bios_key(int c) {
  if (c >= KEY_F(1) && c <= KEY_F(10)) return uint16_t(KEY_F1 + ((c - KEY_F(1)) << 8));
  // xterm's terminfo names F5 and F6 with Ctrl as kf29, kf30, with Alt as
  // kf53, kf54; live play takes these.
  switch (c) {
    case KEY_F(29): return KEY_CTRL_F5;
    case KEY_F(30): return KEY_CTRL_F6;
    case KEY_F(53): return KEY_ALT_F5;
    case KEY_F(54): return KEY_ALT_F6;
  }
  switch (c) {
    case CURSES_UP: return KEY_UP;
    case CURSES_DOWN: return KEY_DOWN;
    case CURSES_LEFT: return KEY_LEFT;
    case CURSES_RIGHT: return KEY_RIGHT;
    case KEY_PPAGE: case KEY_A3: return KEY_PGUP;
    case KEY_NPAGE: case KEY_C3: return KEY_PGDN;
    case CURSES_HOME: case KEY_A1: return KEY_HOME;
    case CURSES_END: case KEY_C1: return KEY_END;
    case KEY_IC: return KEY_INS;
    case KEY_DC: return KEY_DEL;
    case CURSES_ENTER: case '\r': case '\n': return KEY_ENTER;
    case '\t': return KEY_TAB;
    case KEY_BTAB: return KEY_SHIFT_TAB;
    case KEY_SLEFT: return KEY_SHIFT_LEFT;
    case KEY_SRIGHT: return KEY_SHIFT_RIGHT;
    case CURSES_BACKSPACE: case 127: case 8: return KEY_BACKSPACE;
    case ' ': return KEY_SPACE;
  }
  if (c >= KEY_MIN && (c == alt_arrow("kLFT3") || c == alt_arrow("kLFT4"))) return KEY_SHIFT_LEFT;
  if (c >= KEY_MIN && (c == alt_arrow("kRIT3") || c == alt_arrow("kRIT4"))) return KEY_SHIFT_RIGHT;
  if (c >= 0 && c < ' ') return key_of_control((unsigned char)c);  // Ctrl-Z, Ctrl-Y, ...
  return c > ' ' && c < 127 ? key_of_char((unsigned char)c) : 0;
}

// The keypad in application mode: Escape O and a letter.
uint16_t keypad_key(int c) {
  static constexpr char LETTERS[] = "jkmonpqrstuvwxyMX";
  static constexpr char KEYS[] = "*+-/.0123456789\r=";
  const char* at = c > 0 && c < 127 ? std::strchr(LETTERS, c) : nullptr;
  if (at == nullptr) return 0;
  char k = KEYS[at - LETTERS];
  return key_of_char((unsigned char)k);
}

// A click or a turn of the wheel on a cell of the page; off it nothing.
bool push_click(Tty& t, int row, int column, int8_t wheel) {
  if (row < 0 || row >= PC_ROWS || column < 0 || column >= PC_COLUMNS) return false;
  pc_pushclick(*t.pc, PcClick{uint8_t(row), uint8_t(column), wheel});
  t.notice.on = false;
  return true;
}

// The rest of an SGR mouse report after Escape [ <: button;column;row and
// M for a press, m for a release (ignored). Whether a click was pushed.
bool sgr_mouse(Tty& t) {
  int n[3] = {0, 0, 0}, at = 0, c = 0;
  while ((c = getch()) != ERR) {
    if (c >= '0' && c <= '9' && n[at] < 10000) {
      n[at] = n[at] * 10 + (c - '0');
    } else if (c == ';' && at < 2) {
      at++;
    } else {
      break;
    }
  }
  if (c != 'M' || at != 2) return false;
  int button = n[0] & ~MOUSE_MODIFIERS;
  int8_t wheel = button == 0 ? 0 : button == MOUSE_WHEEL_UP ? -1 : button == MOUSE_WHEEL_DOWN ? 1 : 2;
  return wheel != 2 && push_click(t, n[2] - 1, n[1] - 1, wheel);
}

// What curses decoded of a report, where terminfo describes the mouse.
bool curses_mouse(Tty& t) {
  MEVENT m;
  if (getmouse(&m) != OK) return false;
  if (m.bstate & BUTTON1_PRESSED) return push_click(t, m.y, m.x, 0);
  if (m.bstate & BUTTON4_PRESSED) return push_click(t, m.y, m.x, -1);
  if (m.bstate & BUTTON5_PRESSED) return push_click(t, m.y, m.x, 1);
  return false;
}

// F5 and F6 with Alt or Ctrl as xterm reports them when curses does not
// know them: Escape [ 15 or 17, ";", 3 or 5, "~". Anything else is left to
// be read as it was.
uint16_t csi_key() {
  static constexpr const char* SEQ[] = {"15;3~", "15;5~", "17;3~", "17;5~"};
  static constexpr uint16_t KEYS[] = {KEY_ALT_F5, KEY_CTRL_F5, KEY_ALT_F6, KEY_CTRL_F6};
  int got[5];
  int n = 0;
  while (n < 5) {
    got[n] = getch();
    if (got[n] == ERR) break;
    n++;
    bool prefix = false;
    for (int k = 0; k < 4; k++) {
      int i = 0;
      while (i < n && got[i] == SEQ[k][i]) i++;
      if (i < n) continue;
      if (n == 5) return KEYS[k];
      prefix = true;
    }
    if (!prefix) break;
  }
  while (n > 0) ungetch(got[--n]);
  return 0;
}

// After an Escape: what curses already holds behind it decides. A letter
// makes an Alt key; nothing makes Escape itself. A mouse report is taken
// here (0, *clicked) where curses did not know it.
uint16_t escape_key(Tty& t, bool* clicked) {
  timeout(0);
  int d = getch();
  uint16_t code = KEY_ESC;
  if (d == '[') {
    int e = t.mouse ? getch() : ERR;
    if (e == '<') {
      *clicked = sgr_mouse(t);
      code = 0;
    } else {
      if (e != ERR) ungetch(e);
      uint16_t csi = csi_key();
      if (csi != 0)
        code = csi;
      else
        ungetch(d);
    }
  } else if (d == 'O') {
    int e = getch();
    code = e == ERR ? key_of_alt('o') : keypad_key(e);
  } else if (d == CURSES_LEFT || d == CURSES_RIGHT) {  // Alt sent as an Escape before the arrow
    code = d == CURSES_LEFT ? KEY_SHIFT_LEFT : KEY_SHIFT_RIGHT;
  } else if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
    code = key_of_alt(char(d | 0x20));
  } else if (d != ERR) {
    ungetch(d);
  }
  timeout(TTY_POLL_MS);
  return code;
}

// Returns whether a key came or the page must be drawn again.
bool read_key(Tty& t) {
  int c = getch();
  if (c == ERR) return false;
  if (c == KEY_RESIZE) {
    clear();
    t.full = true;
    return true;
  }
  if (c == KEY_MOUSE) return t.mouse && curses_mouse(t);
  bool clicked = false;
  uint16_t code = c == 27 ? escape_key(t, &clicked) : bios_key(c);
  if (clicked) return true;
  if (code == 0) return false;
  if (notice_key(t.notice)) return true;  // the key that takes the notice away does nothing else
  pc_pushkey(*t.pc, code);
  return true;
}

// The program has done with its input (a key, a MIDI note, its own timed
// work) and waits: the page is worth a look.
void program_waits(void* data, PcWait what) {
  Tty& t = *static_cast<Tty*>(data);
  if (what == PC_WAIT_KEY) {
    char b = 0;
    ssize_t n = write(t.wake[1], &b, 1);  // a full pipe has a wake-up pending already
    (void)n;
  }
  pc_wait_threaded(*t.pc, what);
}

// While the page is idle: a key, the program's wait or the idle period.
void idle_wait(Tty& t) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {t.wake[0], POLLIN, 0}};
  poll(fds, 2, TTY_IDLE_MS);
  char drain[64];
  while (read(t.wake[0], drain, sizeof drain) > 0) {
  }
}

void draw_cell(int row, int col, uint8_t ch, uint8_t attr) {
  wchar_t text[2] = {wchar_t(cp437[ch]), 0};
  cchar_t cell;
  // Bit 7 is a bright background: nothing blinks.
  setcchar(&cell, text, A_NORMAL, short(attr), nullptr);
  mvadd_wch(row, col, &cell);
}

// Copies the page under the CPU lock and draws the cells that changed;
// returns whether any did.
bool draw_screen(Tty& t) {
  pc_cpu_take(*t.pc);
  std::memcpy(t.snap, t.pc->video, PC_PAGE_SIZE);
  notice_cover(t.notice, *t.pc, t.snap);
  notice_cover(t.lag, *t.pc, t.snap);
  pc_cpu_give(*t.pc);
  bool changed = false;
  for (size_t i = 0; i < PC_PAGE_SIZE; i += 2) {
    if (!t.full && t.snap[i] == t.shown[i] && t.snap[i + 1] == t.shown[i + 1]) continue;
    int row = int(i / (2 * PC_COLUMNS)), col = int(i / 2 % PC_COLUMNS);
    draw_cell(row, col, t.snap[i], t.snap[i + 1]);
    changed = true;
  }
  std::memcpy(t.shown, t.snap, PC_PAGE_SIZE);
  t.full = false;
  if (changed) refresh();
  return changed;
}

}  // namespace

int tty_run(const HostOptions& o) {
  TtyRestore restore;
  std::string why;
  if (!tty_fits(restore, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }

  auto t = std::make_unique<Tty>();
  if (pipe2(t->wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::fprintf(stderr, "vordane: %s\n", std::strerror(errno));
    return 1;
  }
  auto pc = std::make_unique<Pc>();
  pc_init(*pc, o.card, PcHost{program_waits, t.get()});
  HostBoard board;
  std::string boardline;
  bool boarded = hostboard_open(board, *pc, o.opl, &boardline);
  if (!boardline.empty()) std::fprintf(stderr, "%s\n", boardline.c_str());
  Audio audio;
  bool sound = audio_start(audio, *pc, o.audio, &why);
  if (!sound) std::fprintf(stderr, "%s\n", why.c_str());
  MidiInput midi;
  std::string nomidi;
  if (!midi_start(midi, *pc, o.midi, &nomidi)) std::fprintf(stderr, "%s\n", nomidi.c_str());

  use_utf8();
  if (o.mouse) add_reset_text(restore, MOUSE_OFF);
  restore_on_signal = &restore;
  catch_signals();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    close(t->wake[0]);
    close(t->wake[1]);
    release_signals();
    restore_on_signal = nullptr;
    audio_stop(audio);
    std::fprintf(stderr, "vordane: the terminal could not be set up.\n");
    return 1;
  }
  start_curses();
  t->mouse = o.mouse;
  if (t->mouse) {
    mouseinterval(0);  // a press at once, not held back to be told from a double click
    mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    ssize_t n = write(STDOUT_FILENO, MOUSE_ON, sizeof MOUSE_ON - 1);
    (void)n;
  }

  t->pc = pc.get();
  t->full = true;
  t->notice.on = t->notice.shown = false;
  // The line above went to the screen curses has just covered: row 0 says
  // it too. Asked for no device, the user needs no telling.
  if (!sound && o.audio) notice_set(t->notice, why);
  else if (!boarded) notice_set(t->notice, boardline);
  t->lag.on = false;
  t->ended = false;
  t->code = 0;
  std::thread program([&] {
    t->code = host_run_program(*pc, o);
    t->ended = true;
    char b = 0;
    ssize_t n = write(t->wake[1], &b, 1);
    (void)n;
  });
  std::string lost;  // said once the terminal is back
  std::chrono::steady_clock::time_point asked{};
  std::chrono::steady_clock::time_point busy = std::chrono::steady_clock::now();  // the page last changed
  while (!t->ended) {
    if (ending && asked == std::chrono::steady_clock::time_point{}) {
      pc_request_off(*pc);
      asked = std::chrono::steady_clock::now();
    }
    if (ending && std::chrono::steady_clock::now() - asked > TTY_END_WAIT) die_of(ending);
    bool idle = std::chrono::steady_clock::now() - busy > std::chrono::milliseconds(TTY_BUSY_MS);
    if (idle) {
      idle_wait(*t);
      timeout(0);
    }
    bool came = read_key(*t);
    if (idle) timeout(TTY_POLL_MS);
    if (draw_screen(*t) || came) busy = std::chrono::steady_clock::now();
    if (!audio_check(audio, &lost)) notice_set(t->notice, lost);
    std::string line;
    if (hostboard_news(board, &line)) notice_set(t->notice, line);
    if (hostboard_lag(board, &line)) {
      if (line.empty())
        t->lag.on = false;
      else
        notice_set(t->lag, line);
    }
  }
  program.join();
  close(t->wake[0]);
  close(t->wake[1]);
  midi_stop(midi);
  audio_stop(audio);
  hostboard_close(board, *pc);

  endwin();
  if (t->mouse) {
    ssize_t n = write(STDOUT_FILENO, MOUSE_OFF, sizeof MOUSE_OFF - 1);
    (void)n;
  }
  delscreen(screen);
  release_signals();
  restore_on_signal = nullptr;
  if (int sig = ending.exchange(0)) raise(sig);  // the end the signal asked for, as it ends a process
  if (!lost.empty()) std::fprintf(stderr, "%s\n", lost.c_str());
  std::fputs(pc->stdout_text.c_str(), stdout);
  std::fflush(stdout);
  return t->code;
}
