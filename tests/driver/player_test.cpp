/*
 * Plays small hand-built song images on the emulated PC and checks the driver's order stepping,
 * row waits, freeze, stop, fade, tick waits and timer install. A test usually builds an image,
 * hands it to play, advances time with r.ticks and then compares register writes, key-ons or
 * driver fields. Reading r.writes() or r.keyons() empties what was recorded, so a bare r.writes()
 * call discards earlier output before the part being measured.
 */
#include <gtest/gtest.h>

#include "rig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Voices = std::vector<int>;

// A pattern that keys voice v on in its first row and lasts `rows` rows.
Bytes marker(uint8_t v, uint8_t rows = 1, Bytes close = {0xFB}) {
  // 0xFF waits the given number of rows. The closing 0xFB ends the pattern; 0xFC with a number in
  // its place jumps along the order.
  Bytes p = {v, 0x40, 0xFF, rows};
  for (uint8_t b : close) p.push_back(b);
  return p;
}


struct Calls {
  int n = 0;
};
void count_1c(void* data) { static_cast<Calls*>(data)->n++; }

TEST(Player, StartsAtTheOrderEntrySetBeforeTheFirstTick) {
  Rig r(CARD_SBPRO);
  Bytes img = build({7, {0, 1, 2, 3}, {marker(0), marker(2), marker(4), marker(6)}, {}});
  play(r, img, 3);
  // Starting the song keys nothing on; the first row sounds at the next tick.
  EXPECT_TRUE(r.keyons().empty());
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{6});
  EXPECT_EQ(r.d.ORDIDX, 3);
}

TEST(Player, RowWaitsSkipCountTimesTempo) {
  Rig r(CARD_SBPRO);
  Bytes img = build({7, {0}, {{0, 0x40, 0xFF, 4, 2, 0x40, 0xFF, 28, 0xFB}}, {}});
  play(r, img);
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{0});
  // 4 rows at 7 ticks is 28. The tick that plays a row loads the wait, so 27 more are silent and
  // the 28th plays voice 2.
  EXPECT_EQ(r.d.ROWWAIT, 28);
  r.ticks(27);
  EXPECT_TRUE(r.keyons().empty());
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{2});
}

TEST(Player, EndAndJumpMoveAlongTheOrderInTheSameTick) {
  Rig r(CARD_SBPRO);
  // Tempo 1 makes a row last one tick. Entry 0 jumps to entry 2, so voice 2 is never heard, and
  // the end of the last entry wraps to entry 0.
  Bytes img = build({1, {0, 1, 2}, {marker(0, 1, {0xFC, 2}), marker(2), marker(4)}, {}});
  play(r, img);
  struct Step {
    int voice, ordidx;
  };
  for (Step s : {Step{0, 0}, Step{4, 2}, Step{0, 0}, Step{4, 2}}) {
    r.ticks(1);
    EXPECT_EQ(r.keyons(), Voices{s.voice});
    EXPECT_EQ(r.d.ORDIDX, s.ordidx);
  }
}

TEST(Player, BmusonZeroFreezesWhileTicksAndUserTickGoOn) {
  Rig r(CARD_SBPRO);
  Bytes img = build({7, {0}, {{0, 0x40, 0xFF, 1, 2, 0x40, 0xFF, 31, 0xFB}}, {}});
  Calls calls;
  pc_setvect(*r.pc, 0x1C, PcVector{count_1c, &calls});
  r.d.ALLOWI = 1;
  play(r, img);
  r.ticks(3);
  r.writes();
  uint16_t wait = r.d.ROWWAIT, pos = r.d.MUSPOS;
  uint8_t counter = r.d.COUNTER;
  uint64_t eoi = r.pc->eoi_count;
  r.d.BMUSON = 0;
  r.ticks(50);
  EXPECT_EQ(r.d.ROWWAIT, wait);
  EXPECT_EQ(r.d.MUSPOS, pos);
  // COUNTER is 8 bits wide, so the difference is cut to 8 bits to survive a wrap.
  EXPECT_EQ(uint8_t(r.d.COUNTER - counter), 50);
  EXPECT_EQ(r.pc->eoi_count - eoi, 50u);
  EXPECT_EQ(calls.n, 53);
  EXPECT_TRUE(r.writes().empty());
  r.d.BMUSON = 1;
  r.d.ALLOWI = 0;
  // The wait left at the freeze, 5 ticks here (7 less the 2 after the row's own tick), runs out in
  // full before voice 2 plays.
  r.ticks(wait);
  EXPECT_EQ(r.keyons(), Voices{2});
  EXPECT_EQ(calls.n, 53);
}

TEST(Player, EventsOfARowComeInOrderAndUseTheImagesInstruments) {
  Rig r(CARD_SBPRO);
  Record ins = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  Bytes img = build({7, {0}, {{0xFE, 3, 1, 0xFD, 3, 0x21, 3, 0x43, 0xFF, 32, 0xFB}}, {Record{}, ins}});
  play(r, img);
  r.ticks(1);
  std::vector<Write> w = r.writes();
  // Eleven instrument bytes, one level write, then three writes for the note. Voice 3 is channel 1
  // at port 0x222.
  ASSERT_EQ(w.size(), 11u + 1 + 3);
  EXPECT_EQ(w[0], (Write{0x222, 0xC1, 0x00}));
  EXPECT_EQ(w[10], (Write{0x222, 0xE4, 0x0A}));
  EXPECT_EQ(w[11], (Write{0x222, 0x44, 0x21}));
  EXPECT_EQ(w[14], (Write{0x222, 0xB1, 0x31}));
}

TEST(Stop, KeysOffBothWritersAndLeavesEveryLevelAt63) {
  Rig r(CARD_SBPRO);
  // Bit 0 of the first byte selects additive connection, where the modulator is heard too.
  // Stopping must therefore silence both operators of voice 5, keeping their scaling bits: 0x40
  // becomes 0x7F and 0x80 becomes 0xBF.
  Record add = {0x01, 0, 0x80, 0, 0, 0, 0, 0x40, 0, 0, 0};
  set_timbre(r.d, 5, add.data());
  r.writes();
  stopmusic(r.d);
  std::vector<Write> want;
  for (int v = 17; v >= 0; v--) {
    uint8_t ch = uint8_t(v / 2);
    uint16_t port = v & 1 ? 0x222 : 0x220;
    want.push_back({0x220, uint8_t(0xB0 + ch), 0});
    want.push_back({0x222, uint8_t(0xB0 + ch), 0});
    want.push_back({port, uint8_t(0x40 + OPOFF[CARSLOT[ch]]), uint8_t(v == 5 ? 0x7F : 0x3F)});
    if (v == 5) want.push_back({port, uint8_t(0x40 + OPOFF[MODSLOT[ch]]), 0xBF});
  }
  EXPECT_EQ(r.writes(), want);
  for (int v = 0; v < 18; v++) EXPECT_EQ(r.d.CARLEV[v] & 0x3F, 63);
}

TEST(Fade, LoudestVoiceIsSilentAfter63StepsAndTheSongStopsOneLater) {
  Rig r(CARD_SBPRO);
  Record loud = {0x00, 0, 0x3F, 0, 0, 0, 0, 0x40, 0, 0, 0};
  Bytes img = build({7, {0}, {{0xFE, 0, 0, 0, 0x40, 0xFF, 32, 0xFB}}, {loud}});
  play(r, img);
  r.ticks(1);
  ASSERT_EQ(r.d.CARLEV[0], 0x40);
  fademus(r.d, 1);
  r.ticks(62);
  // The fade adds one to the attenuation per step and leaves the scaling bit 0x40 alone.
  EXPECT_EQ(r.d.CARLEV[0], 0x40 | 62);
  r.ticks(1);
  EXPECT_EQ(r.d.CARLEV[0], 0x40 | 63);
  EXPECT_EQ(r.d.PLAYING, 1);
  r.ticks(1);
  EXPECT_EQ(r.d.PLAYING, 0);
  EXPECT_EQ(r.d.FADING, 1);
  // Until the next start, levels and instruments stay as the fade left them.
  set_volume(r.d, 0, 0);
  set_timbre(r.d, 0, loud.data());
  EXPECT_EQ(r.d.CARLEV[0], 0x7F);
  play(r, img);
  EXPECT_EQ(r.d.FADING, 0);
  set_volume(r.d, 0, 0);
  EXPECT_EQ(r.d.CARLEV[0], 0x40);
}

TEST(Fade, StepsEverySpeedTicksWithZeroAsOne) {
  struct Case {
    int speed, steps;
  };
  // Six ticks give 6 / speed steps, with speed 0 counted as 1.
  for (Case c : {Case{0, 6}, Case{1, 6}, Case{2, 3}, Case{3, 2}}) {
    Rig r(CARD_SBPRO);
    Record loud = {0x00, 0, 0x3F, 0, 0, 0, 0, 0x00, 0, 0, 0};
    Bytes img = build({7, {0}, {{0xFE, 0, 0, 0xFF, 32, 0xFB}}, {loud}});
    play(r, img);
    r.ticks(1);
    fademus(r.d, c.speed);
    r.ticks(6);
    EXPECT_EQ(r.d.CARLEV[0], c.steps) << "speed " << c.speed;
  }
}

TEST(Wait, CountsTicksOfTheHandlerAndZeroIs65536) {
  Rig r(CARD_NONE);
  uint64_t t = r.pc->ticks;
  wait(r.d, 3);
  EXPECT_EQ(r.pc->ticks - t, 3u);
  t = r.pc->ticks;
  wait1(r.d);
  EXPECT_EQ(r.pc->ticks - t, 1u);
  t = r.pc->ticks;
  wait(r.d, 0);
  EXPECT_EQ(r.pc->ticks - t, 65536u);
}

TEST(Install, RunsTheTimerAtX5000AndUninstallGivesEverythingBack) {
  Rig r(CARD_SBPRO, false);
  PcVector old08 = pc_getvect(*r.pc, 0x08), old1c = pc_getvect(*r.pc, 0x1C);
  install_bmus(r.d, 2);
  EXPECT_EQ(r.pc->pit_divisor, 0x5000u);
  EXPECT_EQ(pc_getvect(*r.pc, 0x08).handler, bmus_timer);
  EXPECT_EQ(pc_getvect(*r.pc, 0x1C).handler, null_1c);
  uint8_t counter = r.d.COUNTER;
  r.ticks(2);
  EXPECT_EQ(uint8_t(r.d.COUNTER - counter), 2);
  Bytes img = build({7, {0}, {marker(0, 32)}, {}});
  play(r, img);
  r.ticks(1);
  // A key-on begins by writing 0 to its B0 register, which would otherwise be counted among the
  // key-offs below.
  r.writes();
  uninstall_bmus(r.d);
  EXPECT_EQ(r.d.PLAYING, 0);
  int keyoffs = 0;
  for (const Write& w : r.writes()) keyoffs += w.reg >= 0xB0 && w.reg <= 0xB8 && w.value == 0;
  // 18 voices, each keyed off through both ports.
  EXPECT_EQ(keyoffs, 36);
  EXPECT_EQ(r.pc->pit_divisor, 65536u);
  EXPECT_EQ(pc_getvect(*r.pc, 0x08).handler, old08.handler);
  EXPECT_EQ(pc_getvect(*r.pc, 0x08).data, old08.data);
  EXPECT_EQ(pc_getvect(*r.pc, 0x1C).handler, old1c.handler);
  EXPECT_EQ(pc_getvect(*r.pc, 0x1C).data, old1c.data);
}

TEST(Play, NoCardStartsNothing) {
  Rig r(CARD_NONE);
  Bytes img = build({7, {0}, {marker(0)}, {}});
  EXPECT_EQ(musicat(r.d, img.data()), DRIVER_NOCARD);
  // The missing path gives the same result, so having no card takes precedence over a file that
  // cannot be opened.
  EXPECT_EQ(music(r.d, "/nonexistent"), DRIVER_NOCARD);
  EXPECT_EQ(r.d.PLAYING, 0);
}

}  // namespace
