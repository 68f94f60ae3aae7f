/*
 * Checks how the driver finds a card, sets it up and routes voices to its chips, by comparing the
 * recorded bus accesses and the driver's fields with expected ones. Detection tests build the rig
 * without the installation and call detect_scard themselves, while the others start from an
 * installed driver and clear or drain the record before the step they measure. Where even a read
 * would be wrong, a test looks at the raw record, since writes() drops reads.
 */
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// The full set-up of one chip in bus order: three global registers, then a zero to the key-on
// register of its nine channels, twelve writes in all.
std::vector<Write> initwrites(uint16_t port) {
  std::vector<Write> w = {{port, 0x01, 0x20}, {port, 0xBD, 0x00}, {port, 0x08, 0x40}};
  for (uint8_t reg = 0xB0; reg <= 0xB8; reg++) w.push_back({port, reg, 0x00});
  return w;
}

bool touched(const std::vector<PcBusRecord>& rec, uint16_t first, uint16_t last) {
  for (const PcBusRecord& r : rec)
    if (r.port >= first && r.port <= last) return true;
  return false;
}

TEST(Detect, FindsEachCardByTheTimerTest) {
  struct Case {
    CardKind card;
    int type;
    uint16_t base, base2;
  };
  for (Case c :
       {Case{CARD_SBPRO, 2, 0x220, 0x222}, Case{CARD_SBPRO240, 2, 0x240, 0x242}, Case{CARD_ADLIB, 1, 0, 0}}) {
    Rig r(c.card, false);
    EXPECT_EQ(detect_scard(r.d), c.type) << card_name(c.card);
    EXPECT_EQ(r.d.CARDTYPE, c.type);
    EXPECT_EQ(r.d.SBBASE, c.base);
    EXPECT_EQ(r.d.SBBASE2, c.base2);
  }
}

TEST(Detect, ChipAt220And388IsTwoChipsAnd240IsNotProbed) {
  Rig r(CARD_SBPRO, false);
  ASSERT_EQ(detect_scard(r.d), 2);
  // The find at 0x220 ends the search, so neither 0x240 nor 0x388 sees a single access, read or
  // write.
  EXPECT_TRUE(touched(r.rec, 0x220, 0x221));
  EXPECT_FALSE(touched(r.rec, 0x240, 0x24F));
  EXPECT_FALSE(touched(r.rec, 0x388, 0x389));
}

TEST(Detect, NoCardLeavesAnEarlierFindAsItWas) {
  Rig r(CARD_NONE, false);
  // Preset as if a card had been found before. The failed search goes through 0x240 and 0x388,
  // returns 0 and must not overwrite these fields.
  r.d.CARDTYPE = 2;
  r.d.SBBASE = 0x220;
  r.d.SBBASE2 = 0x222;
  EXPECT_EQ(detect_scard(r.d), 0);
  EXPECT_EQ(r.d.CARDTYPE, 2);
  EXPECT_EQ(r.d.SBBASE, 0x220);
  EXPECT_EQ(r.d.SBBASE2, 0x222);
  EXPECT_TRUE(touched(r.rec, 0x240, 0x241));
  EXPECT_TRUE(touched(r.rec, 0x388, 0x388));
}

TEST(Writers, IndexSixReadsValueThirtySixReads) {
  Rig r(CARD_SBPRO240);
  r.rec.clear();
  out_sb2(r.d, 0xA5, 0x5A);
  // One index write, 6 reads, the value write at position 7 and 36 reads make 44 accesses. The
  // reads all go to the index port 0x242.
  ASSERT_EQ(r.rec.size(), 44u);
  for (size_t i = 0; i < r.rec.size(); i++) {
    const PcBusRecord& a = r.rec[i];
    bool value = i == 7;
    EXPECT_EQ(a.write, i == 0 || value) << i;
    EXPECT_EQ(a.port, value ? 0x243 : 0x242) << i;
  }
  EXPECT_EQ(r.rec[0].value, 0xA5);
  EXPECT_EQ(r.rec[7].value, 0x5A);
  r.rec.clear();
  out_none(r.d, 0xA5, 0x5A);
  EXPECT_TRUE(r.rec.empty());
}

TEST(Init, WritesBothChipsOfATwoChipCard) {
  Rig r(CARD_SBPRO);
  init_scard(r.d);
  std::vector<Write> want = initwrites(0x220);
  // The order counts: the chip at 0x220 is written completely before the one at 0x222.
  for (const Write& w : initwrites(0x222)) want.push_back(w);
  EXPECT_EQ(r.writes(), want);
  // The installation left the right chip as the left: waveform and note
  // select on, once the writes have reached it.
  r.ticks(1);
  EXPECT_EQ(r.pc->card.chip[1].wse, 1);
  EXPECT_EQ(r.pc->card.chip[1].nts, 1);
}

TEST(Init, OneChipAtAdlibNothingWithoutCard) {
  Rig adlib(CARD_ADLIB);
  init_scard(adlib.d);
  EXPECT_EQ(adlib.writes(), initwrites(0x388));
  Rig none(CARD_NONE);
  init_scard(none.d);
  EXPECT_TRUE(none.rec.empty());
}

TEST(Install, VoiceModeIsTheSmallerOfRequestAndCard) {
  struct Case {
    CardKind card;
    int mode, vmode;
    Writer even, odd;
  };
  // A two-chip card asked for mode 1 is driven through 0x388 with odd voices going to out_none,
  // the same pair of writers as a one-chip card asked for mode 2.
  for (Case c : {Case{CARD_SBPRO, 2, 2, out_sb1, out_sb2}, Case{CARD_SBPRO, 1, 1, out_388, out_none},
                 Case{CARD_ADLIB, 2, 1, out_388, out_none}, Case{CARD_NONE, 2, 0, nullptr, nullptr}}) {
    Rig r(c.card, true, c.mode);
    EXPECT_EQ(r.d.VMODE, c.vmode) << card_name(c.card) << c.mode;
    if (c.even) {
      EXPECT_EQ(r.d.EVENW, c.even);
      EXPECT_EQ(r.d.ODDW, c.odd);
    }
  }
}

// Which index port a note on voice 0 and on voice 1 reaches (0: none).
TEST(Writers, VoicesReachTheChipsOfTheVoiceMode) {
  struct Case {
    CardKind card;
    int mode;
    bool toggle;
    uint16_t even, odd;
  };
  for (Case c : {Case{CARD_SBPRO, 2, false, 0x220, 0x222}, Case{CARD_SBPRO, 2, true, 0x388, 0},
                 Case{CARD_SBPRO, 1, false, 0x388, 0}, Case{CARD_SBPRO240, 2, false, 0x240, 0x242},
                 Case{CARD_ADLIB, 2, false, 0x388, 0}, Case{CARD_NONE, 2, false, 0, 0}}) {
    Rig r(c.card, true, c.mode);
    // The toggle takes mode 2 to mode 1, so voice 0 moves from 0x220 to 0x388 and voice 1 falls
    // silent.
    if (c.toggle) togglescard(r.d);
    for (int v = 0; v < 2; v++) {
      r.writes();
      noteon(r.d, v, 4, 9);
      std::vector<Write> w = r.writes();
      uint16_t want = v ? c.odd : c.even;
      SCOPED_TRACE(testing::Message()
                   << card_name(c.card) << " mode " << c.mode << " toggle " << c.toggle << " voice " << v);
      if (want == 0) {
        EXPECT_TRUE(w.empty());
      } else {
        // A note is three writes: key off, low pitch byte, then key on with the rest of the pitch.
        ASSERT_EQ(w.size(), 3u);
        for (const Write& x : w) EXPECT_EQ(x.port, want);
      }
    }
  }
}

TEST(Toggle, TwoChipCardSwitchesModesAndSilencesEachTime) {
  Rig r(CARD_SBPRO);
  Song s{7, {0}, {{0x00, 0x40, 0xFF, 0x20, 0xFB}}, {}};
  std::vector<uint8_t> img = build(s);
  ASSERT_EQ(musicat(r.d, img.data()), 0);
  for (int want : {1, 2}) {
    // Set again on each pass, because the toggle clears it and the second pass would otherwise
    // prove nothing.
    r.d.PLAYING = 1;
    r.writes();
    togglescard(r.d);
    EXPECT_EQ(r.d.VMODE, want);
    EXPECT_EQ(r.d.PLAYING, 0);
    int keyoffs = 0;
    for (const Write& w : r.writes()) keyoffs += w.reg >= 0xB0 && w.reg <= 0xB8 && w.value == 0;
    // Silencing in mode 2 writes both chips, in mode 1 the one at 0x388.
    EXPECT_EQ(keyoffs, want == 1 ? 36 : 18);
  }
}

TEST(Toggle, OtherCardsAndSilentModeChangeNothing) {
  struct Case {
    CardKind card;
    int mode;
  };
  for (Case c : {Case{CARD_ADLIB, 2}, Case{CARD_NONE, 2}, Case{CARD_SBPRO, 0}}) {
    Rig r(c.card, true, c.mode);
    Song s{7, {0}, {{0x00, 0x40, 0xFF, 0x20, 0xFB}}, {}};
    std::vector<uint8_t> img = build(s);
    musicat(r.d, img.data());
    // Taken after musicat and compared with the state after the toggle, so the check holds whether
    // or not a song started in that mode.
    uint8_t playing = r.d.PLAYING, vmode = r.d.VMODE;
    r.rec.clear();
    togglescard(r.d);
    EXPECT_EQ(r.d.PLAYING, playing) << card_name(c.card);
    EXPECT_EQ(r.d.VMODE, vmode);
    EXPECT_TRUE(r.rec.empty());
  }
}

}  // namespace
