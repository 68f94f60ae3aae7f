// The sound card and stop keys of the global key filter, and note entry's
// sound in the modes where notes only sound.
#include "fresh.h"

namespace {

using namespace fresh;

struct GlobalKeys : Editing {};

TEST_F(GlobalKeys, EqualsTogglesTheTwoChipCard) {
  struct Case {
    CardKind card;
    uint8_t after_one, after_two;
  };
  const Case cases[] = {{CARD_SBPRO, 1, 2}, {CARD_SBPRO240, 1, 2}, {CARD_ADLIB, 1, 1}, {CARD_NONE, 0, 0}};
  for (const Case& c : cases) {
    TearDown();
    v = std::make_unique<Vordane>();
    pc = std::make_unique<Pc>();
    start(c.card);
    queue({key_of_char('='), KEY_F1});
    EXPECT_EQ(getinput(*v), KEY_F1) << "the toggle is consumed";
    EXPECT_EQ(v->bmus.VMODE, c.after_one) << card_name(c.card);
    queue({0x003D, KEY_F1});  // only the character counts
    getinput(*v);
    EXPECT_EQ(v->bmus.VMODE, c.after_two) << card_name(c.card);
  }
}

TEST_F(GlobalKeys, ZeroStopsTheSongAndSilencesEveryVoice) {
  TearDown();
  v = std::make_unique<Vordane>();
  pc = std::make_unique<Pc>();
  start(CARD_SBPRO);
  v->ord[0] = 0;
  v->ins[0][7] = 0x40 | 0x05;  // carrier level 5 with key scale bits
  for (int voice = 0; voice < 18; voice++) set_timbre(v->bmus, voice, v->ins[0]);
  compilesong(*v, v->MUSB.get());
  ASSERT_EQ(musicat(v->bmus, v->MUSB.get()), 0);
  queue({0x5230, KEY_F1});  // "0" on the keypad
  getinput(*v);
  EXPECT_EQ(v->bmus.PLAYING, 0);
  for (int voice = 0; voice < 18; voice++) EXPECT_EQ(v->bmus.CARLEV[voice], 0x40 | 63) << voice;
}

TEST_F(GlobalKeys, NoteKeysSoundButAreNotReturned) {
  TearDown();
  v = std::make_unique<Vordane>();
  pc = std::make_unique<Pc>();
  start(CARD_SBPRO);
  std::vector<PcBusRecord> rec;
  pc->recorder = &rec;
  v->CV = 1;
  v->OCT = 6;
  queue({key_of_char('u'), key_of_char('Z'), KEY_F1});
  EXPECT_EQ(noteinput(*v), key_of_char('Z')) << "upper case is no note";
  // "u" is B of the octave above: block 7 on voice 1's chip (the right one).
  bool keyed = false;
  uint8_t index = 0;
  for (const PcBusRecord& r : rec) {
    if (!r.write) continue;
    if (r.port == 0x222) index = r.value;
    if (r.port == 0x223 && index == 0xB0 && (r.value & 0x20)) keyed = (r.value >> 2 & 7) == 7;
  }
  EXPECT_TRUE(keyed);
  EXPECT_EQ(v->pat[1 * 96], 0xFF) << "nothing is written into the song";
}

// By position the note keys go by the US character at the key's place,
// never by the one typed; any other key stays its character.
TEST_F(GlobalKeys, NoteKeysByPlace) {
  struct Case {
    uint8_t c, place;
    bool by_place, note;
  };
  const Case cases[] = {
      {'w', 'z', true, true},    // French "w" at the US "z"
      {'z', 'w', true, true},    // and "z" at the US "w": D of the octave above
      {'y', 'z', true, true},    // German "y"
      {'q', 'a', true, false},   // French "q" is no note there
      {'z', 0, true, false},     // a key with no place
      {'z', 'Z', true, false},   // shifted
      {'a', 'z', false, false},  // by character the place is not read
      {'z', 'w', false, true},
  };
  for (const Case& c : cases) {
    TearDown();
    v = std::make_unique<Vordane>();
    pc = std::make_unique<Pc>();
    start(CARD_SBPRO);
    pc->notes_by_place = c.by_place;
    uint16_t key = key_of_char(c.c);
    ASSERT_TRUE(pc_pushkey_at(*pc, key, c.place));
    queue({KEY_F1});
    EXPECT_EQ(noteinput(*v), c.note ? uint16_t(KEY_F1) : key) << c.c << " at " << int(c.place) << " by place " << c.by_place;
  }
  // "-" at the US "6" (French) is G# by position, not the octave down; a
  // key after a note or a click keeps no place of the key before it.
  pc->notes_by_place = true;
  v->OCT = 4;
  ASSERT_TRUE(pc_pushkey_at(*pc, key_of_char('-'), '6'));
  queue({KEY_F1});
  EXPECT_EQ(noteinput(*v), KEY_F1);
  EXPECT_EQ(v->OCT, 4);
  EXPECT_EQ(notekey_at(key_of_char('-'), '6', true), 20);
  ASSERT_TRUE(pc_pushkey_at(*pc, key_of_char('x'), 'x'));
  ASSERT_TRUE(pc_pushclick(*pc, PcClick{10, 10, 0}));
  EXPECT_EQ(getinput(*v), key_of_char('x'));
  EXPECT_EQ(getinput(*v), CLICKEVENT);
  EXPECT_LT(notekey(*v, CLICKEVENT), 0);
}

}  // namespace
