// The scope panel beside the page: one small oscilloscope per voice the card
// has (18 on the two-chip card, 9 on one chip), from the frames the audio
// device was given, each trace started at a rising zero crossing, with the
// voice's number and whether it is left out of the mix.
//
// The audio callback puts each voice's part of its frames into a ring; the
// window's thread looks at the newest of them once a display frame and
// draws the panel into pixels of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "host/font.h"
#include "pc/card.h"

constexpr int SCOPE_PANEL_W = 208;  // beside the 640 x 400 page, as high
constexpr int SCOPE_PANEL_H = 400;
constexpr size_t SCOPE_RING = 4096;   // frames kept: about 82 ms
constexpr int SCOPE_COLUMNS = 96;     // a trace's width in pixels
constexpr int SCOPE_SPAN = 5 * SCOPE_COLUMNS;  // samples a trace shows: about 10 ms
constexpr int SCOPE_SEARCH = 1024;    // how far back a trigger is looked for: a period of 49 Hz
constexpr int SCOPE_SHIFT = 8;        // a sample to pixels: an operator's full swing (+-4084) is +-16
constexpr int SCOPE_REACH = 19;       // pixels a trace reaches above and below its middle line

// Each voice's own speaker apart, so that a trace reads one run of samples.
struct ScopeRing {
  std::mutex lock;
  uint64_t written;  // frames taken so far
  uint32_t right;    // the voices taken from the right speaker
  int16_t samples[CARD_VOICES][SCOPE_RING];
};

// What the panel shows, worked out by scope_look.
struct ScopeView {
  int voices;                      // scopes: 18, 9, or 0 with no card
  uint8_t chips[CARD_VOICES];      // the card's voice_chips
  uint32_t silent;                 // the card's silent_voices
  // Each column's lowest and highest sample, in pixels above the middle
  // line: a trace that moves less than a pixel is drawn no more.
  int8_t low[CARD_VOICES][SCOPE_COLUMNS];
  int8_t high[CARD_VOICES][SCOPE_COLUMNS];
};

// The audio callback's: n frames of CARD_VOICE_VALUES. `ring` is a ScopeRing.
void scope_take(void* ring, const int16_t* voices, size_t n);

// Which speaker of each voice the ring keeps from the next frames on, from
// the voices and chips of `v` (scope_look keeps it up to date after).
void scope_speakers(ScopeRing& r, const ScopeView& v);

// The newest frames of the ring, voice by voice: each voice's own speaker
// (the left when it has both), from its last rising zero crossing that
// leaves a whole trace (else the newest samples). The voices, chips and
// silent fields are the caller's.
void scope_look(ScopeRing& r, ScopeView& v);

// Where a voice's scope stands in the panel.
struct ScopeCell {
  int x, y, w, h;
};
ScopeCell scope_cell(const ScopeView& v, int voice);

// The panel, SCOPE_PANEL_W x SCOPE_PANEL_H pixels, ARGB: whole, or with
// `was` (what the pixels show) only what changed: of a scope whose voice
// came into or out of the mix all of it, of the others the part their
// traces moved in. The rectangles drawn over go to `out` (room for
// CARD_VOICES), one a scope drawn; returns how many. Drawn whole, the
// background around the scopes is drawn too, and not among them.
int scope_draw(const ScopeView& v, const ScopeView* was, const Font& font, uint32_t* pixels, ScopeCell* out);
