// The undo history: every key's change to the song or the bank, recorded as
// the bytes it replaced in the images of both, with the cursors before and
// after it. The mark of unsaved changes and the bank written at every change
// follow from the same images.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/modes.h"
#include "editor/vordane.h"

namespace {

constexpr int MAXPACKED = 4674;  // the longest packed pattern
constexpr uint64_t COPYDELAY = uint64_t(30 * PC_SAMPLE_RATE);  // 30 s of machine time

void put16(uint8_t* at, uint16_t x) {
  at[0] = uint8_t(x);
  at[1] = uint8_t(x >> 8);
}

uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

Cursors cursorsnow(Vordane& v) {
  return Cursors{v.MODE, uint8_t(v.ALP == 0), v.PAT,  v.TRAK,   v.CV,    v.ORD,
                 v.INSB, v.INSO,              v.INSC, v.BFIRST, v.BPLACE};
}

// The browser's cursor on a record that exists.
void clampbrowser(Vordane& v) {
  if (v.BFIRST >= v.NOIS) v.BFIRST = uint16_t((v.NOIS - 1) / 266 * 266);
  if (v.BPLACE >= 266 || v.BFIRST + v.BPLACE >= v.NOIS) v.BPLACE = uint16_t(v.NOIS - v.BFIRST - 1);
}

// In the bank browser the mode stays; a song step brings the pattern of its
// change back into the pattern buffer.
void setcursors(Vordane& v, const Cursors& c, bool song) {
  if (v.ALP) v.MODE = c.MODE;
  v.TRAK = c.TRAK;
  v.CV = c.CV;
  v.ORD = c.ORD;
  v.INSB = c.INSB;
  v.INSO = c.INSO;
  v.INSC = c.INSC;
  if (song) {
    v.PAT = c.PAT;
    getpattern(v);
  }
  if (!v.ALP) {
    if (c.BROWSER) {
      v.BFIRST = c.BFIRST;
      v.BPLACE = c.BPLACE;
    }
    clampbrowser(v);
  }
}

std::vector<uint8_t>& area(Image& img, Area a) {
  switch (a) {
    case AREAHEAD:
      return img.head;
    case AREASTORE:
      return img.store;
    case AREATRAILER:
      return img.trailer;
    default:
      return img.bank;
  }
}

// The bytes between the common beginning and the common end of two images
// of one area.
void diff(Area a, const std::vector<uint8_t>& was, const std::vector<uint8_t>& is, Step& s) {
  if (was == is) return;
  size_t n = std::min(was.size(), is.size());
  size_t pre = size_t(std::mismatch(was.begin(), was.begin() + long(n), is.begin()).first - was.begin());
  size_t post = 0;
  while (post < n - pre && was[was.size() - 1 - post] == is[is.size() - 1 - post]) post++;
  Hunk h{a, uint32_t(pre), std::vector<uint8_t>(was.begin() + long(pre), was.end() - long(post)),
         std::vector<uint8_t>(is.begin() + long(pre), is.end() - long(post))};
  s.hunks.push_back(std::move(h));
}

// What a block of n bytes takes from the heap: the allocator's header and
// its rounding to 16 bytes, 32 at the least (glibc's malloc; others are
// alike).
size_t heapbytes(size_t n) { return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15)); }

// A step's whole cost: the step in its list, its table of hunks, and each
// hunk's two blocks of bytes, as allocated.
size_t stepbytes(const Step& s) {
  size_t n = sizeof(Step) + heapbytes(s.hunks.capacity() * sizeof(Hunk));
  for (const Hunk& h : s.hunks) n += heapbytes(h.before.capacity()) + heapbytes(h.after.capacity());
  return n;
}

// Replaces the bytes a hunk covers in one direction.
void apply(Image& img, const Hunk& h, bool undo) {
  std::vector<uint8_t>& b = area(img, h.area);
  const std::vector<uint8_t>& out = undo ? h.after : h.before;
  const std::vector<uint8_t>& in = undo ? h.before : h.after;
  auto at = b.begin() + long(h.at);
  at = b.erase(at, at + long(out.size()));
  b.insert(at, in.begin(), in.end());
}

// The song of an image becomes the program's.
void putsong(Vordane& v, const Image& img) {
  const uint8_t* h = img.head.data();
  v.TEMPO = h[HEADTEMPO];
  std::memcpy(v.ord, h + HEADORD, 128);
  std::memcpy(v.insn, h + HEADINSN, 512);
  std::memcpy(v.ins, h + HEADINS, 704);
  for (int p = 0; p < 128; p++) v.PATOFF[p] = get16(h + HEADPATOFF + 2 * p);
  v.SIZE = uint32_t(get16(h + HEADSIZE) | get16(h + HEADSIZE + 2) << 16);
  std::memcpy(v.MUSM.get(), img.store.data(), img.store.size());
  std::memset(v.MUSM.get() + img.store.size(), 0, STOREUSE - img.store.size());
  readtrailer(v, img.trailer.data(), img.trailer.size());
}

void putbank(Vordane& v, const Image& img) {
  v.NOIS = get16(img.bank.data());
  std::memcpy(v.SAVINS.get(), img.bank.data() + 2, img.bank.size() - 2);
}

bool songdiffers(const Image& a, const Image& b) { return a.head != b.head || a.store != b.store || a.trailer != b.trailer; }

// The mark follows the song: set while it differs from its file. A song
// back at its saved state needs no recovery copy any more.
void followmark(Vordane& v) {
  uint8_t unsaved = songdiffers(v.now, v.saved);
  if (!unsaved) v.copydue = 0;
  if (unsaved == v.UNSAVED) return;
  v.UNSAVED = unsaved;
  telltitle(v);
  if (unsaved)
    putmark(v);
  else
    putunmark(v);
}

// A change of the song wants a recovery copy, 30 seconds on.
void copylater(Vordane& v) {
  if (v.copydue == 0 && !v.copyname.empty()) v.copydue = v.pc->sample + COPYDELAY;
}

void record(Vordane& v, Step&& s) {
  v.historybytes += s.bytes;
  v.undo.push_back(std::move(s));
  for (const Step& r : v.redo) v.historybytes -= r.bytes;
  v.redo.clear();
  while (v.historybytes > v.HISTORYMAX && v.undo.size() > 1) {
    v.historybytes -= v.undo.front().bytes;
    v.undo.pop_front();
  }
}

// Undo (from the undo list) or redo (from the redo list) the last step.
void takestep(Vordane& v, bool undo) {
  auto& from = undo ? v.undo : v.redo;
  if (from.empty()) return;
  Step s = std::move(from.back());
  bool song = false, bank = false;
  for (const Hunk& h : s.hunks) (h.area == AREABANK ? bank : song) = true;
  // In the bank browser a song step waits until the browser is left.
  if (song && v.ALP == 0) {
    from.back() = std::move(s);
    return;
  }
  from.pop_back();
  for (auto h = s.hunks.rbegin(); h != s.hunks.rend(); ++h) apply(v.now, *h, undo);
  if (song) putsong(v, v.now);
  if (bank) putbank(v, v.now);
  setcursors(v, undo ? s.before : s.after, song);
  v.at = cursorsnow(v);
  if (undo)
    v.redo.push_back(std::move(s));
  else
    v.undo.push_back(std::move(s));
  if (bank) keepbank(v);
  if (song) copylater(v);
  followmark(v);
}

}  // namespace

void songimage(Vordane& v, Image& img, bool buffer) {
  uint16_t patoff[128];
  std::memcpy(patoff, v.PATOFF, sizeof patoff);
  uint32_t size = v.SIZE;
  // The edits in the pattern buffer, where a store would put them; edits
  // that do not fit into the store stay out, as out of every save. Without
  // any, only the bytes the patterns hold are copied: this runs before
  // every key.
  if (buffer && patedited(v)) {
    img.store.assign(v.MUSM.get(), v.MUSM.get() + STOREUSE);
    uint8_t packed[MAXPACKED];
    uint16_t n = compilepat(v, packed);
    replacepat(img.store.data(), patoff, &size, v.PAT, packed, n);
    img.store.resize(storeend(img.store.data(), patoff, STOREUSE));
  } else {
    img.store.assign(v.MUSM.get(), v.MUSM.get() + storeend(v.MUSM.get(), patoff, STOREUSE));
  }
  img.head.resize(HEADBYTES);
  uint8_t* h = img.head.data();
  h[HEADTEMPO] = v.TEMPO;
  std::memcpy(h + HEADORD, v.ord, 128);
  std::memcpy(h + HEADINSN, v.insn, 512);
  std::memcpy(h + HEADINS, v.ins, 704);
  for (int p = 0; p < 128; p++) put16(h + HEADPATOFF + 2 * p, patoff[p]);
  put16(h + HEADSIZE, uint16_t(size));
  put16(h + HEADSIZE + 2, uint16_t(size >> 16));
  img.trailer = songtrailer(v);
}

void bankimage(Vordane& v, Image& img) {
  img.bank.resize(2 + size_t(v.NOIS) * BANKREC);
  put16(img.bank.data(), v.NOIS);
  std::memcpy(img.bank.data() + 2, v.SAVINS.get(), size_t(v.NOIS) * BANKREC);
}

void keepkey(Vordane& v) {
  if (!v.KEEPON) return;
  songimage(v, v.next, true);
  bankimage(v, v.next);
  Step s{v.at, cursorsnow(v), {}, 0};
  diff(AREAHEAD, v.now.head, v.next.head, s);
  diff(AREASTORE, v.now.store, v.next.store, s);
  diff(AREATRAILER, v.now.trailer, v.next.trailer, s);
  diff(AREABANK, v.now.bank, v.next.bank, s);
  s.bytes = stepbytes(s);
  if (!s.hunks.empty()) {
    bool bank = s.hunks.back().area == AREABANK, song = s.hunks.front().area != AREABANK;
    std::swap(v.now, v.next);
    record(v, std::move(s));
    if (bank) keepbank(v);
    if (song) copylater(v);
  }
  followmark(v);
  if (!v.copyfailed.empty()) {
    putnotice(v, v.copyfailed.c_str());
    v.copyfailed.clear();
  }
  v.at = cursorsnow(v);
}

void undostep(Vordane& v) {
  if (v.KEEPON) takestep(v, true);
}

void redostep(Vordane& v) {
  if (v.KEEPON) takestep(v, false);
}

void keepbank(Vordane& v) {
  if (writebank(v, *v.pc)) return;
  if (v.BANKBUSY) {
    putnotice(v, "  Bank in use by another editor: not saved");
    return;
  }
  putnotice(v, ("  Bank not saved: " + bankreason(v)).c_str());
}

void keepsaved(Vordane& v) {
  if (!v.KEEPON) return;
  // What the file now holds: without edits the full store refused.
  songimage(v, v.saved, false);
  if (!v.copyname.empty()) pc_dos_delete(*v.pc, v.copyname.c_str());
  v.copydue = 0;
}

void keepstart(Vordane& v) {
  v.KEEPON = 1;
  v.keywait = keepwait;
  songimage(v, v.now, true);
  bankimage(v, v.now);
  v.saved = v.now;
  v.at = cursorsnow(v);
  // The recovery copy is the first editor's when another has the song open:
  // this one neither offers nor writes it.
  if (v.SONGBUSY) return;
  v.copyname = copypath(v);
  recoverstart(v);
}
