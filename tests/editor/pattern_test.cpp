// Pattern mode: note entry and its sound, the cell entries, pattern end and
// jump, Ins and Del, the pattern change, block marks and commands, F8.
#include <cstring>
#include <string>
#include <vector>

#include "fresh.h"

namespace {

using namespace fresh;

using Pattern = std::vector<uint8_t>;

struct PatternMode : Editing {
  Pattern buffer() const { return Pattern(v->pat, v->pat + PATBYTES); }
  Pattern store() const { return Pattern(v->MUSM.get(), v->MUSM.get() + STOREUSE); }
  void put(int voice, int row, uint8_t n, uint8_t i, uint8_t x) {
    uint8_t* c = cell(voice, row);
    c[0] = n;
    c[1] = i;
    c[2] = x;
  }
  // Each cell of a column holds its row number in all three bytes.
  void numbered(int voice) {
    for (int r = 0; r < 32; r++) put(voice, r, uint8_t(r), uint8_t(r), uint8_t(r));
  }
  void at(int row, int voice) {
    v->TRAK = uint8_t(row);
    v->CV = uint8_t(voice);
  }
};

TEST_F(PatternMode, NoteKeysWriteTheNoteAndMoveDown) {
  struct Case {
    uint8_t oct;
    char key;
    uint8_t row;
    uint8_t note;  // 0xFF: no note key
    uint8_t next;
  };
  const Case cases[] = {
      {4, 'e', 31, 0x54, 0},   // E of octave 5, and row 31 wraps to 0
      {4, 'z', 0, 0x40, 1},
      {4, 'm', 7, 0x4B, 8},
      {6, 'q', 3, 0x70, 4},    // the upper row reaches octave 7
      {6, 'u', 3, 0x7B, 4},
      {0, 's', 3, 0x01, 4},
      {4, 'Z', 3, 0xFF, 3},    // upper case is no note key
  };
  for (const Case& c : cases) {
    clearpat(*v);
    v->OCT = c.oct;
    at(c.row, 5);
    put(5, c.row, 0x30, 0x07, 0x09);
    patternkey(*v, uint16_t(0x1000 | uint8_t(c.key)));
    uint8_t want = c.note == 0xFF ? 0x30 : c.note;
    EXPECT_EQ(cell(5, c.row)[0], want) << c.key;
    EXPECT_EQ(cell(5, c.row)[1], 0x07) << "the instrument stays";
    EXPECT_EQ(cell(5, c.row)[2], 0x09) << "the volume stays";
    EXPECT_EQ(v->TRAK, c.next) << c.key;
    EXPECT_EQ(v->CV, 5);
  }
}

// On a two-chip card the note sounds on the current voice with the
// instrument under the instrument cursor, not the cell's.
struct PatternSound : PatternMode {
  void SetUp() override { start(CARD_SBPRO); }
};

TEST_F(PatternSound, NoteSoundsOnTheCurrentVoiceWithTheCurrentInstrument) {
  std::vector<PcBusRecord> rec;
  v->INSB = 10;
  v->INSO = 3;
  v->ins[13][1] = 0x31;  // modulator 0x20 register
  at(31, 3);             // odd voice: right chip, channel 1
  put(3, 31, 0xFF, 0x02, 0xFF);
  pc->recorder = &rec;
  patternkey(*v, key_of_char('e'));
  pc->recorder = nullptr;

  uint8_t index[0x400] = {};
  bool timbre = false, keyon = false;
  for (const PcBusRecord& r : rec) {
    if (!r.write) continue;
    if (r.port == 0x220 || r.port == 0x222) index[r.port] = r.value;
    if (r.port == 0x221) ADD_FAILURE() << "the left chip is written";
    if (r.port != 0x223) continue;
    if (index[0x222] == 0x21 && r.value == 0x31) timbre = true;
    if (index[0x222] == 0xB1 && (r.value & 0x20)) {
      keyon = true;
      EXPECT_EQ((r.value >> 2) & 7, 5) << "octave 5";
      EXPECT_TRUE(timbre) << "the instrument is loaded before the note";
    }
  }
  EXPECT_TRUE(timbre);
  EXPECT_TRUE(keyon);
  EXPECT_EQ(cell(3, 31)[0], 0x54);
  EXPECT_EQ(v->TRAK, 0);
}

TEST_F(PatternMode, CellEntries) {
  struct Case {
    const char* name;
    uint16_t key;
    std::vector<uint16_t> keys;
    uint8_t n, i, x;  // the cell afterwards; it starts as 43 10 20
    uint8_t next;     // TRAK afterwards; it starts at 9
  };
  const Case cases[] = {
      {"[45 folds", key_of_char('['), {key_of_char('4'), key_of_char('5')}, 0x43, 0x05, 0x20, 9},
      {"[7 Enter", key_of_char('['), {key_of_char('7'), KEY_ENTER}, 0x43, 0x07, 0x20, 9},
      {"[3f", key_of_char('['), {key_of_char('3'), key_of_char('f')}, 0x43, 0x3F, 0x20, 9},
      {"[ Esc", key_of_char('['), {KEY_ESC}, 0x43, 0x10, 0x20, 9},
      {"[ Enter", key_of_char('['), {KEY_ENTER}, 0x43, 0x10, 0x20, 9},
      {"[4 Esc", key_of_char('['), {key_of_char('4'), KEY_ESC}, 0x43, 0x10, 0x20, 9},
      {"[ff cancels", key_of_char('['), {key_of_char('f'), key_of_char('f')}, 0x43, 0x10, 0x20, 9},
      {"]2a", key_of_char(']'), {key_of_char('2'), key_of_char('a')}, 0x43, 0x10, 0x2A, 9},
      {"]7f folds", key_of_char(']'), {key_of_char('7'), key_of_char('f')}, 0x43, 0x10, 0x3F, 9},
      {"] Esc", key_of_char(']'), {KEY_ESC}, 0x43, 0x10, 0x20, 9},
      {"{", key_of_char('{'), {}, 0x43, 0xFF, 0x20, 9},
      {"}", key_of_char('}'), {}, 0x43, 0x10, 0xFF, 9},
      {".", key_of_char('.'), {}, 0xFF, 0x10, 0x20, 10},
  };
  for (const Case& c : cases) {
    clearpat(*v);
    at(9, 4);
    put(4, 9, 0x43, 0x10, 0x20);
    Pattern want = buffer();
    want[4 * 96 + 9 * 3] = c.n;
    want[4 * 96 + 9 * 3 + 1] = c.i;
    want[4 * 96 + 9 * 3 + 2] = c.x;
    queue(c.keys);
    patternkey(*v, c.key);
    EXPECT_EQ(buffer(), want) << c.name;
    EXPECT_EQ(v->TRAK, c.next) << c.name;
    EXPECT_FALSE(pc_key_waiting(*pc)) << c.name << ": every typed key is read";
  }
}

TEST_F(PatternMode, EntriesAreTypedWhereTheDetailColumnAndMarkerStand) {
  at(9, 4);
  queue({key_of_char('4'), key_of_char('5')});
  patternkey(*v, key_of_char('['));
  EXPECT_EQ(ch(25, 5), '4');
  EXPECT_EQ(ch(25, 6), '5');
  queue({key_of_char('2'), key_of_char('a')});
  patternkey(*v, key_of_char(']'));
  EXPECT_EQ(ch(25, 7), '2');
  EXPECT_EQ(ch(25, 8), 'A');
  queue({key_of_char('1'), key_of_char('7')});
  patternkey(*v, key_of_char('\''));
  EXPECT_EQ(ch(25, 2), '1');
  EXPECT_EQ(ch(25, 3), '7');
}

TEST_F(PatternMode, PatternEndAndJump) {
  struct Case {
    const char* name;
    uint16_t key;
    std::vector<uint16_t> keys;
    uint8_t jump, jumpt;  // they start as 31 and 5; the cursor is on row 12
  };
  const Case cases[] = {
      {";", key_of_char(';'), {}, 12, 0xFF},
      {"'12", key_of_char('\''), {key_of_char('1'), key_of_char('2')}, 12, 0x12},
      {"'9a folds", key_of_char('\''), {key_of_char('9'), key_of_char('a')}, 12, 0x1A},
      {"'0 Enter", key_of_char('\''), {key_of_char('0'), KEY_ENTER}, 12, 0x00},
      {"' Esc", key_of_char('\''), {KEY_ESC}, 31, 5},
      {"'ff", key_of_char('\''), {key_of_char('f'), key_of_char('f')}, 31, 5},
  };
  for (const Case& c : cases) {
    v->JUMP = 31;
    v->JUMPT = 5;
    at(12, 0);
    queue(c.keys);
    patternkey(*v, c.key);
    EXPECT_EQ(v->JUMP, c.jump) << c.name;
    EXPECT_EQ(v->JUMPT, c.jumpt) << c.name;
    EXPECT_EQ(v->TRAK, 12) << c.name;
  }
}

TEST_F(PatternMode, CursorMovesWrap) {
  struct Case {
    uint16_t key;
    int row, voice, nextrow, nextvoice;
  };
  const Case cases[] = {
      {KEY_UP, 0, 3, 31, 3},      {KEY_UP, 7, 3, 6, 3},        {KEY_DOWN, 31, 3, 0, 3},
      {KEY_DOWN, 7, 3, 8, 3},     {KEY_LEFT, 5, 0, 5, 17},     {KEY_SHIFT_TAB, 5, 0, 5, 17},
      {KEY_LEFT, 5, 9, 5, 8},     {KEY_RIGHT, 5, 17, 5, 0},    {KEY_TAB, 5, 17, 5, 0},
      {KEY_RIGHT, 5, 9, 5, 10},
  };
  for (const Case& c : cases) {
    at(c.row, c.voice);
    patternkey(*v, c.key);
    EXPECT_EQ(v->TRAK, c.nextrow) << std::hex << c.key << " from " << c.row;
    EXPECT_EQ(v->CV, c.nextvoice) << std::hex << c.key << " from " << c.voice;
  }
}

TEST_F(PatternMode, InsAndDelMoveOnlyTheCurrentColumn) {
  struct Case {
    uint16_t key;
    int row;
    int from[32];  // the old row each row now holds, -1 for an empty cell
  };
  auto shifted = [](uint16_t key, int row) {
    Case c{key, row, {}};
    for (int r = 0; r < 32; r++) {
      if (r < row)
        c.from[r] = r;
      else if (key == KEY_INS)
        c.from[r] = r == row ? -1 : r - 1;
      else
        c.from[r] = r == 31 ? -1 : r + 1;
    }
    return c;
  };
  const Case cases[] = {shifted(KEY_INS, 31), shifted(KEY_DEL, 31), shifted(KEY_INS, 5), shifted(KEY_DEL, 5),
                        shifted(KEY_INS, 0), shifted(KEY_DEL, 0)};
  for (const Case& c : cases) {
    clearpat(*v);
    numbered(6);
    numbered(7);
    v->JUMP = 20;
    at(c.row, 6);
    Pattern before = buffer();
    patternkey(*v, c.key);
    Pattern want = before;
    for (int r = 0; r < 32; r++)
      for (int b = 0; b < 3; b++)
        want[6 * 96 + r * 3 + b] = c.from[r] < 0 ? 0xFF : uint8_t(c.from[r]);
    EXPECT_EQ(buffer(), want) << (c.key == KEY_INS ? "Ins" : "Del") << " at " << c.row;
    EXPECT_EQ(v->TRAK, c.row);
    EXPECT_EQ(v->JUMP, 20);
  }
}

TEST_F(PatternMode, ShortenedPatternComesBackShortAfterPgUpAndPgDn) {
  put(0, 10, 0x43, 0xFF, 0xFF);
  put(0, 20, 0x45, 0xFF, 0xFF);
  at(15, 2);
  patternkey(*v, key_of_char(';'));
  v->BLKB = 2;
  v->BLKE = 4;
  patternkey(*v, KEY_PGUP);
  EXPECT_EQ(v->PAT, 1);
  EXPECT_EQ(v->JUMP, 31) << "pattern 1 is the empty 32-row pattern";
  EXPECT_EQ(cell(0, 10)[0], 0xFF);
  patternkey(*v, KEY_PGDN);
  EXPECT_EQ(v->PAT, 0);
  EXPECT_EQ(v->JUMP, 15);
  EXPECT_EQ(v->JUMPT, 0xFF);
  EXPECT_EQ(cell(0, 10)[0], 0x43);
  for (int r = 16; r < 32; r++) EXPECT_EQ(cell(0, r)[0], 0xFF) << "row " << r;
  EXPECT_EQ(v->TRAK, 15);
  EXPECT_EQ(v->CV, 2);
  EXPECT_EQ(v->BLKB, 2);
  EXPECT_EQ(v->BLKE, 4);
}

// PgDn on 0 and PgUp on 127 stop; while the store refuses (SIZE over the
// limit) a pattern with edits stays, so they are not replaced by the stored
// version, and a pattern without edits may be left.
TEST_F(PatternMode, PatternChangeStopsAtTheEndsAndWhileTheStoreRefusesEdits) {
  struct Case {
    const char* name;
    uint8_t pat;
    uint16_t size;
    uint16_t key;
    bool edited;
    uint8_t next;
  };
  const Case cases[] = {
      {"PgDn on 0", 0, 1476, KEY_PGDN, true, 0},
      {"PgUp on 127", 127, 1476, KEY_PGUP, true, 127},
      {"PgUp over the limit", 5, SIZELIMIT + 1, KEY_PGUP, true, 5},
      {"PgDn over the limit", 5, SIZELIMIT + 1, KEY_PGDN, true, 5},
      {"PgUp over the limit, no edits", 5, SIZELIMIT + 1, KEY_PGUP, false, 6},
      {"PgDn over the limit, no edits", 5, SIZELIMIT + 1, KEY_PGDN, false, 4},
      {"PgUp at the limit", 5, SIZELIMIT, KEY_PGUP, true, 6},
  };
  for (const Case& c : cases) {
    clearpat(*v);
    // Pattern 5 holds a note in the store, and so does the next one.
    for (uint8_t p : {4, 5, 6}) {
      v->PAT = p;
      put(0, p, 0x40, 0xFF, 0xFF);
      putpattern(*v);
      put(0, p, 0xFF, 0xFF, 0xFF);
    }
    v->PAT = c.pat;
    getpattern(*v);
    v->SIZE = c.size;
    at(3, 1);
    if (c.edited) put(1, 3, 0x43, 0x02, 0x01);
    Pattern edited = buffer(), stored = store();
    patternkey(*v, c.key);
    EXPECT_EQ(v->PAT, c.next) << c.name;
    if (c.next == c.pat) {
      EXPECT_EQ(buffer(), edited) << c.name << ": the edits stay";
      EXPECT_EQ(store(), stored) << c.name;
      EXPECT_EQ(v->SIZE, c.size) << c.name;
    } else {
      EXPECT_EQ(cell(1, 3)[0], 0xFF) << c.name << ": the next pattern is unpacked";
      EXPECT_EQ(cell(0, c.next)[0], 0x40) << c.name;
      EXPECT_EQ(store() != stored, c.edited) << c.name << ": edits are stored";
    }
  }
}

TEST_F(PatternMode, BlockMarks) {
  struct Step {
    uint16_t key;
    uint8_t row;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint8_t b, e;
  };
  const Case cases[] = {
      {"E below B", {{KEY_ALT_B, 10}, {KEY_ALT_E, 3}}, 3, 10},
      {"B below E", {{KEY_ALT_B, 4}, {KEY_ALT_E, 9}}, 4, 9},
      {"B after E, above it", {{KEY_ALT_E, 3}, {KEY_ALT_B, 10}}, 3, 10},
      {"one row", {{KEY_ALT_B, 6}, {KEY_ALT_E, 6}}, 6, 6},
      {"B alone", {{KEY_ALT_B, 6}}, 6, 0xFF},
      {"E alone", {{KEY_ALT_E, 6}}, 0xFF, 6},
      {"L", {{KEY_ALT_B, 6}, {KEY_ALT_L, 20}}, 0, 31},
      {"U", {{KEY_ALT_L, 20}, {KEY_ALT_U, 20}}, 0xFF, 0xFF},
      {"a new E moves the end", {{KEY_ALT_B, 4}, {KEY_ALT_E, 9}, {KEY_ALT_E, 12}}, 4, 12},
  };
  for (const Case& c : cases) {
    v->BLKB = v->BLKE = 0xFF;
    for (const Step& s : c.steps) {
      v->TRAK = s.row;
      patternkey(*v, s.key);
    }
    EXPECT_EQ(v->BLKB, c.b) << c.name;
    EXPECT_EQ(v->BLKE, c.e) << c.name;
  }
}

TEST_F(PatternMode, CopyAndPasteIsCutAtRow31) {
  numbered(2);
  put(2, 6, 0xFF, 0xFF, 0xFF);  // an empty cell in the block pastes too
  at(9, 2);
  patternkey(*v, KEY_ALT_E);
  v->TRAK = 4;
  patternkey(*v, KEY_ALT_B);
  Pattern before = buffer();
  patternkey(*v, KEY_ALT_C);
  EXPECT_EQ(v->BLKL, 6);
  EXPECT_EQ(buffer(), before) << "copy leaves the pattern alone";

  patternkey(*v, KEY_ALT_U);  // unmarking keeps the clipboard
  numbered(5);
  at(28, 5);
  patternkey(*v, KEY_ALT_O);
  Pattern want = before;
  for (int r = 0; r < 32; r++)
    for (int b = 0; b < 3; b++) want[5 * 96 + r * 3 + b] = uint8_t(r);
  for (int r = 28; r < 32; r++)
    for (int b = 0; b < 3; b++) want[5 * 96 + r * 3 + b] = r == 30 ? 0xFF : uint8_t(r - 24);
  EXPECT_EQ(buffer(), want) << "rows 28 to 31 get rows 4 to 7";
  EXPECT_EQ(v->TRAK, 28);
}

TEST_F(PatternMode, BlockCommandsNeedABlockAndPasteAClipboard) {
  numbered(0);
  Pattern before = buffer();
  const uint16_t keys[] = {KEY_ALT_C, KEY_ALT_Z, KEY_ALT_Q, KEY_ALT_A, KEY_ALT_W, KEY_ALT_S, KEY_ALT_O};
  for (uint8_t b : {uint8_t(0xFF), uint8_t(3)}) {
    v->BLKB = b;
    v->BLKE = 0xFF;
    at(1, 0);
    for (uint16_t k : keys) patternkey(*v, k);
    EXPECT_EQ(buffer(), before);
    EXPECT_EQ(v->BLKL, 0xFF);
  }
}

TEST_F(PatternMode, ClearBlockEmptiesOnlyItsRowsOfTheCurrentColumn) {
  numbered(3);
  numbered(4);
  v->BLKB = 4;
  v->BLKE = 9;
  at(0, 3);
  Pattern want = buffer();
  for (int r = 4; r <= 9; r++)
    for (int b = 0; b < 3; b++) want[3 * 96 + r * 3 + b] = 0xFF;
  patternkey(*v, KEY_ALT_Z);
  EXPECT_EQ(buffer(), want);
}

TEST_F(PatternMode, PitchShiftsStopAtTheOctaveEdges) {
  struct Case {
    uint16_t key;
    uint8_t before, after;
  };
  const Case cases[] = {
      {KEY_ALT_W, 0x3B, 0x40}, {KEY_ALT_W, 0x7B, 0x7B}, {KEY_ALT_W, 0x21, 0x22}, {KEY_ALT_W, 0x7A, 0x7B},
      {KEY_ALT_S, 0x00, 0x00}, {KEY_ALT_S, 0x50, 0x4B}, {KEY_ALT_S, 0x21, 0x20}, {KEY_ALT_S, 0x01, 0x00},
      {KEY_ALT_Q, 0x3B, 0x4B}, {KEY_ALT_Q, 0x70, 0x70}, {KEY_ALT_Q, 0x65, 0x75},
      {KEY_ALT_A, 0x45, 0x35}, {KEY_ALT_A, 0x05, 0x05}, {KEY_ALT_A, 0x1B, 0x0B},
  };
  for (const Case& c : cases) {
    clearpat(*v);
    put(1, 2, c.before, 0x04, 0x05);
    put(1, 3, 0xFF, 0x06, 0xFF);    // no note: skipped
    put(1, 4, c.before, 0x04, 0x05);  // below the block
    put(0, 2, c.before, 0x04, 0x05);  // another voice
    v->BLKB = 2;
    v->BLKE = 3;
    at(0, 1);
    Pattern want = buffer();
    want[1 * 96 + 2 * 3] = c.after;
    patternkey(*v, c.key);
    EXPECT_EQ(buffer(), want) << std::hex << c.key << " on " << int(c.before);
  }
}

TEST_F(PatternMode, F8ClearsThePatternAfterYes) {
  numbered(0);
  numbered(17);
  v->JUMP = 15;
  v->JUMPT = 3;
  v->BLKB = 2;
  v->BLKE = 5;
  at(2, 0);
  patternkey(*v, KEY_ALT_C);
  Pattern before = buffer(), stored = store();

  queue({key_of_char('n')});
  patternkey(*v, KEY_F8);
  EXPECT_EQ(buffer(), before);
  EXPECT_EQ(v->JUMP, 15);
  EXPECT_EQ(v->JUMPT, 3);

  queue({0x1559, KEY_ESC, KEY_ENTER, key_of_char('y')});
  patternkey(*v, KEY_F8);
  EXPECT_EQ(buffer(), Pattern(PATBYTES, 0xFF));
  EXPECT_EQ(v->JUMP, 31);
  EXPECT_EQ(v->JUMPT, 0xFF);
  EXPECT_EQ(v->BLKB, 2) << "the block stays marked";
  EXPECT_EQ(v->BLKE, 5);
  EXPECT_EQ(v->BLKL, 4) << "the clipboard stays";
  EXPECT_EQ(v->blk[0], 2);
  EXPECT_EQ(store(), stored) << "the store changes only at the next store";
  EXPECT_EQ(v->TRAK, 2);
}

}  // namespace
