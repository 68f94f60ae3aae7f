// Program start-up, the editing modes and the way out.
#include <memory>

#include "editor/modes.h"
#include "editor/vordane.h"

namespace {

constexpr uint32_t MEMNEEDED = 163840;  // the three buffers and the heap's overhead

void startup(Vordane& v, int argc, char** argv) {
  Pc& pc = *v.pc;
  install_bmus(v.bmus, 2);
  if ((pc_dos_version(pc) >> 8) < 3) leave(v, "You must run this program under DOS 3.0 or greater!!!");
  if (detect_VGA(v) == 0) leave(v, "You must have VGA to run this program!!!");
  if (pc_dos_free_memory(pc) < MEMNEEDED) leave(v, "Not enough memory to run this program!!!");
  if (argc != 2) leave(v, "SYNTAX: VORDANE <filename without extention>");
  init_VGA(v);
  allocbuffers(v);
  setupfiles(v);
  v.insf += "VORDANE.DAT";
  lockbank(v);
  BankRead bank = readbank(v, pc);
  titlefile(v, argv[1]);
  v.musf += ".QRX";
  locksong(v);
  setupscreen(v);
  clearins(v);
  clearpat(v);
  clearord(v);
  LoadResult song = loadfile(v, pc);
  // A file that did not load as a song is kept before F10 writes over it.
  v.SONGBAK = song == LOAD_UNREADABLE || song == LOAD_NOTSONG;
  tellsong(v, song);
  tellbank(v, bank);
  if (v.SONGBUSY) v.waiting.push_back("  Song open in another editor: F10 asks first; no recovery copy is kept");
  if (!pc.host_notice.empty()) v.waiting.push_back(pc.host_notice);
  // Choices a user set once, as their keys would.
  v.FOLLOW = pc.start_follow;
  v.REC = pc.start_record;
  v.WIDE = pc.start_wide;
  if (v.FOLLOW || v.REC) putmark(v);
  putpat(v);
  putins(v);
  v.MODE = ORDERMODE;
  keepstart(v);
  telltitle(v);
  nextnotice(v);
}

}  // namespace

std::unique_ptr<Vordane> newprogram(Pc& pc) {
  auto v = std::make_unique<Vordane>();
  v->pc = &pc;
  driver_init(v->bmus, pc);
  v->ALP = 1;
  allocbuffers(*v);
  clearins(*v);
  clearpat(*v);
  clearord(*v);
  return v;
}

[[noreturn]] void leave(Vordane& v, const char* message) {
  uninstall_bmus(v.bmus);
  pc_video_mode3(*v.pc);
  pc_dos_print(*v.pc, std::string("\n") + message + "\n");
  throw VordaneExit{};
}

int vordane_main(Pc& pc, int argc, char** argv) {
  auto owner = std::make_unique<Vordane>();
  Vordane& v = *owner;
  v.pc = &pc;
  driver_init(v.bmus, pc);
  v.ALP = 1;
  v.ACP = 0;
  try {
    startup(v, argc, argv);
    runmodes(v);
  } catch (const VordaneExit&) {
  } catch (const PcPowerOff&) {
    // The PC is off: nothing more is shown, printed or written, but no
    // handler of this program may stay on the interrupt vectors.
    uninstall_bmus(v.bmus);
  }
  dropbank(v);
  dropsong(v);
  return 0;
}
