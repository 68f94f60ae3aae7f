// The play commands and the position tracer that lets the screen follow the
// playing row.
//
// The tracer steps by the same rules as the driver, so the screen shows what
// is heard: an order index at or past the order length goes on at entry 0,
// and with no order entry at all nothing plays and the tracer stands still.
#include <cstring>

#include "editor/vordane.h"

namespace {

void saveposition(Vordane& v) {
  v.OLDPAT = v.PAT;
  v.OLDORD = v.ORD;
  v.OLDTRAK = v.TRAK;
  v.TRT = 0;
}

// Stores the pattern buffer, keeping it when the store refuses its edits, so
// that play gives them back instead of the stored version.
void storebuffer(Vordane& v) {
  v.KEPT = !keeppattern(v);
  if (v.KEPT) {
    std::memcpy(v.KEPTPAT, v.pat, sizeof v.pat);
    v.KEPTJUMP = v.JUMP;
    v.KEPTJUMPT = v.JUMPT;
  }
}

// The order index play goes on at after order index `at`.
uint8_t nextorder(const Vordane& v, unsigned at) {
  return at < orderlength(v) && v.ord[at] != 255 ? uint8_t(at) : 0;
}

// The row's effects as the driver takes them: ticks a row from this row on,
// and the order entry a jump goes on at after it.
void rowfx(Vordane& v) {
  v.TRJUMP = 0xFF;
  for (int voice = 0; voice < 18; voice++) {
    const uint8_t* e = cellfx(v, v.PAT, voice, v.TRAK);
    if (!e) continue;
    if (e[0] == 0xF && e[1] != 0 && e[1] < 0x20) v.TRTEMPO = e[1];
    if (e[0] == 0xB) v.TRJUMP = e[1] & 0x7F;
  }
}

}  // namespace

void compileplay(Vordane& v) {
  v.TRAK = 0;
  getpattern(v);
  putins(v);
  putpat(v);
  putpatc(v);
  putord(v);
  putordc(v);
  compilesong(v, v.MUSB.get());
}

void playwhole(Vordane& v) {
  saveposition(v);
  storebuffer(v);
  v.PAT = v.ord[0];
  v.ORD = 0;
  compileplay(v);
  playsong(v, 0);
}

void playpattern(Vordane& v) {
  saveposition(v);
  uint8_t keptjumpt = v.JUMPT;
  v.JUMPT = 0;
  storebuffer(v);
  if (v.KEPT) v.KEPTJUMPT = keptjumpt;
  uint8_t keptord = v.ord[0];
  v.ord[0] = v.PAT;
  v.ORD = 0;
  compileplay(v);
  playsong(v, 0);
  v.ord[0] = keptord;
  v.JUMPT = keptjumpt;
  putpat(v);
  putord(v);
}

void playorder(Vordane& v) {
  saveposition(v);
  storebuffer(v);
  // An entry behind the order list is not in the play image: the driver
  // starts at entry 0, and so does the screen.
  if (orderlength(v) > 0) v.ORD = nextorder(v, v.ORD);
  v.PAT = v.ord[v.ORD] & 127;
  compileplay(v);
  playsong(v, v.ORD);
}

void playsong(Vordane& v, uint8_t start) {
  Driver& d = v.bmus;
  livestop(v);
  pc_setvect(*v.pc, 0x1C, PcVector{traceint, &v});
  d.BMUSON = 0;
  v.TRTEMPO = v.TEMPO;
  rowfx(v);
  // The status line's order entry is the one play starts at from the first
  // row on, not the cursor's until the second.
  putstat(v);
  musicat(d, v.MUSB.get());
  setorder(d, start);
  d.ALLOWI = 1;
  d.BMUSON = 1;
  // Any key stops play, but mute and solo, which act on what is heard.
  while (voicekey(v, getch2(v))) {
  }
  d.ALLOWI = 0;
  stopmusic(d);
  nullify_1c(d);
  v.PAT = v.OLDPAT;
  v.ORD = v.OLDORD;
  v.TRAK = v.OLDTRAK;
  getpattern(v);
  if (v.KEPT) {
    std::memcpy(v.pat, v.KEPTPAT, sizeof v.pat);
    v.JUMP = v.KEPTJUMP;
    v.JUMPT = v.KEPTJUMPT;
    v.KEPT = 0;
  }
  putpat(v);
  putord(v);
  putstat(v);
}

void traceint(void* data) {
  Vordane& v = *static_cast<Vordane*>(data);
  v.TRT++;
  if (v.TRT < v.TRTEMPO) return;
  v.TRT = 0;
  if (orderlength(v) == 0) return;
  if (v.TRJUMP != 0xFF) {
    v.ORD = nextorder(v, v.TRJUMP);
    v.TRAK = 0;
    v.PAT = v.ord[v.ORD] & 127;
    getpattern(v);
    putord(v);
    putordc(v);
  } else if (v.TRAK == v.JUMP) {
    v.ORD = v.JUMPT == 255 ? nextorder(v, v.ORD + 1u) : nextorder(v, v.JUMPT);
    v.TRAK = 0;
    v.PAT = v.ord[v.ORD] & 127;
    getpattern(v);
    putord(v);
    putordc(v);
  } else {
    v.TRAK++;
  }
  rowfx(v);
  putpat(v);
  putpatc(v);
  putstat(v);
}
