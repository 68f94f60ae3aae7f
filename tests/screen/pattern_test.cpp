/*
 * Fills the pattern buffer directly, draws it with putpat and reads back characters and colours.
 * The 32 steps lie on screen rows 16 to 47, with the jump mark at column 1, the current voice in
 * detail at column 5 and 18 voices of three columns each from column 13. The cursor is a separate
 * step, putpatc, laid over what putpat drew.
 */
#include <cstring>

#include "fixture.h"

struct Pattern : Views {
  void SetUp() override {
    Views::SetUp();
    std::memset(v->pat, 0xFF, sizeof v->pat);
    // A full-length pattern: the last step is 31, and 0xFF stands for no jump target and no block
    // ends.
    v->JUMP = 31, v->JUMPT = 0xFF, v->BLKB = 0xFF, v->BLKE = 0xFF;
  }
  // Voices lie one after another, 32 steps of 3 bytes each: voice 3, step 20 starts at 288 + 60 =
  // 348.
  uint8_t* cellof(int voice, int t) { return &v->pat[voice * 96 + t * 3]; }
};

TEST_F(Pattern, ClearedPattern) {
  putpat(*v);
  for (int t = 0; t < 32; t++) {
    int r = 16 + t;
    ASSERT_EQ(t == 31 ? "-B-" : "   ", text(r, 1, 3)) << t;
    ASSERT_EQ("1E1E1E", attrs(r, 1, 3));
    ASSERT_EQ(std::string(7, '\xFA'), text(r, 5, 7));
    ASSERT_EQ("07070707070707", attrs(r, 5, 7));
    for (int voice = 0; voice < 18; voice++) {
      ASSERT_EQ(std::string(3, '\xFA'), text(r, 13 + 3 * voice, 3));
      ASSERT_EQ(voice % 2 ? "040404" : "020202", attrs(r, 13 + 3 * voice, 3)) << voice;
    }
  }
}

TEST_F(Pattern, JumpMarkAndRowsBelowIt) {
  v->JUMP = 15, v->JUMPT = 0x05;
  // This note lies below the jump at step 15 and must still be drawn, at row 16 + 20 and column 13
  // + 3 * 3.
  cellof(3, 20)[0] = 0x25;
  putpat(*v);
  EXPECT_EQ("J05", text(31, 1, 3));
  EXPECT_EQ("1E1E1E", attrs(31, 1, 3));
  EXPECT_EQ("   ", text(47, 1, 3));
  EXPECT_EQ("F 2", text(36, 22, 3));
}

TEST_F(Pattern, BlockColours) {
  struct Case {
    uint8_t b, e;
    // Both ends belong to the block, so steps 4 to 7 colour rows 20 to 23. With either end unset
    // nothing is coloured.
    int first, last;  // rows in cyan, none when first > last
  } cases[] = {{4, 7, 20, 23}, {4, 0xFF, 1, 0}, {0xFF, 7, 1, 0}, {0, 31, 16, 47}};
  for (const Case& c : cases) {
    v->BLKB = c.b, v->BLKE = c.e;
    putpat(*v);
    for (int r = 16; r <= 47; r++)
      ASSERT_EQ(r >= c.first && r <= c.last ? 0x3E : 0x1E, at(r, 2)) << int(c.b) << " " << r;
  }
}

TEST_F(Pattern, Cells) {
  struct Case {
    int cv;
    uint8_t n, i, x;
    const char* detail;
    const char* dattrs;
    const char* voice;
    const char* vattrs;
  } cases[] = {
      {2, 0x30, 0x3F, 0x20, "3F20C 3", "070707070F0F0F", "C 3", "0A0A0A"},
      {17, 0x4A, 0xFF, 0xFF, "\xFA\xFA\xFA\xFA" "A#4", "070707070F0F0F", "A#4", "0C0C0C"},
      {0, 0xFF, 0x01, 0xFF, "01\xFA\xFA\xFA\xFA\xFA", "07070707070707", "\xFA\xFA\xFA", "020202"},
      {1, 0xFC, 0xFF, 0x3F, "\xFA\xFA" "3F??F", "070707070F0F0F", "??7", "0C0C0C"},
  };
  for (const Case& c : cases) {
    std::memset(v->pat, 0xFF, sizeof v->pat);
    uint8_t* p = cellof(c.cv, 5);
    p[0] = c.n, p[1] = c.i, p[2] = c.x;
    v->CV = uint8_t(c.cv);
    putpat(*v);
    EXPECT_EQ(c.detail, text(21, 5, 7)) << c.cv;
    EXPECT_EQ(c.dattrs, attrs(21, 5, 7)) << c.cv;
    EXPECT_EQ(c.voice, text(21, 13 + 3 * c.cv, 3)) << c.cv;
    EXPECT_EQ(c.vattrs, attrs(21, 13 + 3 * c.cv, 3)) << c.cv;
  }
}

TEST_F(Pattern, Cursor) {
  struct Case {
    int cv, trak;
  } cases[] = {{17, 31}, {0, 0}, {6, 12}};
  for (const Case& c : cases) {
    v->CV = uint8_t(c.cv), v->TRAK = uint8_t(c.trak);
    setupscreen(*v);
    putpat(*v);
    putpatc(*v);
    int vc = 13 + 3 * c.cv;
    for (int r = 16; r <= 47; r++)
      for (int col = 4; col <= 67; col++) {
        // The cursor lights two stretches of one row: the detail columns 5 to 11 and the three
        // columns of the current voice.
        bool on = r == 16 + c.trak && ((col >= 5 && col <= 11) || (col >= vc && col <= vc + 2));
        uint8_t a = at(r, col);
        // These columns belong to the frame that setupscreen draws, and neither putpat nor putpatc
        // may recolour them.
        bool gap = col == 4 || col == 12 || col == 67;
        if (gap)
          ASSERT_EQ(0x80, a & 0xF0) << r << "," << col;
        else
          ASSERT_EQ(on, (a & 0x10) != 0) << c.cv << " " << c.trak << ": " << r << "," << col;
      }
    EXPECT_EQ(c.cv % 2 ? "141414" : "121212", attrs(16 + c.trak, vc, 3));
  }
  // CV 17 ends at column 66.
  v->CV = 17, v->TRAK = 31;
  putpat(*v);
  putpatc(*v);
  EXPECT_EQ("14141487", attrs(47, 64, 4));
}

// Globals out of their ranges (a song file from elsewhere) never reach past
// the page or the tables.
TEST_F(Pattern, OutOfRangeGlobalsStayOnThePage) {
  v->SAVINS.reset(new uint8_t[BANKMAX * BANKREC]());
  v->NOIS = 0xFFFF;
  v->CV = 0xFF, v->TRAK = 0xFF, v->JUMP = 0xFF, v->JUMPT = 0xFE, v->ORD = 0xFF;
  v->INSB = 0xFF, v->INSO = 0xFF, v->INSC = 0xFF, v->TEMPO = 0xFF, v->OCT = 0xFF;
  // The page right after the visible one is the witness: output running off the end would change
  // it.
  std::string save(reinterpret_cast<char*>(pc->video + PC_PAGE_SIZE), PC_PAGE_SIZE);
  putpat(*v);
  putpatc(*v);
  putord(*v);
  putordc(*v);
  putins(*v);
  putinsc(*v);
  putinsc2(*v);
  putstat(*v);
  putsins(*v, 1665);
  putsinsc(*v, 0xFFFF);
  EXPECT_EQ(save, std::string(reinterpret_cast<char*>(pc->video + PC_PAGE_SIZE), PC_PAGE_SIZE));
}
