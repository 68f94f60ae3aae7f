// Live play: the song or a pattern plays on while the keys edit it. The
// driver plays an image of its own; after each key the song is built again
// into the other buffer and handed over, and the driver moves to it at its
// next tick where it has got to. The tracer reads the row from the driver,
// so it never strays from what is heard, and leaves the cursor and the
// pattern buffer to the user unless follow or record stands.
#include <cstring>

#include "driver/inner.h"
#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/cells.h"
#include "screen/keycodes.h"

namespace {


// The buffer the driver does not play: a pending one it has not taken may
// be built again.
uint8_t* freebuffer(Vordane& v) {
  for (auto& b : v.LIVEBUF)
    if (!b) b.reset(new uint8_t[65536]());
  return v.bmus.IMAGE == v.LIVEBUF[0].get() ? v.LIVEBUF[1].get() : v.LIVEBUF[0].get();
}

// The song as the store holds it, with the pattern buffer, the looped
// pattern as the only order entry. A buffer the store refuses is not heard.
void build(Vordane& v, uint8_t* image) {
  storepattern(v);
  if (v.LIVE != 2) {
    compilesong(v, image);
    return;
  }
  uint8_t kept[sizeof v.ord];
  std::memcpy(kept, v.ord, sizeof v.ord);
  v.ord[0] = v.LIVELOOP;
  v.ord[1] = 255;
  compilesong(v, image);
  std::memcpy(v.ord, kept, sizeof v.ord);
}

bool shown(const Vordane& v) { return v.MODE == PATTERNMODE && v.ACP == 1; }

// The play mark drawn by the marker strip's attributes alone, every row of
// it: the help page puts back a screen with the mark where it was.
void putplaymark(Vordane& v) {
  for (int t = 0; t < 32; t++)
    for (int c = 1; c <= 3; c++) cell(v, 16 + t, c)[1] = stripattr(v, t);
}

// The view and the cursor to the playing row; a buffer the store refuses
// keeps its pattern in view.
void follow(Vordane& v) {
  if (v.LIVEPAT != v.PAT) {
    if (!storepattern(v)) return;
    v.PAT = v.LIVEPAT;
    getpattern(v);
  }
  if (v.LIVEROW < 32) v.TRAK = v.LIVEROW;
  if (v.LIVE == 1) v.ORD = v.LIVEORD;
}

// INT 1Ch while live play runs.
void liveint(void* data) {
  Vordane& v = *static_cast<Vordane*>(data);
  Driver& d = v.bmus;
  if (!d.PLAYING || !d.IMAGE) {
    // Stopped by "0", or a broken stream.
    d.ALLOWI = 0;
    v.LIVE = 0;
    if (shown(v) && v.INFILTER) putpat(v), putpatc(v);
    return;
  }
  int row = playingrow(d);
  if (row < 0) return;
  uint8_t pat = uint8_t(d.IMAGE[d.ORDTAB + d.ORDIDX] & 127);
  bool moved = row != v.LIVEROW || pat != v.LIVEPAT || d.ORDIDX != v.LIVEORD;
  v.LIVEPAT = pat;
  v.LIVEROW = uint8_t(row);
  v.LIVEORD = uint8_t(d.ORDIDX);
  // Only the mode loop's wait lets the view change: a field, a question or
  // the help page over it stays as it is.
  if (!shown(v) || !v.INFILTER) return;
  if (v.FOLLOW && moved) {
    follow(v);
    putpat(v);
    putpatc(v);
    putstat(v);
    return;
  }
  putplaymark(v);
}

// The order entry the song plays from: the order cursor's when it holds
// the pattern, else the first that does; -1: none.
int startentry(const Vordane& v) {
  unsigned L = orderlength(v);
  if (v.ORD < L && (v.ord[v.ORD] & 127) == v.PAT) return v.ORD;
  for (unsigned i = 0; i < L; i++)
    if ((v.ord[i] & 127) == v.PAT) return int(i);
  return -1;
}

void livestart(Vordane& v, uint8_t mode) {
  if (v.LIVE) livestop(v);
  int entry = 0, row = v.TRAK & 31;
  if (mode == 1) {
    if (orderlength(v) == 0) return;
    entry = startentry(v);
    // A pattern of no entry: the song from its start.
    if (entry < 0) entry = 0, row = 0;
  }
  v.LIVE = mode;
  v.LIVELOOP = v.PAT;
  uint8_t* image = freebuffer(v);
  build(v, image);
  Driver& d = v.bmus;
  pc_setvect(*v.pc, 0x1C, PcVector{liveint, &v});
  d.BMUSON = 0;
  if (musicat(d, image) != DRIVER_PLAYING) {
    v.LIVE = 0;
    nullify_1c(d);
    return;
  }
  setorder(d, entry);
  startrow(d, row);
  v.LIVEROW = 0xFF;
  d.ALLOWI = 1;
  d.BMUSON = 1;
}

}  // namespace

void livestop(Vordane& v) {
  if (!v.LIVE) return;
  Driver& d = v.bmus;
  d.ALLOWI = 0;
  stopmusic(d);
  nullify_1c(d);
  v.LIVE = 0;
  v.LIVEROW = 0xFF;
}

void livekey(Vordane& v, uint16_t key) {
  switch (key) {
    case KEY_ALT_F5:
    case KEY_CTRL_F5:
      if (v.LIVE == 1)
        livestop(v);
      else
        livestart(v, 1);
      break;
    case KEY_ALT_F6:
    case KEY_CTRL_F6:
      if (v.LIVE == 2)
        livestop(v);
      else
        livestart(v, 2);
      break;
    case KEY_ESC:
      livestop(v);
      break;
    case KEY_ALT_F:
      v.FOLLOW = !v.FOLLOW;
      puttitle(v);
      break;
    case KEY_ALT_R:
      v.REC = !v.REC;
      puttitle(v);
      break;
  }
}

bool livenote(Vordane& v, uint16_t key) {
  if (!v.LIVE || !v.REC) return false;
  int octave, semitone;
  bool midi = midinote(v, key, &octave, &semitone);
  if (!midi) {
    int i = notekey(v, key);
    if (i < 0) return false;
    octave = v.OCT + i / 12;
    semitone = i % 12;
  }
  int row = playingrow(v.bmus);
  if (row < 0 || row > 31) row = v.LIVEROW < 32 ? v.LIVEROW : 0;
  if (v.LIVEPAT != v.PAT) {
    if (!keeppattern(v)) return true;
    v.PAT = v.LIVEPAT;
    getpattern(v);
  }
  v.TRAK = uint8_t(row);
  uint8_t* c = &v.pat[(v.CV % 18) * 96 + row * 3];
  if (midi && v.pc->midi_velocity) c[2] = velocitylevel(v.MVEL);
  uint8_t ins = uint8_t((v.INSB + v.INSO) & 63);
  set_timbre(v.bmus, v.CV, v.ins[ins]);
  noteon(v.bmus, v.CV, octave, semitone);
  c[0] = uint8_t((octave << 4) | semitone);
  if (v.pc->note_instrument) c[1] = ins;
  return true;
}

void liveedited(Vordane& v) {
  if (!v.LIVE || !v.bmus.PLAYING) return;
  uint8_t* image = freebuffer(v);
  build(v, image);
  swapimage(v.bmus, image);
}
