// vordane [OPTIONS] SONG: the editor. The options belong to the host and are
// taken before the program sees its arguments; they may stand anywhere, and
// every other argument (one with a single dash too, "-song", "-", and all
// after "--") goes to the program as it stands, so that two song names give
// the program's syntax message.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "cli/options.h"
#include "screen/screen.h"
#include "host/firststart.h"
#include "host/host.h"
#include "pc/userdirs.h"

namespace {

enum { OPT_UI, OPT_CARD, OPT_AUDIO, OPT_KEYS, OPT_SCREEN, OPT_WAV, OPT_MIDI, OPT_MIDI_VELOCITY, OPT_DEMO, OPT_SCALE };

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
        {OPT_SCALE, "scale", 0, "fit|whole",
         "the window: scale the page by any factor that fits\n"
         "(default fit), or by whole factors only"},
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

}  // namespace

int main(int argc, char** argv) {
  HostOptions o;
  o.card = CARD_SBPRO;
  o.audio = true;
  o.midi_velocity = false;
  bool demo = false;
  for (const cli::Item& it : cli::parse(PROGRAM, argc, argv)) {
    const std::string& value = it.value;
    switch (it.id) {
      case cli::OPERAND:
        o.args.push_back(value);
        break;
      case OPT_UI:
        if (value != "sdl" && value != "tty" && value != "headless")
          return bad("unknown ui '" + value + "': --ui takes sdl, tty or headless");
        o.ui = value;
        break;
      case OPT_CARD:
        if (!card_parse(value.c_str(), &o.card))
          return bad("unknown card '" + value + "': --card takes sbpro, sbpro240, adlib or none");
        break;
      case OPT_AUDIO:
        if (value != "auto" && value != "none")
          return bad("unknown audio '" + value + "': --audio takes auto or none");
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
        if (value.empty()) return bad("--midi needs a port name or none");
        o.midi = value;
        break;
      case OPT_MIDI_VELOCITY:
        o.midi_velocity = true;
        break;
      case OPT_DEMO:
        demo = true;
        break;
      case OPT_SCALE:
        if (value != "fit" && value != "whole")
          return bad("unknown scale '" + value + "': --scale takes fit or whole");
        o.whole_scale = value == "whole";
        break;
      default:
        return cli::finish(PROGRAM, it);
    }
  }
  std::string exe = pc_own_path(), why;
  if (demo && o.args.empty()) {
    std::string song;
    if (!host_demo_song(exe, &song, &why)) {
      std::fprintf(stderr, "vordane: %s\n", why.c_str());
      return 1;
    }
    o.args.push_back(song);
  }
  // The program itself gives the syntax message for any other count.
  if (o.args.size() == 1) {
    if (why = unusable(o.args[0]); !why.empty()) return bad(why);
    if (!host_seed_bank(exe, &why)) std::fprintf(stderr, "vordane: %s\n", why.c_str());
  }
  if (o.ui.empty()) o.ui = sdl_display_available() ? "sdl" : "tty";
  if (o.ui == "headless") return headless_run(o);
  if (o.ui == "sdl") return sdl_run(o);
  return tty_run(o);
}
