// vordane [OPTIONS] SONG: the editor. The options belong to the host and are
// taken before the program sees its arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "screen/screen.h"
#include "host/firststart.h"
#include "host/host.h"
#include "pc/userdirs.h"

namespace {

const char USAGE[] = "Usage: vordane [OPTIONS] SONG\n";

const char HELP[] =
    "Usage: vordane [OPTIONS] SONG\n"
    "A tracker for FM sound cards. SONG names the song file SONG.QRX.\n"
    "\n"
    "  --ui=sdl|tty|headless   where the editor shows itself (default: a window\n"
    "                          when a display can be opened, else the terminal)\n"
    "  --card=sbpro|sbpro240|adlib|none\n"
    "                          the sound card in the PC (default sbpro)\n"
    "  --audio=auto|none       none: no audio device, time by the wall clock\n"
    "  --keys=FILE             headless: the key script\n"
    "  --screen=FILE           headless: write the screen dump when the script ends\n"
    "  --wav=FILE              headless: record the card's output as WAV\n"
    "  --midi=NAME|none        MIDI input: the port VORDANE is always offered; NAME\n"
    "                          also connects the first port whose name contains it\n"
    "  --midi-velocity         a MIDI note's velocity also sets the cell's volume\n"
    "  --demo                  with no SONG: open your copy of the demo song\n"
    "  --help, --version\n";

int bad(const std::string& why) {
  std::fprintf(stderr, "vordane: %s\n%s", why.c_str(), USAGE);
  return 2;
}

bool value_of(const char* arg, const char* name, std::string* value) {
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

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
  bool options = true;
  bool demo = false;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    std::string value;
    if (!options || a[0] != '-' || a[1] != '-') {
      o.args.push_back(a);
    } else if (std::strcmp(a, "--") == 0) {
      options = false;
    } else if (std::strcmp(a, "--help") == 0) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (std::strcmp(a, "--demo") == 0) {
      demo = true;
    } else if (std::strcmp(a, "--midi-velocity") == 0) {
      o.midi_velocity = true;
    } else if (value_of(a, "--midi", &o.midi)) {
      if (o.midi.empty()) return bad("--midi needs a port name or none");
    } else if (std::strcmp(a, "--version") == 0) {
      std::printf("vordane %s\n", VORDANE_VERSION);
      return 0;
    } else if (value_of(a, "--ui", &value)) {
      if (value != "sdl" && value != "tty" && value != "headless") return bad("unknown ui '" + value + "'");
      o.ui = value;
    } else if (value_of(a, "--card", &value)) {
      if (!card_parse(value.c_str(), &o.card)) return bad("unknown card '" + value + "'");
    } else if (value_of(a, "--audio", &value)) {
      if (value != "auto" && value != "none") return bad("unknown audio '" + value + "'");
      o.audio = value == "auto";
    } else if (value_of(a, "--keys", &o.keys) || value_of(a, "--screen", &o.screen) ||
               value_of(a, "--wav", &o.wav)) {
    } else {
      return bad(std::string("unknown option '") + a + "'");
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
