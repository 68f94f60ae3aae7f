// The headless host: a key script instead of a keyboard, virtual time, and
// screen dumps and a recording for tests.
//
// Keys are delivered one at a time, each when the program next reads a key.
// `wait N` lets N timer ticks pass while the program waits for its next key;
// `screen FILE` writes the dump when the program next waits for a key;
// `midi N` delivers a MIDI note-on of note N (at full velocity) as the next
// input, `click ROW COLUMN` a click on that cell and `wheel up|down` a turn
// of the mouse wheel. When
// the script runs out, the dump of --screen is written and the PC switched
// off.
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "cli/shown.h"
#include "host/host.h"
#include "pc/readfile.h"
#include "screen/keycodes.h"

namespace {

enum TokenKind { TOKEN_KEY, TOKEN_NOTE, TOKEN_WAIT, TOKEN_SCREEN, TOKEN_CLICK };

struct Token {
  TokenKind kind;
  uint64_t value;  // key code (a text's with its place << 16), note, tick count, or a click: row << 16 | column << 8 | wheel + 1
  std::string file;
};

struct Headless {
  Pc* pc;
  std::vector<Token> script;
  size_t next;
  std::string screen;
  SNDFILE* wav;
  bool write_failed;
  uint64_t waiting;  // ticks left of the `wait` under way
};

constexpr unsigned long long WAITMAX = 0xFFFFFFFFull;  // ticks a `wait` may take: 2 years
constexpr size_t SCRIPTMAX = size_t(16) << 20;
constexpr uint64_t TICKS_PER_SECOND = 58;  // 1,193,182 / 0x5000 is 58.3

// SIGTERM or SIGHUP: at its next wait the program is asked to end and keep
// its work first; the signal ends the process once it has. A second one
// ends it at once.
volatile sig_atomic_t ending = 0;

void on_signal(int sig) { ending = sig; }

void catch_end_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return bool(f);
}

void record(void* data, const int16_t* frames, size_t n) {
  Headless& h = *static_cast<Headless*>(data);
  if (h.wav) sf_writef_short(h.wav, frames, sf_count_t(n));
}

void run_ticks(Headless& h, uint64_t n) { pc_clock_ticks(*h.pc, n, h.wav ? record : nullptr, &h); }

void dump(Headless& h, const std::string& path) {
  pc_cpu_take(*h.pc);
  std::string text = screen_dump(*h.pc);
  pc_cpu_give(*h.pc);
  if (!write_file(path, text)) {
    std::fprintf(stderr, "vordane: cannot write the screen dump %s\n", cli::shown(path).c_str());
    h.write_failed = true;
  }
}

// The program waits: play the script until a key is in the buffer.
void wait(void* data, PcWait what) {
  Headless& h = *static_cast<Headless*>(data);
  if (what == PC_WAIT_TICK) {
    run_ticks(h, 1);
    return;
  }
  if (ending) {
    pc_request_off(*h.pc);
    return;
  }
  while (h.next < h.script.size()) {
    const Token& t = h.script[h.next++];
    switch (t.kind) {
      case TOKEN_KEY:
        pc_pushkey_at(*h.pc, uint16_t(t.value), uint8_t(t.value >> 16));
        return;
      case TOKEN_NOTE:
        pc_pushnote(*h.pc, PcNote{uint8_t(t.value), 127});
        return;
      case TOKEN_CLICK:
        pc_pushclick(*h.pc, PcClick{uint8_t(t.value >> 16), uint8_t(t.value >> 8), int8_t(int(t.value & 0xFF) - 1)});
        return;
      case TOKEN_WAIT: {
        // A second of machine time at most, then back to the program, whose
        // key read keeps its work safe meanwhile; the rest of the wait
        // follows when it reads on.
        uint64_t left = h.waiting ? h.waiting : t.value;
        uint64_t n = std::min<uint64_t>(left, TICKS_PER_SECOND);
        run_ticks(h, n);
        h.waiting = left - n;
        if (h.waiting > 0) h.next--;
        return;
      }
      case TOKEN_SCREEN:
        dump(h, t.file);
        break;
    }
  }
  if (!h.screen.empty()) dump(h, h.screen);
  h.screen.clear();
  pc_switch_off(*h.pc);
}

bool parse_error(std::string* error, int line, const std::string& what) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Reads the next whitespace-separated word, or a quoted text with \" and \\.
bool parse_script(const std::string& text, std::vector<Token>* out, std::string* error) {
  size_t i = 0;
  int line = 1;
  auto word = [&]() {
    std::string w;
    while (i < text.size() && !isspace(uint8_t(text[i])) && text[i] != '#') w += text[i++];
    return w;
  };
  auto skip_space = [&]() {
    while (i < text.size()) {
      if (text[i] == '\n') line++;
      if (text[i] == '#') {
        while (i < text.size() && text[i] != '\n') i++;
      } else if (isspace(uint8_t(text[i]))) {
        i++;
      } else {
        break;
      }
    }
  };
  for (skip_space(); i < text.size(); skip_space()) {
    if (text[i] == '"') {
      i++;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < text.size()) c = text[i++];
        if (c == '\n') line++;
        uint16_t code = key_of_char(uint8_t(c));
        if (code == 0) return parse_error(error, line, std::string("no key types '") + c + "'");
        // Typed on a US keyboard: the place is the character.
        out->push_back(Token{TOKEN_KEY, code | uint64_t(uint8_t(c)) << 16, {}});
      }
      if (!closed) return parse_error(error, line, "text without its closing quote");
      continue;
    }
    std::string w = word();
    uint16_t code;
    if (w == "click") {
      unsigned long at[2];
      for (unsigned long& n : at) {
        skip_space();
        std::string arg = word();
        char* end = nullptr;
        n = std::strtoul(arg.c_str(), &end, 10);
        if (arg.empty() || *end || !isdigit(uint8_t(arg[0])) || n > 79)
          return parse_error(error, line, "click needs a row 0 to 49 and a column 0 to 79, not '" + arg + "'");
      }
      if (at[0] > 49) return parse_error(error, line, "click needs a row 0 to 49 and a column 0 to 79");
      out->push_back(Token{TOKEN_CLICK, at[0] << 16 | at[1] << 8 | 1, {}});
    } else if (w == "wheel") {
      skip_space();
      std::string arg = word();
      if (arg != "up" && arg != "down") return parse_error(error, line, "wheel needs up or down, not '" + arg + "'");
      out->push_back(Token{TOKEN_CLICK, arg == "up" ? 0u : 2u, {}});
    } else if (w == "wait" || w == "screen" || w == "midi") {
      skip_space();
      std::string arg = word();
      if (arg.empty()) return parse_error(error, line, w + " needs an argument");
      if (w == "screen") {
        out->push_back(Token{TOKEN_SCREEN, 0, arg});
        continue;
      }
      char* end = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(arg.c_str(), &end, 10);
      if (w == "midi") {
        if (*end || !isdigit(uint8_t(arg[0])) || n > 127) return parse_error(error, line, "midi needs a note 0 to 127, not '" + arg + "'");
        out->push_back(Token{TOKEN_NOTE, n, {}});
        continue;
      }
      if (*end || arg[0] == '-' || errno == ERANGE || n > WAITMAX)
        return parse_error(error, line, "wait needs a count of ticks from 0 to 4294967295, not '" + arg + "'");
      out->push_back(Token{TOKEN_WAIT, n, {}});
    } else if (key_of_name(w, &code)) {
      out->push_back(Token{TOKEN_KEY, code, {}});
    } else if (w.size() == 5 && w.compare(0, 4, "Alt-") == 0 && key_of_alt(w[4]) && w[4] >= 'A' &&
               w[4] <= 'Z') {
      out->push_back(Token{TOKEN_KEY, key_of_alt(w[4]), {}});
    } else if (w.size() == 6 && w.compare(0, 5, "Ctrl-") == 0 && w[5] >= 'A' && w[5] <= 'Z') {
      out->push_back(Token{TOKEN_KEY, key_of_ctrl(w[5]), {}});
    } else if (w.size() == 6 && w.compare(0, 2, "0x") == 0 &&
               w.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
      out->push_back(Token{TOKEN_KEY, std::strtoul(w.c_str() + 2, nullptr, 16), {}});
    } else {
      return parse_error(error, line, "unknown token '" + w + "'");
    }
  }
  return true;
}

}  // namespace

int headless_run(const HostOptions& o) {
  Headless h{};
  if (!o.keys.empty()) {
    // A key script may be a pipe (--keys=<(...)), but never a directory, and
    // never longer than a script can sensibly be: a device of zeros would
    // grow without end.
    std::string text;
    ReadResult r;
    if (!readfile(o.keys, &text, &r, {.limit = SCRIPTMAX, .end = ReadEnd::END, .streams = true})) {
      std::string why = r.failure == READ_TOO_LARGE ? "longer than 16 MiB" : readfile_why(r);
      std::fprintf(stderr, "vordane: cannot read the key script %s: %s\n", cli::shown(o.keys).c_str(), why.c_str());
      return 2;
    }
    std::string error;
    if (!parse_script(text, &h.script, &error)) {
      std::fprintf(stderr, "vordane: %s: %s\n", cli::shown(o.keys).c_str(), cli::shown(error).c_str());
      return 2;
    }
  }
  if (!o.wav.empty()) {
    SF_INFO info{};
    info.samplerate = 49716;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    h.wav = sf_open(o.wav.c_str(), SFM_WRITE, &info);
    if (!h.wav) {
      std::fprintf(stderr, "vordane: cannot write %s: %s\n", cli::shown(o.wav).c_str(), sf_strerror(nullptr));
      return 2;
    }
  }
  h.screen = o.screen;
  auto pc = std::make_unique<Pc>();
  h.pc = pc.get();
  pc_init(*pc, o.card, PcHost{wait, &h});
  catch_end_signals();
  int code = host_run_program(*pc, o);
  if (int sig = ending) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
  if (!h.screen.empty()) dump(h, h.screen);
  if (h.wav) sf_close(h.wav);
  std::fputs(pc->stdout_text.c_str(), stdout);
  std::fflush(stdout);
  return h.write_failed ? 1 : code;
}
