// Pattern mode beyond the described keys: the note-off, the effect field
// and its clear, effects moving with their cells, the wide view, the tempo.
#include <cstring>
#include <string>
#include <vector>

#include "fresh.h"

namespace {

using namespace fresh;

struct Breathe : Editing {
  uint8_t* fx(int voice, int row) { return &v->FX[fxat(v->PAT, voice, row)]; }
  void setfx(int voice, int row, uint8_t c, uint8_t p) {
    fx(voice, row)[0] = c;
    fx(voice, row)[1] = p;
  }
  void at(int row, int voice) {
    v->TRAK = uint8_t(row);
    v->CV = uint8_t(voice);
  }
  // The effect commands of a column's rows, as one character each ('.': none).
  std::string fxrow(int voice) {
    std::string s;
    for (int r = 0; r < 32; r++) s += fx(voice, r)[0] == FXNONE ? '.' : "0123456789ABCDEF"[fx(voice, r)[0] & 15];
    return s;
  }
  uint8_t attr(int row, int col) const { return pc->video[row * 160 + col * 2 + 1]; }
  std::string text(int row, int col, int n) const {
    std::string s;
    for (int i = 0; i < n; i++) s += char(ch(row, col + i));
    return s;
  }
};

TEST_F(Breathe, NoteOffKeysWriteTheNoteOffAndShiftsLeaveIt) {
  for (char key : {'`', '1'}) {
    clearpat(*v);
    at(4, 2);
    cell(2, 4)[1] = 0x05;
    patternkey(*v, key_of_char(key));
    EXPECT_EQ(cell(2, 4)[0], NOTEOFF) << key;
    EXPECT_EQ(cell(2, 4)[1], 0x05) << "the instrument stays";
    EXPECT_EQ(v->TRAK, 5);
  }
  v->BLKB = 0;
  v->BLKE = 31;
  v->CV = 2;
  for (uint16_t k : {KEY_ALT_Q, KEY_ALT_A, KEY_ALT_W, KEY_ALT_S}) patternkey(*v, k);
  EXPECT_EQ(cell(2, 4)[0], NOTEOFF);
  putpat(*v);
  EXPECT_EQ(text(20, 13 + 6, 3), "===");
  EXPECT_EQ(text(20, 9, 3), "===");
}

TEST_F(Breathe, NoteOffReleasesTheAuditionedNote) {
  start(CARD_SBPRO);
  std::vector<PcBusRecord> rec;
  at(0, 0);
  patternkey(*v, key_of_char('z'));  // C of octave 4 on voice 0
  pc->recorder = &rec;
  patternkey(*v, key_of_char('`'));
  pc->recorder = nullptr;
  std::vector<std::pair<uint8_t, uint8_t>> writes;
  uint8_t index = 0;
  for (const PcBusRecord& r : rec) {
    if (!r.write) continue;
    if (r.port == 0x220) index = r.value;
    if (r.port == 0x221) writes.push_back({index, r.value});
  }
  // Key bit cleared, block 4 and the F-number's top bits kept.
  EXPECT_EQ(writes, (std::vector<std::pair<uint8_t, uint8_t>>{{0xB0, 4 << 2 | 0x157 >> 8}}));
}

TEST_F(Breathe, EffectFieldTakesThreeHexDigitsAndGoesWide) {
  struct Case {
    const char* typed;
    uint8_t cmd, param;
  };
  const Case cases[] = {{"a21", 0x0A, 0x21}, {"EC3", 0x0E, 0xC3}, {"4\x1b", FXNONE, 0}, {"3\b0ff", 0x00, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    v->WIDE = 0;
    setfx(3, 7, FXNONE, 0);
    at(7, 3);
    for (const char* k = c.typed; *k; k++) queue({key_of_char(uint8_t(*k))});
    patternkey(*v, key_of_char('\\'));
    EXPECT_EQ(v->WIDE, 1);
    EXPECT_EQ(fx(3, 7)[0], c.cmd);
    if (c.cmd != FXNONE) {
      EXPECT_EQ(fx(3, 7)[1], c.param);
    }
  }
  patternkey(*v, key_of_char('|'));
  EXPECT_EQ(fx(3, 7)[0], FXNONE);
}

TEST_F(Breathe, EffectsMoveWithTheirCells) {
  auto marked = [&] {
    clearpat(*v);
    for (int r = 0; r < 32; r++) v->FX[fxat(0, 1, r)] = FXNONE;
    setfx(1, 2, 0x01, 0);
    setfx(1, 3, 0x02, 0);
    setfx(1, 31, 0x0F, 3);
  };
  struct Case {
    const char* what;
    int row;
    std::vector<uint16_t> keys;
    std::string after;
  };
  const Case cases[] = {
      {"Ins", 2, {KEY_INS}, "...12..........................."},
      {"Del", 1, {KEY_DEL}, ".12...........................F."},
      {"clear block", 0, {KEY_ALT_B, KEY_DOWN, KEY_DOWN, KEY_ALT_E, KEY_ALT_Z}, "...2...........................F"},
      {"copy and paste", 2, {KEY_ALT_B, KEY_DOWN, KEY_ALT_E, KEY_DOWN, KEY_DOWN, KEY_ALT_C, KEY_DOWN, KEY_ALT_O}, "..12..12.......................F"},
      {"shifts leave them", 0, {KEY_ALT_L, KEY_ALT_Q, KEY_ALT_W}, "..12...........................F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    marked();
    v->BLKB = v->BLKE = 0xFF;
    at(c.row, 1);
    for (uint16_t k : c.keys) patternkey(*v, k);
    EXPECT_EQ(fxrow(1), c.after);
  }
  marked();
  queue({key_of_char('y')});
  patternkey(*v, KEY_F8);
  EXPECT_EQ(fxrow(1), std::string(32, '.'));
}

TEST_F(Breathe, DescribedViewShowsEffectCellsInTheirAttribute) {
  setfx(4, 0, 0x0A, 0x10);                        // no note: its dots
  cell(4, 1)[0] = 0x43, setfx(4, 1, 0x00, 0x37);  // a note
  cell(5, 1)[0] = 0x43;                           // no effect
  at(1, 4);
  putpat(*v);
  putpatc(*v);
  int c = 13 + 3 * 4;
  EXPECT_EQ(attr(16, c), FXATTR);
  EXPECT_EQ(ch(16, c), 0xFA);
  EXPECT_EQ(attr(17, c + 3), 0x0C) << "voice 5 as ever";
  EXPECT_EQ(attr(17, c), 0x1A) << "the cursor's attribute wins";
  v->SILENT = 1u << 4;
  putpat(*v);
  EXPECT_EQ(attr(16, c), 0x08) << "and the muted voice's";
}

TEST_F(Breathe, WideViewShowsEveryFieldAndFollowsTheCursor) {
  cell(9, 3)[0] = 0x5A, cell(9, 3)[1] = 0x12, cell(9, 3)[2] = 0x3F;
  v->FX[fxat(0, 9, 3)] = 0x0E, v->FX[fxat(0, 9, 3) + 1] = 0xD2;
  at(3, 9);
  patternkey(*v, KEY_ALT_V);
  putpat(*v);
  int c0 = widecolumn(*v, 9);
  ASSERT_GE(c0, WIDEFIRST);
  EXPECT_EQ(text(19, c0, 13), "A#5 12 3F ED2");
  EXPECT_EQ(text(19, 5, 2), "03");
  for (int cv : {0, 17, 10}) {
    v->CV = uint8_t(cv);
    putpat(*v);
    EXPECT_GE(widecolumn(*v, cv), WIDEFIRST) << cv;
  }
  queue({key_of_char('2'), key_of_char('a')});
  v->CV = 9;
  putpat(*v);
  patternkey(*v, key_of_char(']'));
  EXPECT_EQ(cell(9, 3)[2], 0x2A);
  patternkey(*v, KEY_ALT_V);
  EXPECT_EQ(v->WIDE, 0);
}

TEST_F(Breathe, WideViewNamesItsVoicesAndTheDescribedViewIsAsBefore) {
  cell(2, 0)[0] = 0x40;
  setfx(3, 1, 0x01, 0x20);
  at(1, 3);
  putpat(*v);
  putpatc(*v);
  std::vector<uint8_t> described(pc->video, pc->video + 160 * 50);
  struct Case {
    int cv;
    const char* heads;  // the four numbers over columns 13, 26, 39 and 52
  } cases[] = {{3, "00010203"}, {9, "06070809"}, {17, "0E0F1011"}, {12, "0C0D0E0F"}};
  patternkey(*v, KEY_ALT_V);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cv);
    v->CV = uint8_t(c.cv);
    putpat(*v);
    std::string heads;
    for (int k = 0; k < 4; k++) {
      int col = WIDEFIRST + WIDESTEP * k;
      heads += text(15, col, 2);
      EXPECT_EQ(text(15, col + 2, WIDESTEP - 2), std::string(WIDESTEP - 2, ' '));
      int voice = std::stoi(std::string(c.heads + 2 * k, 2), nullptr, 16);
      EXPECT_EQ(attr(15, col), voice % 2 == 0 ? 0x8A : 0x8C) << "the voice's chip colour";
    }
    EXPECT_EQ(heads, c.heads);
  }
  v->SILENT = 1u << 13;
  putpat(*v);
  EXPECT_EQ(attr(15, WIDEFIRST + WIDESTEP), 0x87) << "a voice left out";
  v->SILENT = 0;
  v->CV = 3;
  patternkey(*v, KEY_ALT_V);
  putpat(*v);
  putpatc(*v);
  EXPECT_TRUE(std::equal(described.begin(), described.end(), pc->video)) << "the described view, byte for byte";
}

TEST_F(Breathe, TempoFieldAndItsPlaceOnRowZero) {
  v->MODE = PATTERNMODE;
  queue({KEY_CTRL_T, key_of_char('1'), key_of_char('2'), key_of_char('0'), KEY_F2});
  EXPECT_EQ(getinput(*v), KEY_F2);
  EXPECT_EQ(v->BPM, 120);
  putstat(*v);
  EXPECT_EQ(text(0, 25, 7), "120 BPM");
  queue({KEY_CTRL_T, key_of_char('0'), KEY_ENTER, KEY_F2});
  getinput(*v);
  putstat(*v);
  EXPECT_EQ(v->BPM, 0);
  EXPECT_EQ(text(0, 25, 7), "       ");
}

}  // namespace
