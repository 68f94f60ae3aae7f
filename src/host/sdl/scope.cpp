#include "host/sdl/scope.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t BACK = 0xFF555555;   // the page frame's dark grey
constexpr uint32_t FACE = 0xFF000000;
constexpr uint32_t AXIS = 0xFF1C1C1C;
constexpr uint32_t EVEN = 0xFF55FF55;   // the pattern view's voice colours
constexpr uint32_t ODD = 0xFFFF5555;
constexpr uint32_t DIM = 0xFF555555;    // a voice left out of the mix
constexpr uint32_t LABEL = 0xFFAAAAAA;

constexpr int ROWS = 9, MARGIN = 8, CELL_W = 100, CELL_H = 44, TOP = 2;

}  // namespace

void scope_take(void* data, const int16_t* voices, size_t n) {
  ScopeRing& r = *static_cast<ScopeRing*>(data);
  std::lock_guard<std::mutex> g(r.lock);
  // Only the newest frames count; the ring's end cuts the rest in two runs.
  if (n > SCOPE_RING) {
    voices += (n - SCOPE_RING) * CARD_VOICE_VALUES;
    r.written += n - SCOPE_RING;
    n = SCOPE_RING;
  }
  size_t at = size_t(r.written % SCOPE_RING);
  size_t first = std::min(n, SCOPE_RING - at);
  for (size_t v = 0; v < CARD_VOICES; v++) {
    int16_t* to = r.samples[v];
    const int16_t* from = voices + 2 * v + (r.right >> v & 1);
    for (size_t i = 0; i < first; i++) to[at + i] = from[i * CARD_VOICE_VALUES];
    for (size_t i = first; i < n; i++) to[i - first] = from[i * CARD_VOICE_VALUES];
  }
  r.written += n;
}

namespace {

constexpr size_t NEED = SCOPE_SPAN + SCOPE_SEARCH + 1;  // samples a trace may be taken from
constexpr size_t NEED_ROUND = (NEED + 15) / 16 * 16;   // in whole vector registers

// Every sample within -128..127, the samples of one pixel around the
// middle line: the magnitudes ORed together, over a length the compiler
// does in vector registers.
bool still(const int16_t* w) {
  int16_t bits = 0;
  for (size_t i = 0; i < NEED_ROUND; i++) bits |= int16_t(w[i] ^ (w[i] >> 15));
  return bits < 128;
}

// Each voice's own speaker: the left when it has both.
uint32_t right_voices(const ScopeView& v) {
  uint32_t right = 0;
  for (int voice = 0; voice < v.voices; voice++)
    if (!(v.chips[voice] & 1) && (v.chips[voice] & 2)) right |= 1u << voice;
  return right;
}

}  // namespace

void scope_speakers(ScopeRing& r, const ScopeView& v) {
  std::lock_guard<std::mutex> g(r.lock);
  r.right = right_voices(v);
}

void scope_look(ScopeRing& r, ScopeView& v) {
  static_assert(NEED < SCOPE_RING);
  static_assert(SCOPE_SHIFT == 8, "still() knows the samples of the middle pixel");
  constexpr int PER = SCOPE_SPAN / SCOPE_COLUMNS;
  // Rounded: an operator at rest (0 and -1) is a still line.
  constexpr int HALF = 1 << (SCOPE_SHIFT - 1);
  auto pixel = [](int sample) { return int8_t(std::clamp((sample + HALF) >> SCOPE_SHIFT, -SCOPE_REACH, SCOPE_REACH)); };
  int16_t s[CARD_VOICES][NEED_ROUND];
  size_t have;
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.right = right_voices(v);
    have = size_t(std::min<uint64_t>(r.written, NEED));
    size_t from = size_t((r.written - have) % SCOPE_RING);
    size_t first = std::min(have, SCOPE_RING - from);
    for (int voice = 0; voice < v.voices; voice++) {
      const int16_t* ring = r.samples[voice];
      std::memcpy(s[voice], ring + from, first * sizeof s[0][0]);
      std::memcpy(s[voice] + first, ring, (have - first) * sizeof s[0][0]);
      std::memset(s[voice] + have, 0, (NEED_ROUND - have) * sizeof s[0][0]);
    }
  }
  for (int voice = 0; voice < v.voices; voice++) {
    const int16_t* w = s[voice];
    // A voice at rest (or barely sounding) is the middle line wherever its
    // trace would start.
    if (still(w)) {
      std::memset(v.low[voice], 0, sizeof v.low[voice]);
      std::memset(v.high[voice], 0, sizeof v.high[voice]);
      continue;
    }
    // The latest rising zero crossing with a whole trace after it.
    size_t at = have > SCOPE_SPAN ? have - SCOPE_SPAN : 0;
    for (size_t p = at; p >= 1 && p + SCOPE_SPAN <= have; p--)
      if (w[p - 1] < 0 && w[p] >= 0) {
        at = p;
        break;
      }
    for (int c = 0; c < SCOPE_COLUMNS; c++) {
      int lo = 0, hi = 0;
      size_t i = at + size_t(c * PER);
      if (i + PER <= have) {
        lo = hi = w[i];
        for (int k = 1; k < PER; k++) {
          lo = std::min(lo, int(w[i + size_t(k)]));
          hi = std::max(hi, int(w[i + size_t(k)]));
        }
      }
      v.low[voice][c] = pixel(lo);
      v.high[voice][c] = pixel(hi);
    }
  }
}

namespace {

void fill(uint32_t* px, int x, int y, int w, int h, uint32_t colour) {
  for (int r = y; r < y + h; r++) std::fill(px + r * SCOPE_PANEL_W + x, px + r * SCOPE_PANEL_W + x + w, colour);
}

// Text drawn over what is there, only inside `clip`.
void text(uint32_t* px, const Font& font, int x, int y, const char* s, uint32_t colour, const ScopeCell& clip) {
  int top = std::max(y, clip.y), bottom = std::min(y + FONT_HEIGHT, clip.y + clip.h);
  for (; *s; s++, x += 8) {
    int from = std::max(x, clip.x), to = std::min(x + 8, clip.x + clip.w);
    for (int r = top; r < bottom; r++) {
      uint8_t bits = font.glyph[uint8_t(*s)][r - y];
      for (int c = from; c < to; c++)
        if (bits & (0x80 >> (c - x))) px[r * SCOPE_PANEL_W + c] = colour;
    }
  }
}

// The part of a voice's scope that changed since `was`: the columns whose
// trace moved, from the highest to the lowest line either trace reaches
// there. Empty (w 0) when nothing did.
ScopeCell changed_part(const ScopeView& v, const ScopeView& was, int voice, const ScopeCell& cell, int left, int per,
                       int mid) {
  int first = -1, last = -1, top = SCOPE_PANEL_H, bottom = -1;
  for (int c = 0; c < SCOPE_COLUMNS; c++) {
    if (v.low[voice][c] == was.low[voice][c] && v.high[voice][c] == was.high[voice][c]) continue;
    if (first < 0) first = c;
    last = c;
    top = std::min({top, mid - v.high[voice][c], mid - was.high[voice][c]});
    bottom = std::max({bottom, mid - v.low[voice][c], mid - was.low[voice][c]});
  }
  if (first < 0) return ScopeCell{cell.x, cell.y, 0, 0};
  return ScopeCell{left + first * per, top, (last - first + 1) * per, bottom - top + 1};
}

}  // namespace

ScopeCell scope_cell(const ScopeView& v, int voice) {
  // Two columns, even voices (the left speaker's) and odd ones; one wide
  // column on a one-chip card.
  bool two = v.voices > ROWS;
  int slot = two ? voice : 2 * voice;
  return ScopeCell{MARGIN + (two ? (slot % 2) * CELL_W : 0), TOP + (slot / 2) * CELL_H, (two ? CELL_W : 2 * CELL_W) - 1,
                   CELL_H - 1};
}

int scope_draw(const ScopeView& v, const ScopeView* was, const Font& font, uint32_t* px, ScopeCell* out) {
  if (was && was->voices != v.voices) was = nullptr;
  if (!was) fill(px, 0, 0, SCOPE_PANEL_W, SCOPE_PANEL_H, BACK);
  int count = 0;
  for (int voice = 0; voice < v.voices; voice++) {
    bool silent = v.silent >> voice & 1;
    ScopeCell cell = scope_cell(v, voice);
    int mid = cell.y + CELL_H / 2;
    int per = cell.w / SCOPE_COLUMNS;
    int left = cell.x + (cell.w - per * SCOPE_COLUMNS) / 2;
    // Drawn anew: the whole scope when it was not there or its voice came
    // into or out of the mix, else only the part whose trace moved.
    ScopeCell part = cell;
    if (was && silent == bool(was->silent >> voice & 1)) {
      part = changed_part(v, *was, voice, cell, left, per, mid);
      if (part.w == 0) continue;
    }
    // Line by line, each pixel once: the trace's columns are a pixel or two
    // wide, too narrow to fill one by one.
    uint32_t colour = silent ? DIM : voice % 2 == 0 ? EVEN : ODD;
    int top[SCOPE_PANEL_W], bottom[SCOPE_PANEL_W];  // the trace's lines in each pixel column of the part
    for (int x = 0; x < part.w; x++) {
      int c = part.x + x - left;
      c = c < 0 ? -1 : c / per;
      bool in = c >= 0 && c < SCOPE_COLUMNS;
      top[x] = in ? mid - v.high[voice][c] : SCOPE_PANEL_H;
      bottom[x] = in ? mid - v.low[voice][c] : -1;
    }
    for (int y = part.y; y < part.y + part.h; y++) {
      uint32_t* row = px + y * SCOPE_PANEL_W + part.x;
      const uint32_t back = y == mid ? AXIS : FACE;
      for (int x = 0; x < part.w; x++) row[x] = top[x] <= y && y <= bottom[x] ? colour : back;
    }
    char number[3] = {char('0' + voice / 10), char('0' + voice % 10), 0};
    text(px, font, cell.x + 2, cell.y + 2, number, silent ? DIM : LABEL, part);
    if (silent) text(px, font, cell.x + cell.w - 2 - 4 * 8, cell.y + 2, "MUTE", LABEL, part);
    out[count++] = part;
  }
  return count;
}
