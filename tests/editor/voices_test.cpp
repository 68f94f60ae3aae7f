// Mute and solo: what Alt-M and Alt-T leave out, where the card leaves it
// out, that they keep a song playing, and how the pattern view shows them.
#include "fresh.h"

namespace {

using namespace fresh;

constexpr uint32_t ALL = (1u << 18) - 1;

struct Voices : Editing {
  void restart(CardKind card) {
    TearDown();
    v = std::make_unique<Vordane>();
    pc = std::make_unique<Pc>();
    start(card);
  }
  void press(uint8_t voice, uint16_t key) {
    v->CV = voice;
    queue({key, KEY_F1});
    ASSERT_EQ(getinput(*v), KEY_F1) << "the key is consumed";
  }
  uint8_t attr(int row, int col) const { return pc->video[row * 160 + col * 2 + 1]; }
};

TEST_F(Voices, MuteAndSoloKeepTheMutesForWhenTheSoloEnds) {
  restart(CARD_SBPRO);
  struct Step {
    uint8_t voice;
    uint16_t key;
    uint32_t silent;
  };
  const Step steps[] = {
      {0, KEY_ALT_M, 1u << 0},
      {3, KEY_ALT_M, 1u << 0 | 1u << 3},
      {5, KEY_ALT_T, ALL & ~(1u << 5)},          // only the solo voice sounds
      {5, KEY_ALT_M, ALL & ~(1u << 5)},          // a mute under the solo waits
      {9, KEY_ALT_T, ALL & ~(1u << 9)},          // the solo moves
      {9, KEY_ALT_T, 1u << 0 | 1u << 3 | 1u << 5},  // and ends: the mutes count again
      {3, KEY_ALT_M, 1u << 0 | 1u << 5},
      {3, KEY_ALT_T, ALL & ~(1u << 3)},          // a muted voice can be the solo voice
  };
  for (const Step& s : steps) {
    press(s.voice, s.key);
    EXPECT_EQ(v->SILENT, s.silent) << "voice " << int(s.voice) << " key " << std::hex << s.key;
    EXPECT_EQ(pc->card.silent_voices, s.silent);
  }
}

TEST_F(Voices, TheCardLeavesOutTheChannelsTheDriverPutsTheVoicesOn) {
  struct Case {
    CardKind card;
    bool toggle;  // "=": one chip's voices on the two-chip card
    uint16_t left, right;
  };
  // Voices 0, 3 and 4 muted.
  const Case cases[] = {
      {CARD_SBPRO, false, 1u << 0 | 1u << 2, 1u << 1},
      {CARD_SBPRO, true, 1u << 0 | 1u << 2, 1u << 0 | 1u << 2},  // even voices reach both chips
      {CARD_ADLIB, false, 1u << 0 | 1u << 2, 0},
  };
  for (const Case& c : cases) {
    restart(c.card);
    press(0, KEY_ALT_M);
    press(3, KEY_ALT_M);
    press(4, KEY_ALT_M);
    if (c.toggle) {
      queue({key_of_char('='), KEY_F1});
      getinput(*v);
    }
    EXPECT_EQ(pc->card.silent[0], c.left) << card_name(c.card) << c.toggle;
    EXPECT_EQ(pc->card.silent[1], c.right) << card_name(c.card) << c.toggle;
  }
}

TEST_F(Voices, MuteAndSoloDoNotStopPlayAndChangeNoRegister) {
  // Plays until the host has no more keys and the PC goes off; the writes
  // the play made to the chips.
  auto play = [&](const std::vector<uint16_t>& keys) {
    restart(CARD_SBPRO);
    v->ord[0] = 0;
    std::vector<PcBusRecord> rec;
    pc->recorder = &rec;
    queue(keys);
    EXPECT_THROW(playwhole(*v), PcPowerOff);
    pc->recorder = nullptr;
    EXPECT_EQ(v->bmus.PLAYING, 1) << "still playing";
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    for (const PcBusRecord& r : rec)
      if (r.write && r.port >= 0x220 && r.port <= 0x229) writes.emplace_back(r.port, r.value);
    return writes;
  };
  auto plain = play({});
  EXPECT_EQ(play({KEY_ALT_M, KEY_ALT_T, KEY_ALT_T}), plain) << "the driver was told nothing more";
  EXPECT_EQ(v->SILENT, 1u << 0);
}

TEST_F(Voices, SilentVoicesAreDrawnDarkGrey) {
  cell(3, 0)[0] = 0x30;  // C-3 on voice 3, row 0
  cell(3, 0)[1] = 0x01;
  cell(4, 0)[0] = 0x30;
  v->ACP = 1;
  v->TRAK = 0;
  press(3, KEY_ALT_M);
  // Voice 3 (columns 22..24), its note and dots; voice 4 keeps its colours.
  EXPECT_EQ(attr(16, 22), 0x18) << "the cursor's blue over dark grey";
  EXPECT_EQ(attr(17, 22), 0x08);
  EXPECT_EQ(attr(16, 25), 0x0A);
  EXPECT_EQ(attr(17, 25), 0x02);
  // The detail column of the current voice: instrument, volume and note.
  for (int c = 5; c <= 11; c++) {
    EXPECT_EQ(attr(16, c), 0x18) << c;
    EXPECT_EQ(attr(17, c), 0x08) << c;
  }
  press(4, KEY_ALT_T);  // the solo: every other voice dark, voice 4 as ever
  EXPECT_EQ(attr(17, 13), 0x08);
  EXPECT_EQ(attr(16, 25), 0x1A);
  EXPECT_EQ(attr(16, 11), 0x1F);
  press(4, KEY_ALT_T);
  EXPECT_EQ(attr(17, 13), 0x02);
  EXPECT_EQ(attr(17, 22), 0x08) << "voice 3 is still muted";
}

}  // namespace
