// vordane-compile SONG.QRX OUT: writes the play image the play key builds
// for the song, 65520 bytes, for the driver's music call.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/shown.h"
#include "cli/options.h"
#include "pc/safefile.h"
#include "tools/songload.h"

namespace {

const cli::Program PROGRAM{
    .name = "vordane-compile",
    .usage = "Usage: vordane-compile SONG.QRX OUT\n",
    .about = "Writes the play image of a song file: the 65520 bytes the editor's play\n"
             "key hands to the FM driver, which vordane-play (or the driver's music\n"
             "call) plays from the file.\n",
    .options = {},
};

int bad(const std::string& why) { return cli::fail(PROGRAM, why); }

void nowait(void*, PcWait) {}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (const cli::Item& it : cli::parse(PROGRAM, argc, argv)) {
    if (it.id != cli::OPERAND) return cli::finish(PROGRAM, it);
    args.push_back(it.value);
  }
  if (args.size() != 2) return bad("a song file and an output file, please");
  if (std::string typed = args[0]; !toolfile(typed, &args[0])) {
    std::fprintf(stderr, "vordane-compile: %s: No such file or directory%s%s\n", cli::shown(typed).c_str(),
                 typed == args[0] ? "" : ", nor ", typed == args[0] ? "" : cli::shown(args[0]).c_str());
    return 1;
  }

  auto pc = std::make_unique<Pc>();
  pc_init(*pc, CARD_NONE, PcHost{nowait, pc.get()});
  pc_cpu_take(*pc);
  auto song = newsong();
  std::string why;
  bool loaded = loadsong(*song, *pc, args[0], &why);
  pc_cpu_give(*pc);
  if (!loaded) {
    std::fprintf(stderr, "vordane-compile: %s: %s\n", cli::shown(args[0]).c_str(), why.c_str());
    return 1;
  }
  int error = 0;
  if (!safefile_put(args[1], song->MUSB.get(), imagelength(song->MUSB.get()), &error)) {
    std::fprintf(stderr, "vordane-compile: %s: %s\n", cli::shown(args[1]).c_str(), std::strerror(error));
    return 1;
  }
  return 0;
}
