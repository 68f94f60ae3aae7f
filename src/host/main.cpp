// vordane [OPTIONS] SONG: the editor. The options belong to the host and are
// taken before the program sees its arguments; they may stand anywhere, and
// every other argument (one with a single dash too, "-song", "-", and all
// after "--") goes to the program as it stands, so that two song names give
// the program's syntax message.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "board/board.h"
#include "cli/config.h"
#include "cli/shown.h"
#include "cli/options.h"
#include "screen/screen.h"
#include "host/firststart.h"
#include "host/host.h"
#include "pc/readfile.h"
#include "pc/userdirs.h"

namespace {

enum {
  OPT_UI,
  OPT_CARD,
  OPT_AUDIO,
  OPT_KEYS,
  OPT_SCREEN,
  OPT_WAV,
  OPT_MIDI,
  OPT_MIDI_VELOCITY,
  OPT_DEMO,
  OPT_NOTE_INSTRUMENT,
  OPT_NOTE_KEYS,
  OPT_CONFIG,
  OPT_OPL,
  OPT_SCALE,
  OPT_MOUSE,
  OPT_FOLLOW,
  OPT_RECORD,
  OPT_WIDE_VIEW,
};

// An argument that is no option of ours, one with a single dash too, is
// the program's: its song name.
const cli::Program PROGRAM{
    .name = "vordane",
    .usage = "Usage: vordane [OPTIONS] SONG\n",
    .about = "A tracker for FM sound cards. SONG names the song file SONG.QRX.\n",
    .options = {
        {OPT_UI, "ui", 0, "sdl|tty|headless",
         "where the editor shows itself (default: a window\n"
         "when a display can be opened, else the terminal)"},
        {OPT_CARD, "card", 0, "sbpro|sbpro240|adlib|none", "the sound card in the PC (default sbpro)"},
        {OPT_AUDIO, "audio", 0, "auto|none", "none: no audio device, time by the wall clock"},
        {OPT_KEYS, "keys", 0, "FILE", "headless: the key script"},
        {OPT_SCREEN, "screen", 0, "FILE", "headless: write the screen dump when the script ends"},
        {OPT_WAV, "wav", 0, "FILE", "headless: record the card's output as WAV"},
        {OPT_MIDI, "midi", 0, "NAME|none",
         "MIDI input: the port VORDANE is always offered; NAME\n"
         "also connects the first port whose name contains it"},
        {OPT_MIDI_VELOCITY, "midi-velocity", 0, nullptr,
         "a MIDI note's velocity also sets the cell's volume"},
        {OPT_DEMO, "demo", 0, nullptr, "with no SONG: open your copy of the demo song"},
        {OPT_NOTE_INSTRUMENT, "note-instrument", 0, "keep|current",
         "current: a note entered also writes the current\n"
         "instrument into its cell (default keep)"},
        {OPT_NOTE_KEYS, "note-keys", 0, "character|position",
         "position: the note keys by where they are on the\n"
         "keyboard, whatever its layout (the window and the\n"
         "browser; default character)"},
        {OPT_CONFIG, "config", 0, "FILE",
         "the options file to read (the window and the terminal\n"
         "read ~/.config/vordane/vordane.conf; the headless host\n"
         "only this)"},
        {OPT_OPL, "opl", 0, "serial:DEVICE[,BAUD][,opl2|duo]|lpt:/dev/parportN",
         "window and terminal: send the card's writes to a real\n"
         "chip board too (serial: 115200 baud by default; opl2\n"
         "plays the left chip, duo both)"},
        {OPT_SCALE, "scale", 0, "fit|whole",
         "the window: scale the page by any factor that fits\n"
         "(default fit), or by whole factors only"},
        {OPT_MOUSE, "mouse", 0, "on|off",
         "the terminal: take clicks and the wheel (default on;\n"
         "off leaves the terminal's own text selection as it is)"},
        {OPT_FOLLOW, "follow", 0, nullptr, "live play starts with follow on (Alt-F)"},
        {OPT_RECORD, "record", 0, nullptr, "live play starts with record on (Alt-R)"},
        {OPT_WIDE_VIEW, "wide-view", 0, nullptr, "pattern mode starts in the wide view (Alt-V)"},
    },
    .dash_operands = true,
};

int bad(const std::string& why) { return cli::fail(PROGRAM, why); }

// A song name the program would turn into no song file: an empty name part
// ("sub/"), a directory's own name (".", ".."), or a song file that is a
// directory. Empty when the name is usable.
std::string unusable(const std::string& song) {
  std::string file = cutextension(song.c_str());
  std::string name = file.substr(namepart(file));
  if (name.empty() || name == "." || name == "..") return "'" + song + "' names no song file";
  file += ".QRX";
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "'" + file + "' is a directory";
  return std::string();
}

// One option's item taken into the options; a fault in words, "" when none.
std::string take(HostOptions& o, bool* demo, const cli::Item& it) {
  const std::string& value = it.value;
  switch (it.id) {
    case cli::OPERAND:
      o.args.push_back(value);
      break;
    case OPT_UI:
      if (value != "sdl" && value != "tty" && value != "headless")
        return "unknown ui '" + value + "': --ui takes sdl, tty or headless";
      o.ui = value;
      break;
    case OPT_CARD:
      if (!card_parse(value.c_str(), &o.card))
        return "unknown card '" + value + "': --card takes sbpro, sbpro240, adlib or none";
      break;
    case OPT_AUDIO:
      if (value != "auto" && value != "none") return "unknown audio '" + value + "': --audio takes auto or none";
      o.audio = value == "auto";
      break;
    case OPT_KEYS:
      o.keys = value;
      break;
    case OPT_SCREEN:
      o.screen = value;
      break;
    case OPT_WAV:
      o.wav = value;
      break;
    case OPT_MIDI:
      if (value.empty()) return "--midi needs a port name or none";
      o.midi = value;
      break;
    case OPT_MIDI_VELOCITY:
      o.midi_velocity = true;
      break;
    case OPT_DEMO:
      *demo = true;
      break;
    case OPT_NOTE_INSTRUMENT:
      if (value != "keep" && value != "current")
        return "unknown note-instrument '" + value + "': --note-instrument takes keep or current";
      o.note_instrument = value == "current";
      break;
    case OPT_NOTE_KEYS:
      if (value != "character" && value != "position")
        return "unknown note-keys '" + value + "': --note-keys takes character or position";
      o.notes_by_place = value == "position";
      break;
    case OPT_SCALE:
      if (value != "fit" && value != "whole") return "unknown scale '" + value + "': --scale takes fit or whole";
      o.whole_scale = value == "whole";
      break;
    case OPT_MOUSE:
      if (value != "on" && value != "off") return "unknown mouse '" + value + "': --mouse takes on or off";
      o.mouse = value == "on";
      break;
    case OPT_FOLLOW:
      o.follow = true;
      break;
    case OPT_RECORD:
      o.record = true;
      break;
    case OPT_WIDE_VIEW:
      o.wide_view = true;
      break;
    case OPT_OPL: {
      BoardSetup setup;
      std::string why;
      if (!board_parse(value, &setup, &why)) return why;
      o.opl = value;
      break;
    }
  }
  return "";
}

// The options file's lines, before the command line's (which win). Its
// faults are said on stderr and, one notice, on row 0 at start.
void takeconfig(HostOptions& o, bool* demo, const std::string& path, bool named) {
  std::string text;
  ReadResult r;
  if (!readfile(path, &text, &r, {.limit = size_t(1) << 20})) {
    if (named || r.failure != READ_OPEN || r.error != ENOENT) {
      std::fprintf(stderr, "vordane: %s: %s\n", cli::shown(path).c_str(), readfile_why(r).c_str());
      o.notice = "  Options file not read: " + readfile_why(r);
    }
    return;
  }
  std::vector<cli::ConfigFault> faults;
  std::vector<cli::Item> items = cli::config(PROGRAM, text, {OPT_CONFIG, OPT_DEMO}, &faults);
  for (const cli::Item& it : items) {
    std::string why = take(o, demo, it);
    if (!why.empty()) faults.push_back({0, why});
  }
  for (const cli::ConfigFault& f : faults)
    std::fprintf(stderr, "vordane: %s:%s %s\n", cli::shown(path).c_str(),
                 f.line ? (std::to_string(f.line) + ":").c_str() : "", cli::shown(f.why).c_str());
  if (!faults.empty()) {
    const cli::ConfigFault& f = faults.front();
    std::string name = path.substr(path.rfind('/') + 1);
    o.notice = "  " + name + (f.line ? ":" + std::to_string(f.line) : "") + ": " + f.why;
    if (faults.size() > 1) o.notice += " (and " + std::to_string(faults.size() - 1) + " more)";
  }
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions o;
  o.card = CARD_SBPRO;
  o.audio = true;
  o.midi_velocity = false;
  bool demo = false;
  std::vector<cli::Item> items = cli::parse(PROGRAM, argc, argv);
  std::string config, ui;
  for (const cli::Item& it : items) {
    if (it.id == cli::HELP || it.id == cli::VERSION || it.id == cli::FAULT) return cli::finish(PROGRAM, it);
    if (it.id == OPT_CONFIG) config = it.value;
    if (it.id == OPT_UI) ui = it.value;
  }
  // The window and the terminal read the user's options file; the headless
  // host (tests, scripts) only one it is given, so a user's file never
  // changes what a script does.
  if (!config.empty())
    takeconfig(o, &demo, config, true);
  else if (ui != "headless")
    takeconfig(o, &demo, cli::config_path(), false);
  for (const cli::Item& it : items)
    if (std::string why = take(o, &demo, it); !why.empty()) return bad(why);
  std::string exe = pc_own_path(), why;
  if (demo && o.args.empty()) {
    std::string song;
    if (!host_demo_song(exe, &song, &why)) {
      std::fprintf(stderr, "vordane: %s\n", cli::shown(why).c_str());
      return 1;
    }
    o.args.push_back(song);
  }
  // The program itself gives the syntax message for any other count: on a
  // PC with no window, terminal, sound or MIDI, which it would not get to use.
  if (o.args.size() != 1) {
    if (o.ui == "headless") return headless_run(o);
    HostOptions plain = o;
    plain.keys = plain.screen = plain.wav = "";
    int code = headless_run(plain);
    // A person, not a key script: how to go on.
    std::fprintf(stderr, "vordane: give one song name; --demo opens the demo song, --help lists the options\n");
    return code;
  }
  if (why = unusable(o.args[0]); !why.empty()) return bad(why);
  if (!host_seed_bank(exe, &why)) std::fprintf(stderr, "vordane: %s\n", cli::shown(why).c_str());
  if (o.ui.empty()) o.ui = sdl_display_available() ? "sdl" : "tty";
  if (o.ui == "headless" && !o.opl.empty()) return bad("--opl is for the window and the terminal");
  if (o.ui == "headless") return headless_run(o);
  if (o.ui == "sdl") return sdl_run(o);
  if (o.notes_by_place) {
    // A terminal sends characters, never where their keys are.
    const char* line = "the terminal cannot tell where a key is: the note keys go by character";
    std::fprintf(stderr, "vordane: %s\n", line);
    if (o.notice.empty()) o.notice = std::string("  ") + line;
    o.notes_by_place = false;
  }
  return tty_run(o);
}
