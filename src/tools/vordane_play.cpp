// vordane-play [OPTIONS] FILE: plays a song file, a play image or a register
// log through the audio device with a progress line, or renders it to a
// sound file or a register log.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "cli/shown.h"
#include "cli/options.h"
#include "formats/imf.h"
#include "host/audio.h"
#include "tools/chiprender.h"
#include "tools/logcheck.h"
#include "tools/logfile.h"
#include "tools/logplay.h"
#include "tools/logrecord.h"
#include "tools/playtrack.h"
#include "tools/render.h"
#include "tools/songload.h"

namespace {

enum { OPT_OUTPUT, OPT_RATE, OPT_LOOPS, OPT_FADE, OPT_IMF_RATE, OPT_CARD, OPT_STEMS, OPT_THREADS, OPT_MUTE, OPT_SOLO, OPT_OPL, OPT_AUDIO, OPT_CHECK };

const cli::Program PROGRAM{
    .name = "vordane-play",
    .usage = "Usage: vordane-play [OPTIONS] FILE\n",
    .about = "Plays a song file (.QRX), a play image or a register log (.vgm, .vgz, .dro,\n"
             "IMF .imf) on the PC's FM card, through the audio device, or renders it to a\n"
             "sound file or a register log.\n",
    .options = {
        {OPT_OUTPUT, "output", 'o', "OUT",
         "render to OUT instead of playing, as fast as the chip\n"
         "allows: .wav or .flac (stereo 16-bit), or a register\n"
         "log, .vgm, .vgz, .dro or .imf"},
        {OPT_RATE, "rate", 0, "R", "sound files at R Hz (resampled; default the chip's\n49716)"},
        {OPT_LOOPS, "loops", 0, "N",
         "stop after N loops (default 1; a log written of one\n"
         "loop marks where the song loops back, where the\n"
         "format has a place for it)"},
        {OPT_FADE, "fade", 0, "SPEED",
         "songs: fade out at the end of the last loop, one step\nevery SPEED ticks (0..255)"},
        {OPT_IMF_RATE, "imf-rate", 0, "560|700",
         "ticks a second of an IMF file read or written\n(default 560)"},
        {OPT_CARD, "card", 0, "sbpro|sbpro240|adlib|none", "the sound card in the PC (default sbpro)"},
        {OPT_STEMS, "stems", 0, nullptr,
         "with a sound file OUT, also one file a voice that\n"
         "sounds: OUT less its extension, .v00 .. .v17, the\n"
         "extension (each on its speaker as in the mix)"},
        {OPT_THREADS, "threads", 0, "1|2",
         "rendering a sound file on the two-chip card: 2 makes\n"
         "the right chip on a second core, 1 both on one\n"
         "(default 2 when the process may use two processors)"},
        {OPT_MUTE, "mute", 0, "LIST",
         "leave the voices of LIST out (numbers 0..17,\ncomma-separated), playing or rendering sound"},
        {OPT_SOLO, "solo", 0, "LIST", "leave out every voice but those of LIST"},
        {OPT_OPL, "opl", 0, "serial:DEVICE[,BAUD][,opl2|duo]|lpt:/dev/parportN",
         "playing: send the card's writes to a real chip board\n"
         "too, on a serial line (default 115200 baud, opl2: the\n"
         "left chip; duo: both chips, each on its speaker) or\n"
         "the parallel port"},
        {OPT_CHECK, "check", 0, nullptr,
         "print how many writes come closer together than a card\n"
         "allows, and the busiest tick's time and writes, before\n"
         "FILE goes to a board; plays nothing"},
        {OPT_AUDIO, "audio", 0, "auto|none", "playing: none plays through no audio device, by the\nwall clock"},
    },
};

// Where the play goes: the audio device, a sound file or a register log.
enum OutputKind { OUT_PLAY, OUT_SOUND, OUT_LOG };

struct Options {
  std::string file;
  std::string out;
  OutputKind output = OUT_PLAY;
  LogFormat outlog = LOG_VGM;  // for OUT_LOG
  bool inlog = false;          // FILE is a register log
  LogFormat informat = LOG_VGM;
  int rate = 0;
  int loops = 1;
  int fade = -1;
  int imfrate = 0;  // 0: not given
  CardKind card = CARD_SBPRO;
  bool stems = false;
  int threads = 0;  // 0: as the CPU set allows
  uint32_t mute = 0;  // bit v: voice v
  uint32_t solo = 0;
  bool voices = false;  // --mute or --solo given
  bool opl = false;     // --opl given
  BoardSetup board{};
  bool audio = true;
  bool check = false;
};

// What is played: a song or play image on the driver, or a register log.
struct Source {
  bool islog = false;
  std::unique_ptr<SongPlay> v;
  Track t{};
  OplLog log;
  LogPlay lp{};
  Playing playing{};
  bool ownclock = false;  // a log at a chip clock of its own: the chip alone plays it
  Board* board = nullptr;  // open, with --opl
};

volatile std::sig_atomic_t STOP = 0;

void onsigint(int) { STOP = 1; }

int bad(const std::string& why) { return cli::fail(PROGRAM, why); }

void say(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "vordane-play: %s: %s\n", cli::shown(file).c_str(), cli::shown(what).c_str());
}

bool number(const std::string& s, int lo, int hi, int* out) {
  if (s.empty() || s.size() > 9) return false;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || n < lo || n > hi) return false;
  *out = int(n);
  return true;
}

// Voice numbers 0..17, comma-separated, at least one.
bool voicelist(const std::string& s, uint32_t* voices) {
  *voices = 0;
  size_t at = 0;
  for (;;) {
    size_t comma = s.find(',', at);
    std::string item = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    int v;
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos || !number(item, 0, 17, &v))
      return false;
    *voices |= 1u << v;
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

// 0: go on; otherwise the exit status + 1.
int parse(int argc, char** argv, Options* o) {
  for (const cli::Item& it : cli::parse(PROGRAM, argc, argv)) {
    const std::string& v = it.value;
    switch (it.id) {
      case cli::OPERAND:
        if (!o->file.empty()) return 1 + bad("one FILE only");
        o->file = v;
        break;
      case OPT_OUTPUT:
        if (v.empty()) return 1 + bad("-o needs a file name");
        o->out = v;
        break;
      case OPT_RATE:
        if (!number(v, RENDER_MIN_RATE, RENDER_MAX_RATE, &o->rate))
          return 1 + bad("--rate takes 1000..384000 Hz, not '" + v + "'");
        break;
      case OPT_LOOPS:
        if (!number(v, 1, 255, &o->loops)) return 1 + bad("--loops takes 1..255, not '" + v + "'");
        break;
      case OPT_FADE:
        if (!number(v, 0, 255, &o->fade)) return 1 + bad("--fade takes 0..255, not '" + v + "'");
        break;
      case OPT_IMF_RATE:
        if (v != "560" && v != "700") return 1 + bad("--imf-rate takes 560 or 700, not '" + v + "'");
        o->imfrate = std::atoi(v.c_str());
        break;
      case OPT_CARD:
        if (!card_parse(v.c_str(), &o->card))
          return 1 + bad("unknown card '" + v + "': --card takes sbpro, sbpro240, adlib or none");
        break;
      case OPT_STEMS:
        o->stems = true;
        break;
      case OPT_THREADS:
        if (v != "1" && v != "2") return 1 + bad("--threads takes 1 or 2, not '" + v + "'");
        o->threads = v[0] - '0';
        break;
      case OPT_MUTE:
        if (!voicelist(v, &o->mute))
          return 1 + bad("--mute takes voice numbers 0..17, comma-separated, not '" + v + "'");
        o->voices = true;
        break;
      case OPT_OPL: {
        std::string why;
        if (!board_parse(v, &o->board, &why)) return 1 + bad(why);
        o->opl = true;
        break;
      }
      case OPT_CHECK:
        o->check = true;
        break;
      case OPT_AUDIO:
        if (v != "auto" && v != "none") return 1 + bad("--audio takes auto or none, not '" + v + "'");
        o->audio = v == "auto";
        break;
      case OPT_SOLO:
        if (!voicelist(v, &o->solo))
          return 1 + bad("--solo takes voice numbers 0..17, comma-separated, not '" + v + "'");
        o->voices = true;
        break;
      default:
        return 1 + cli::finish(PROGRAM, it);
    }
  }
  if (o->file.empty()) return 1 + bad("no FILE given");
  if (std::string typed = o->file; !toolfile(typed, &o->file)) {
    say(typed, typed == o->file ? "No such file or directory" : "No such file or directory, nor " + o->file);
    return 1 + 1;
  }
  int format;
  if (o->out.empty())
    o->output = OUT_PLAY;
  else if (soundformat(o->out, &format))
    o->output = OUT_SOUND;
  else if (logformat(o->out, &o->outlog))
    o->output = OUT_LOG;
  else
    return 1 + bad("the output must end in .wav, .flac, .vgm, .vgz, .dro or .imf");
  o->inlog = logformat(o->file, &o->informat);
  if (o->check && (o->output != OUT_PLAY || o->opl)) return 1 + bad("--check plays nothing: not with -o or --opl");
  if (o->opl && o->output != OUT_PLAY) return 1 + bad("--opl is for playing, not with -o");
  if (!o->audio && o->output != OUT_PLAY) return 1 + bad("--audio is for playing, not with -o");
  if (o->rate && o->output != OUT_SOUND) return 1 + bad("--rate is for rendering to a sound file");
  if (o->stems && o->output != OUT_SOUND) return 1 + bad("--stems is for rendering to a sound file");
  // A register log holds what the chips were told, which mute and solo
  // leave as it is.
  if (o->voices && o->output == OUT_LOG) return 1 + bad("--mute and --solo are for sound, not register logs");
  if (o->fade >= 0 && o->inlog) return 1 + bad("--fade is for songs and play images");
  bool imf = (o->inlog && o->informat == LOG_IMF) || (o->output == OUT_LOG && o->outlog == LOG_IMF);
  if (o->imfrate && !imf) return 1 + bad("--imf-rate is for IMF files");
  if (!o->imfrate) o->imfrate = IMF_RATE;
  return 0;
}

void threadwait(void* host, PcWait what) { pc_wait_threaded(*static_cast<Pc*>(host), what); }

// Seconds of play in ticks of divisor 0x5000.
double seconds(uint32_t ticks) { return ticks * 20480.0 / 1193182.0; }

std::string clock(double s) {
  char text[32];
  int whole = int(s);
  std::snprintf(text, sizeof text, "%d:%02d.%d", whole / 60, whole % 60, int((s - whole) * 10));
  return text;
}

// The progress line, taken while the CPU is held.
std::string position(const Source& s, const Options& o) {
  char text[160];
  if (s.islog) {
    const LogPlay& p = s.lp;
    unsigned loop = p.DONE < p.LOOPS ? p.DONE + 1u : p.LOOPS;
    std::snprintf(text, sizeof text, "\r  %s of %s  loop %u/%d   ", clock(logplay_seconds(p)).c_str(),
                  clock(logplay_length(p)).c_str(), loop, s.log.looped ? o.loops : 1);
    return text;
  }
  const Track& t = s.t;
  const Driver& d = *t.d;
  unsigned loop = t.DONE < t.LOOPS ? t.DONE + 1u : t.LOOPS;
  std::snprintf(text, sizeof text, "\r  order %02X/%02X  pattern %02X  row %02X  %s  loop %u/%d%s   ", d.ORDIDX,
                d.ORDLEN, track_pattern(t), t.ROW, clock(seconds(t.TICKS)).c_str(), loop, o.loops,
                t.FADING ? "  fading" : "");
  return text;
}

void nap(long ms) {
  timespec ts{0, ms * 1000000L};
  nanosleep(&ts, nullptr);  // a signal ends it early
}

// What the play's end leaves to say.
void ending(const Source& s, const Options& o) {
  if (s.islog && s.lp.CAPPED) say(o.file, "stopped after a day of sound");
  if (!s.islog && s.t.CAPPED) say(o.file, "the song did not come back to a row it had played; a loop was cut");
}

std::string title(const std::string& path);

// A log made at a chip clock other than the card's plays through the chip
// alone at that clock (the PC's time is the card's clock): to the audio
// device or a sound file, or to a VGM, which keeps its clock.
bool ownclock(const Options& o, Source& s, std::string* why) {
  std::string hz = std::to_string(s.log.clock) + " Hz";
  if (o.check) {
    s.ownclock = true;
    return true;
  }
  if (o.stems) {
    *why = "its chip clock of " + hz + " is not the card's: it plays through the chip alone, without stems";
    return false;
  }
  if (o.output == OUT_LOG && o.outlog != LOG_VGM && o.outlog != LOG_VGZ) {
    *why = "its chip clock of " + hz + " has no place in a DRO or IMF file";
    return false;
  }
  if (o.output != OUT_LOG) say(o.file, "its chip clock of " + hz + " plays through the chip alone at that clock");
  s.ownclock = true;
  return true;
}

// The chip alone on the audio device: the device's thread makes the frames
// as it asks for them, those of a render at the device's rate.
struct Live {
  ChipStream* stream;
  std::atomic<uint64_t> played{0};  // frames given to the device
  std::atomic<bool> ended{false};
};

void livefill(void* data, int16_t* frames, size_t n) {
  Live& l = *static_cast<Live*>(data);
  size_t got = l.ended.load(std::memory_order_relaxed) ? 0 : chipstream_read(*l.stream, frames, n);
  if (got < n) {
    std::memset(frames + 2 * got, 0, 2 * (n - got) * sizeof(int16_t));
    l.ended.store(true, std::memory_order_relaxed);
  }
  l.played.fetch_add(got, std::memory_order_relaxed);
}

std::string liveposition(const Live& l, const OplLog& log, const Options& o) {
  double played = double(l.played.load(std::memory_order_relaxed)) / AUDIO_RATE;
  double length = double(log.length) / log.rate, loop = double(log.length - log.looptime) / log.rate;
  int loops = log.looped ? o.loops : 1;
  int pass = played < length || loop <= 0 ? 1 : 2 + int((played - length) / loop);
  char text[160];
  std::snprintf(text, sizeof text, "\r  %s of %s  loop %d/%d   ", clock(played).c_str(), clock(length).c_str(),
                pass < loops ? pass : loops, loops);
  return text;
}

int playownclock(Source& s, const Options& o, uint32_t silent, int chips) {
  std::string why;
  static_assert(AUDIO_RATE == RENDER_CHIP_RATE, "the device plays a render's frames");
  ChipStreamPtr stream = chipstream_open(s.log, s.log.looped ? o.loops : 1, chips, silent, AUDIO_RATE, &why);
  if (!stream) {
    say(o.file, why);
    return 1;
  }
  Live l;
  l.stream = stream.get();
  Audio a;
  if (!audio_start_frames(a, livefill, &l, &why)) std::fprintf(stderr, "%s\n", why.c_str());
  bool tty = isatty(STDERR_FILENO);
  for (;;) {
    nap(50);
    if (!audio_check(a, &why)) std::fprintf(stderr, "\n%s\n", why.c_str());
    bool ended = l.ended.load(std::memory_order_relaxed);
    if (tty) {
      std::fputs(liveposition(l, s.log, o).c_str(), stderr);
      std::fflush(stderr);
    }
    if (ended || STOP) break;
  }
  // The device's last buffers, so that the end is heard.
  if (!STOP) nap(60);
  audio_stop(a);
  if (tty) std::fputc('\n', stderr);
  if (chipstream_failed(*stream)) {
    say(o.file, "the resampler failed");
    return 1;
  }
  return 0;
}

int runownclock(Source& s, const Options& o) {
  std::string why;
  if (o.output == OUT_LOG) {
    // The log as it was read, its clock and tag with it, one chip or two
    // as it has them.
    std::vector<std::string> notes;
    if (!writelog(o.out, o.outlog, s.log, title(o.file), uint32_t(o.imfrate), &notes, &why)) {
      say(o.out, why);
      return 1;
    }
    return 0;
  }
  uint32_t all = (1u << CARD_VOICES) - 1;
  uint32_t silent = o.mute | (o.solo ? all & ~o.solo : 0);
  int chips = o.card == CARD_ADLIB ? 1 : 2;
  if (o.output == OUT_PLAY) return playownclock(s, o, silent, chips);
  if (chiprender(s.log, s.log.looped ? o.loops : 1, chips, silent, o.out, o.rate, &STOP, &why) < 0) {
    say(o.out, why);
    return 1;
  }
  return 0;
}

// Reads the file and starts it on the PC.
bool begin(Pc& pc, const Options& o, Source& s, std::string* why) {
  s.islog = o.inlog;
  if (s.islog) {
    if (!readlog(o.file, o.informat, uint32_t(o.imfrate), &s.log, why)) return false;
    std::string note;
    if (!logplay_fits(s.log, o.card, why, &note)) return false;
    for (const std::string& n : s.log.notes) say(o.file, n);
    if (!note.empty()) say(o.file, note);
    if (o.loops > 1 && !s.log.looped) say(o.file, "it has no loop: played once");
    if (s.log.clock) return ownclock(o, s, why);
    pc_cpu_take(pc);
    logplay_start(s.lp, pc, s.log, o.loops);
    pc_cpu_give(pc);
    s.playing = logplay_playing(s.lp);
    return true;
  }
  pc_cpu_take(pc);
  s.v = newsongplay(pc);
  bool started = startfile(*s.v, o.file, why);
  if (started) track_start(s.t, s.v->bmus, o.loops, o.fade);
  pc_cpu_give(pc);
  if (!started || !track_first(s.t, why)) return false;
  s.playing = track_playing(s.t);
  return true;
}

int play(Pc& pc, Source& s, const Options& o, std::vector<PcBusRecord>&) {
  Audio a;
  a.program = PROGRAM.name;
  std::string why;
  if (!audio_start(a, pc, o.audio, &why) && o.audio) std::fprintf(stderr, "%s\n", why.c_str());
  bool tty = isatty(STDERR_FILENO);
  for (;;) {
    nap(50);
    if (!audio_check(a, &why)) std::fprintf(stderr, "\n%s\n", why.c_str());
    pc_cpu_take(pc);
    bool ended = s.playing.ended(s.playing.data);
    std::string line = position(s, o);
    pc_cpu_give(pc);
    if (s.board) {
      std::string news, lag = board_lag_text(*s.board);
      while (board_news(*s.board, &news)) std::fprintf(stderr, "%svordane-play: %s\n", tty ? "\n" : "", news.c_str());
      if (!lag.empty()) line.insert(line.size() - 3, "  " + lag);
    }
    if (tty) {
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    }
    if (ended || STOP) break;
  }
  pc_cpu_take(pc);
  s.playing.stop(s.playing.data);
  pc_cpu_give(pc);
  // A moment of the silenced card, so the device does not cut off a note.
  nap(60);
  audio_stop(a);
  if (s.board) {
    pc.card.tap = nullptr;  // no clock runs now
    board_close(*s.board);
    std::string news;
    while (board_news(*s.board, &news)) std::fprintf(stderr, "vordane-play: %s\n", news.c_str());
  }
  if (tty) std::fputc('\n', stderr);
  ending(s, o);
  return 0;
}

int rendersound(Pc& pc, Source& s, const Options& o, std::vector<PcBusRecord>&) {
  std::string why;
  std::vector<int> stems;
  if (render(pc, s.playing, o.out, o.rate, &STOP, &why, o.stems ? &stems : nullptr, o.threads) < 0) {
    say(o.out, why);
    return 1;
  }
  if (o.stems && stems.empty()) say(o.out, "no voice sounds: no stems written");
  ending(s, o);
  return 0;
}

// The name part of a path, less its extension: the track's name.
std::string title(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int renderlog(Pc& pc, Source& s, const Options& o, std::vector<PcBusRecord>& record) {
  std::string why;
  Recorded r;
  if (!recordplay(pc, s.playing, record, &r, &STOP, &why)) {
    say(o.out, why);
    return 1;
  }
  shaperecorded(r, o.outlog == LOG_VGM || o.outlog == LOG_VGZ);
  if (s.islog && s.log.chips == 1 && r.log.chips == 2) onechip(r.log);
  if (s.islog) r.log.tag = s.log.tag;
  std::vector<std::string> notes;
  if (!writelog(o.out, o.outlog, r.log, title(o.file), uint32_t(o.imfrate), &notes, &why)) {
    say(o.out, why);
    return 1;
  }
  for (const std::string& n : notes) say(o.out, n);
  if (r.capped) say(o.out, "the log was cut after a day of sound");
  ending(s, o);
  return 0;
}

// --check: the song or image recorded as a log, or the log as it was read.
int check(Pc& pc, Source& s, const Options& o, std::vector<PcBusRecord>& record) {
  std::string why;
  Recorded r;
  // A log as it stands, before the spacing its play gives it.
  const OplLog* log = &s.log;
  if (!s.islog) {
    if (!recordplay(pc, s.playing, record, &r, &STOP, &why)) {
      say(o.file, why);
      return 1;
    }
    log = &r.log;
  }
  LogCheck c = logcheck(*log);
  double ms = c.busiest_sent * 30 * 1000.0 / BOARD_BAUD;
  std::printf("%zu writes; %zu closer than a card allows\n", c.writes, c.close);
  std::printf("busiest tick at %s: %zu writes, %zu that change a register (%.1f ms at %d baud)\n",
              clock(double(c.busiest_ns) / 1e9).c_str(), c.busiest, c.busiest_sent, ms, BOARD_BAUD);
  return 0;
}

// By output kind.
int (*const RUN[])(Pc&, Source&, const Options&, std::vector<PcBusRecord>&) = {play, rendersound, renderlog};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int r = parse(argc, argv, &o)) return r - 1;

  struct sigaction sa{};
  sa.sa_handler = onsigint;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  auto pc = std::make_unique<Pc>();
  pc_init(*pc, o.card, PcHost{threadwait, pc.get()});
  // A log holds everything written to the chips, the card's detection too.
  std::vector<PcBusRecord> record;
  if (o.output == OUT_LOG || o.check) pc->recorder = &record;
  auto s = std::make_unique<Source>();
  std::string why;
  // The board hears the card from its detection on; one that does not open
  // leaves the play to the card alone.
  auto board = std::make_unique<Board>();
  struct Closer {
    Board* b = nullptr;
    ~Closer() {
      if (b) board_close(*b);
    }
  } closer;
  if (o.opl && o.output == OUT_PLAY) {
    if (!board_open(*board, o.board, pc->card.chips, &why)) {
      std::fprintf(stderr, "vordane-play: %s: the card plays alone\n", why.c_str());
    } else {
      s->board = closer.b = board.get();
      pc->card.tap = board_tap;
      pc->card.tap_data = board.get();
      if (!o.board.duo && pc->card.chips == 2)
        std::fprintf(stderr, "vordane-play: the board has one chip: it plays the card's left chip only\n");
    }
  }
  if (!begin(*pc, o, *s, &why)) {
    say(o.file, why);
    return 1;
  }
  if (o.check) return check(*pc, *s, o, record);
  if (s->ownclock) return runownclock(*s, o);
  if (o.voices) {
    uint32_t all = (1u << CARD_VOICES) - 1;
    pc_cpu_take(*pc);
    card_silence(pc->card, o.mute | (o.solo ? all & ~o.solo : 0));
    pc_cpu_give(*pc);
  }
  return RUN[o.output](*pc, *s, o, record);
}
