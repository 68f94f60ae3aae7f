// vordane-compile SONG.QRX OUT: writes the play image the play key builds
// for the song, 65520 bytes, for the driver's music call.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/safefile.h"
#include "tools/songload.h"

namespace {

const char USAGE[] = "Usage: vordane-compile SONG.QRX OUT\n";

const char HELP[] =
    "Usage: vordane-compile SONG.QRX OUT\n"
    "Writes the play image of a song file: the 65520 bytes the editor's play\n"
    "key hands to the FM driver, which vordane-play (or the driver's music\n"
    "call) plays from the file.\n"
    "\n"
    "  --help, --version\n";

int bad(const std::string& why) {
  std::fprintf(stderr, "vordane-compile: %s\n%s", why.c_str(), USAGE);
  return 2;
}

void nowait(void*, PcWait) {}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool options = true;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    if (!options || a[0] != '-' || a[1] == 0) {
      args.push_back(a);
    } else if (std::strcmp(a, "--") == 0) {
      options = false;
    } else if (std::strcmp(a, "--help") == 0) {
      std::fputs(HELP, stdout);
      return 0;
    } else if (std::strcmp(a, "--version") == 0) {
      std::printf("vordane-compile %s\n", VORDANE_VERSION);
      return 0;
    } else {
      return bad(std::string("unknown option '") + a + "'");
    }
  }
  if (args.size() != 2) return bad("a song file and an output file, please");

  auto pc = std::make_unique<Pc>();
  pc_init(*pc, CARD_NONE, PcHost{nowait, pc.get()});
  pc_cpu_take(*pc);
  auto song = newsong();
  std::string why;
  bool loaded = loadsong(*song, *pc, args[0], &why);
  pc_cpu_give(*pc);
  if (!loaded) {
    std::fprintf(stderr, "vordane-compile: %s: %s\n", args[0].c_str(), why.c_str());
    return 1;
  }
  int error = 0;
  if (!safefile_put(args[1], song->MUSB.get(), STOREUSE, &error)) {
    std::fprintf(stderr, "vordane-compile: %s: %s\n", args[1].c_str(), std::strerror(error));
    return 1;
  }
  return 0;
}
