// The effects tick by tick: the register writes of one row of voice 0
// (channel 0 of the left chip), checked against tables worked out by hand
// from the note table (C-4 = block 4, F-number 0x157) and the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "rig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Regs = std::vector<std::pair<uint8_t, uint8_t>>;  // register, value

constexpr uint8_t C4 = 0x40;

// Voice 0's writes of each tick of the first row (tempo 6), tick 0 first.
std::vector<Regs> row(const Bytes& cell, uint8_t tempo = 6) {
  Rig r(CARD_SBPRO);
  Bytes p = cell;
  for (uint8_t b : {0xFF, 0x20, 0xFB}) p.push_back(b);
  Bytes img = build({tempo, {0}, {p}, {}});
  play(r, img);
  std::vector<Regs> ticks;
  for (int t = 0; t < tempo; t++) {
    r.ticks(1);
    Regs w;
    for (const Write& x : r.writes())
      if (x.port == 0x220) w.push_back({x.reg, x.value});
    ticks.push_back(w);
  }
  return ticks;
}

// A0 and B0 of a pitch with the key on.
Regs pitch(uint16_t f, uint8_t block) { return {{0xA0, uint8_t(f)}, {0xB0, uint8_t(0x20 | block << 2 | f >> 8)}}; }
Regs keyon(uint16_t f, uint8_t block) {
  Regs w = {{0xB0, 0x00}};
  for (auto x : pitch(f, block)) w.push_back(x);
  return w;
}
Regs keyoff(uint16_t f, uint8_t block) { return {{0xB0, uint8_t(block << 2 | f >> 8)}}; }
Regs level(uint8_t x) { return {{0x43, x}}; }
Regs operator+(Regs a, const Regs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Effects, EachEffectsWritesTickByTick) {
  const Regs none;
  auto vib = [](int pos) { return uint16_t(0x157 + int(15 * std::sin(2 * M_PI * pos / 64))); };
  struct Case {
    const char* what;
    Bytes cell;
    std::vector<Regs> ticks;
  } const cases[] = {
      {"arpeggio 037: +0, +3, +7",
       {0xFA, 0, 0x0, 0x37, 0, C4},
       {keyon(0x157, 4), pitch(0x199, 4), pitch(0x203, 4), pitch(0x157, 4), pitch(0x199, 4), pitch(0x203, 4)}},
      {"slide up 1FF from B-4 carries into the block",
       {0xFA, 0, 0x1, 0xFF, 0, 0x4B},
       {keyon(0x28A, 4), pitch(905, 4), pitch(580, 5), pitch(835, 5), pitch(545, 6), pitch(800, 6)}},
      {"slide down 240 from C-4 borrows from the block",
       {0xFA, 0, 0x2, 0x40, 0, C4},
       // 0x157 - 0x40 = 279 < 512: block 3, doubled (558); 494 < 512: block 2, 988
       {keyon(0x157, 4), pitch(558, 3), pitch(988, 2), pitch(924, 2), pitch(860, 2), pitch(796, 2)}},
      {"vibrato 48F",
       {0xFA, 0, 0x4, 0x8F, 0, C4},
       {keyon(0x157, 4), pitch(vib(8), 4), pitch(vib(16), 4), pitch(vib(24), 4), pitch(vib(32), 4), pitch(vib(40), 4)}},
      {"volume slide A02 from 0x20",
       {0xFA, 0, 0xA, 0x02, 0xFD, 0, 0x20},
       {level(0x20), level(0x22), level(0x24), level(0x26), level(0x28), level(0x2A)}},
      {"volume slide A30 stops at 0",
       {0xFA, 0, 0xA, 0x30, 0xFD, 0, 0x07},
       {level(0x07), level(0x04), level(0x01), level(0x00), level(0x00), level(0x00)}},
      {"set volume C55 after the cell's",
       {0xFA, 0, 0xC, 0x55, 0xFD, 0, 0x20},
       {{{0x43, 0x20}, {0x43, 0x15}}, none, none, none, none, none}},
      {"cut EC3", {0xFA, 0, 0xE, 0xC3, 0, C4}, {keyon(0x157, 4), none, none, keyoff(0x157, 4), none, none}},
      {"delay ED2", {0xFA, 0, 0xE, 0xD2, 0xFD, 0, 0x11, 0, C4},
       {none, none, {{0x43, 0x11}, {0xB0, 0}, {0xA0, 0x57}, {0xB0, 0x31}}, none, none, none}},
      {"delay past the row ED9", {0xFA, 0, 0xE, 0xD9, 0, C4}, {none, none, none, none, none, none}},
      {"retrigger E92",
       {0xFA, 0, 0xE, 0x92, 0, C4},
       {keyon(0x157, 4), none, keyoff(0x157, 4) + pitch(0x157, 4), none, keyoff(0x157, 4) + pitch(0x157, 4), none}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Regs> got = row(c.cell);
    EXPECT_EQ(got, c.ticks);
  }
}

// In a register log, a note-off is the one B0 write of its tick: block and
// F-number kept, key bit clear.
TEST(Effects, NoteOffIsAKeyOffOnItsRowsFirstTick) {
  Rig r(CARD_SBPRO);
  Bytes img = build({6, {0}, {{0, C4, 0xFF, 1, 0, 0x0C, 0xFF, 0x1F, 0xFB}}, {}});
  play(r, img);
  r.ticks(6);
  r.writes();
  r.ticks(1);
  EXPECT_EQ(r.writes(), (std::vector<Write>{{0x220, 0xB0, 0x11}}));
}

TEST(Effects, SlideToTheNoteStopsAtItWithoutAKeyOn) {
  // Row 0 plays C-4; row 1 slides to D-4 (0x182) by 0x10 a tick, tempo 6.
  Rig r(CARD_SBPRO);
  Bytes img = build({6, {0}, {{0, C4, 0xFF, 1, 0xFA, 0, 0x3, 0x10, 0, 0x42, 0xFF, 0x1F, 0xFB}}, {}});
  play(r, img);
  r.ticks(7);
  r.writes();
  std::vector<uint16_t> seen;
  for (int t = 1; t < 6; t++) {
    r.ticks(1);
    for (const Write& w : r.writes()) {
      if (w.reg == 0xA0) seen.push_back(w.value);
      if (w.reg == 0xB0) {
        EXPECT_EQ(w.value & 0x20, 0x20) << "the key stays on";
      }
    }
  }
  // 0x157 + 0x10 a tick: 0x167, 0x177, then the note 0x182, where it stays.
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x67, 0x77, 0x82, 0x82, 0x82}));
}

TEST(Effects, VibratoGoesOnIntoTheNextRow) {
  Rig r(CARD_SBPRO);
  Bytes img = build({3, {0}, {{0xFA, 0, 0x4, 0x8F, 0, C4, 0xFF, 1, 0xFA, 0, 0x4, 0x8F, 0xFF, 0x1F, 0xFB}}, {}});
  play(r, img);
  r.ticks(3);
  r.writes();
  r.ticks(1);  // row 1, tick 0: position 24 (three steps of 8 from the note)
  std::vector<Write> w = r.writes();
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], (Write{0x220, 0xA0, uint8_t(0x157 + int(15 * std::sin(2 * M_PI * 24 / 64)))}));
}

TEST(Effects, JumpAndTicksARowChangeWhatFollows) {
  Rig r(CARD_SBPRO);
  // Pattern 0: row 0 jumps to entry 2 after it, with 3 ticks a row.
  Bytes p0 = {0xFA, 0, 0xB, 0x02, 0xFA, 1, 0xF, 0x03, 0, C4, 0xFF, 0x20, 0xFB};
  Bytes p1 = {2, C4, 0xFF, 0x20, 0xFB}, p2 = {4, C4, 0xFF, 0x20, 0xFB};
  Bytes img = build({6, {0, 1, 2}, {p0, p1, p2}, {}});
  play(r, img);
  r.ticks(1);
  EXPECT_EQ(r.d.ROWWAIT, 3);
  EXPECT_EQ(r.keyons(), std::vector<int>{0});
  r.ticks(3);
  EXPECT_EQ(r.keyons(), std::vector<int>{4});
  EXPECT_EQ(r.d.ORDIDX, 2);
  EXPECT_EQ(r.d.ROWWAIT, 32 * 3) << "3 ticks a row from then on";
}

TEST(Effects, BeatsAMinuteSetTheTimerWhilePlaying) {
  struct Case {
    unsigned bpm, tempo, divisor;
  };
  // 1193182 x 60 / (beats x 4 x ticks a row), rounded; 16 bits at most.
  for (Case c : {Case{120, 6, 24858}, Case{125, 6, 23864}, Case{40, 7, 63920}, Case{300, 3, 19886}, Case{20, 7, 65535}})
    EXPECT_EQ(tempodivisor(c.bpm, c.tempo), c.divisor) << c.bpm << " " << c.tempo;
  Rig r(CARD_SBPRO);
  Bytes img = build({6, {0}, {{0xFA, 0, 0xF, 0x78, 0, C4, 0xFF, 0x20, 0xFB}}, {}});
  play(r, img);
  EXPECT_EQ(r.pc->pit_divisor, 0x5000u);
  r.ticks(1);
  EXPECT_EQ(r.pc->pit_divisor, 24858u);
  // The ticks that follow come 24858 timer clocks apart, in samples of the chip.
  uint64_t from = r.pc->sample;
  r.ticks(120);
  EXPECT_NEAR(double(r.pc->sample - from), 120.0 * 24858 * PC_SAMPLE_RATE / 1193182, 1.0);
  stopmusic(r.d);
  EXPECT_EQ(r.pc->pit_divisor, 0x5000u);
  // A tempo of the song stands past the image and is set at the start.
  img[65520] = 'V', img[65521] = 'X', img[65522] = 125, img[65523] = 0;
  play(r, img);
  EXPECT_EQ(r.pc->pit_divisor, 23864u);
}

}  // namespace
