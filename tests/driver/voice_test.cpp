/*
 * Checks the register writes behind notes, instruments and volume, and the level copies the driver
 * keeps for each voice. On a two-chip card voice v uses channel v / 2, on the chip at 0x220 when v
 * is even and at 0x222 when odd. set_timbre stores an instrument's levels and its connection type,
 * which set_volume then relies on, so the volume tests load an instrument first.
 */
#include <gtest/gtest.h>

#include "rig.h"

namespace {

// Byte 0 goes to the channel's 0xC0 register, and its lowest bit tells the two instruments apart:
// clear for FM, set for additive. Bytes 2 and 7 are the modulator and carrier levels.
const Record FM = {0x0E, 0x21, 0x8A, 0xF2, 0x53, 0x01, 0x31, 0x40, 0xF4, 0x64, 0x02};
const Record ADD = {0x01, 0x21, 0x55, 0xF2, 0x53, 0x00, 0x31, 0xC8, 0xF4, 0x64, 0x00};

TEST(Noteon, WritesKeyOffPitchAndKeyOnOnTheVoicesChannel) {
  struct Case {
    int voice, octave, semitone;
    std::vector<Write> want;
  };
  // Voice 17 is channel 8 of the right chip. Its last byte 0x3E is key-on 0x20, octave 7 shifted
  // to 0x1C, and pitch bits 2. The same note gives low byte 0x43 on voice 0 but 0x44 on voice 2.
  for (const Case& c : {
           Case{0, 4, 9, {{0x220, 0xB0, 0x00}, {0x220, 0xA0, 0x43}, {0x220, 0xB0, 0x32}}},
           Case{2, 4, 9, {{0x220, 0xB1, 0x00}, {0x220, 0xA1, 0x44}, {0x220, 0xB1, 0x32}}},
           Case{6, 4, 6, {{0x220, 0xB3, 0x00}, {0x220, 0xA3, 0xE9}, {0x220, 0xB3, 0x31}}},
           Case{17, 7, 11, {{0x222, 0xB8, 0x00}, {0x222, 0xA8, 0x8A}, {0x222, 0xB8, 0x3E}}},
           Case{11, 0, 0, {{0x222, 0xB5, 0x00}, {0x222, 0xA5, 0x58}, {0x222, 0xB5, 0x21}}},
       }) {
    Rig r(CARD_SBPRO);
    noteon(r.d, c.voice, c.octave, c.semitone);
    EXPECT_EQ(r.writes(), c.want) << "voice " << c.voice;
  }
}

TEST(Timbre, ElevenWritesToTheChannelsOperatorsAndTheLevelMemory) {
  Rig r(CARD_SBPRO);
  set_timbre(r.d, 7, FM.data());  // channel 3 of the right chip
  std::vector<Write> want;
  const uint8_t regs[11] = {0xC3, 0x28, 0x48, 0x68, 0x88, 0xE8, 0x2B, 0x4B, 0x6B, 0x8B, 0xEB};
  for (int i = 0; i < 11; i++) want.push_back({0x222, regs[i], FM[i]});
  EXPECT_EQ(r.writes(), want);
  EXPECT_EQ(r.d.CARLEV[7], 0x40);
  EXPECT_EQ(r.d.MODLEV[7], 0x8A);
  EXPECT_EQ(r.d.ADDITIVE[7], 0);
}

TEST(Level, FmVoiceChangesTheCarrierAdditiveVoiceBothOperators) {
  Rig r(CARD_SBPRO);
  set_timbre(r.d, 16, FM.data());  // channel 8: modulator 0x12, carrier 0x15
  set_timbre(r.d, 4, ADD.data());  // channel 2: modulator 0x02, carrier 0x05
  r.writes();
  // The new level replaces the low six bits: carrier 0x40 with 0x25 gives 0x65.
  set_volume(r.d, 16, 0x25);
  EXPECT_EQ(r.writes(), (std::vector<Write>{{0x220, 0x55, 0x65}}));
  set_volume(r.d, 4, 0x25);
  // The key scale bits of each operator stay.
  EXPECT_EQ(r.writes(), (std::vector<Write>{{0x220, 0x45, 0xE5}, {0x220, 0x42, 0x65}}));
  // A level past 63 keeps to its 6 bits.
  set_volume(r.d, 4, 0x7F);
  EXPECT_EQ(r.d.CARLEV[4], 0xFF);
  EXPECT_EQ(r.d.MODLEV[4], 0x7F);
  // The instrument brings its own levels back.
  set_timbre(r.d, 4, ADD.data());
  EXPECT_EQ(r.d.CARLEV[4], 0xC8);
  EXPECT_EQ(r.d.MODLEV[4], 0x55);
}

TEST(Voice, SilentVoiceOfModeOneStillKeepsItsLevels) {
  Rig r(CARD_ADLIB);
  set_timbre(r.d, 1, FM.data());
  noteon(r.d, 1, 4, 9);
  set_volume(r.d, 1, 0x10);
  EXPECT_TRUE(r.writes().empty());
  EXPECT_EQ(r.d.CARLEV[1], 0x50);
}

TEST(Voice, NoCardDoesNothing) {
  Rig r(CARD_NONE);
  set_timbre(r.d, 0, FM.data());
  noteon(r.d, 0, 4, 9);
  set_volume(r.d, 0, 0x10);
  EXPECT_TRUE(r.rec.empty());
  EXPECT_EQ(r.d.CARLEV[0], 0);
}

TEST(Voice, WhileFadingOnlyNotesSound) {
  Rig r(CARD_SBPRO);
  set_timbre(r.d, 0, FM.data());
  r.writes();
  fademus(r.d, 1);
  // During a fade the instrument and volume calls change neither the chip nor the stored levels,
  // so CARLEV keeps 0x40 from the instrument loaded before.
  set_timbre(r.d, 0, ADD.data());
  set_volume(r.d, 0, 0x3F);
  EXPECT_TRUE(r.writes().empty());
  EXPECT_EQ(r.d.CARLEV[0], 0x40);
  noteon(r.d, 0, 4, 9);
  EXPECT_EQ(r.writes().size(), 3u);
}

TEST(Voice, ValuesPastTheTablesAreIgnored) {
  Rig r(CARD_SBPRO);
  set_timbre(r.d, 18, FM.data());
  set_volume(r.d, 255, 0);
  noteon(r.d, 18, 4, 9);
  // Semitones run from 0 to 11 and voices from 0 to 17, so 12 and 18 are the first values refused.
  noteon(r.d, 0, 4, 12);
  noteon(r.d, 0, 4, 15);
  EXPECT_TRUE(r.writes().empty());
}

}  // namespace
