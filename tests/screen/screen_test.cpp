/*
 * Runs the screen set-up and the basic output routines against the emulated PC, then inspects its
 * registers and video memory. The frame tests need setupscreen to run after whatever it displays
 * has been set, such as the file title or the sound card.
 */
#include "fixture.h"

TEST_F(Views, VideoSetUpGivesFiftyRowsWithoutBlinking) {
  EXPECT_EQ(1, detect_VGA(*v));
  init_VGA(*v);
  EXPECT_TRUE(pc->font8x8);
  EXPECT_TRUE(pc->bright_back);
  // The CRTC register for the last scan line of a character: 7 means 8 lines each, so 400 lines
  // give 50 rows.
  EXPECT_EQ(0x07, pc->crtc[0x09]);
  pc->has_screen = false;
  EXPECT_EQ(0, detect_VGA(*v));
}

TEST_F(Views, StaticFrame) {
  // The title must lose its folder and extension and be padded to eight characters.
  titlefile(*v, "demo/TUNE.QRX");
  setupscreen(*v);

  EXPECT_EQ(std::string("    Vordane QRX: By Zerv          Soundcard: ") + "None       " + "    File: " +
                "TUNE    " + "      ",
            text(0, 0, 80));
  for (int c = 0; c < 80; c++) ASSERT_EQ(0x1E, at(0, c));
  EXPECT_EQ("             AR DR SL RR ML KS TL WS AVEK   AR DR SL RR ML KS TL WS AVEK   FB C ",
            text(2, 0, 80));
  for (int c = 0; c < 80; c++) ASSERT_EQ(0x8B, at(2, c));

  for (int r : {1, 15, 19, 31, 48, 49}) {
    // Every fourth pattern row carries a line, and every sixteenth a double one (0xCD): row 31 is
    // step 15.
    bool beat = r == 19 || r == 31;
    uint8_t line = r == 31 ? 0xCD : 0xC4;
    for (int c = 0; c < 80; c++) {
      bool on = beat && c >= 1 && c <= 78;
      ASSERT_EQ(on ? line : 0x20, ch(r, c)) << r << "," << c;
      ASSERT_EQ(on ? 0x87 : 0x80, at(r, c)) << r << "," << c;
    }
  }
  for (int r = 16; r <= 47; r++) {
    bool beat = (r - 16) % 4 == 3;
    EXPECT_EQ(beat ? (r == 31 || r == 47 ? 0xCD : 0xC4) : 0x20, ch(r, 40)) << r;
  }
}

TEST_F(Views, TitleNamesTheCardFound) {
  struct Case {
    CardKind card;
    const char* name;
  } cases[] = {{CARD_NONE, "None       "}, {CARD_ADLIB, "Adlib or SB"}, {CARD_SBPRO, "SB Pro     "},
               {CARD_SBPRO240, "SB Pro     "}};
  for (const Case& c : cases) {
    pc_init(*pc, c.card, PcHost{no_more_keys, pc.get()});
    driver_init(v->bmus, *pc);
    setupscreen(*v);
    // The name field is 11 cells wide, so shorter names are expected with trailing blanks.
    EXPECT_EQ(c.name, text(0, 45, 11)) << int(c.card);
  }
}

TEST_F(Views, SaveAndRestoreTheWholePage) {
  setupscreen(*v);
  savescreen(*v);
  std::string before(reinterpret_cast<char*>(pc->video), PC_PAGE_SIZE);
  for (int r = 0; r < 50; r++) puttstr(*v, std::string(80, 'x').c_str(), 0, r, 80, 0x20);
  restorescreen(*v);
  EXPECT_EQ(before, std::string(reinterpret_cast<char*>(pc->video), PC_PAGE_SIZE));
}

TEST_F(Views, StringOutputWrapsAndStopsAtThePageEnd) {
  // The count alone sets the length: the zero byte is written as a cell, and the text goes on at
  // the start of the next row.
  const char text3[] = {'a', 0, 'b'};
  puttstr(*v, text3, 79, 10, 3, 0x5F);
  EXPECT_EQ('a', ch(10, 79));
  EXPECT_EQ(0, ch(11, 0));
  EXPECT_EQ('b', ch(11, 1));
  EXPECT_EQ("5F5F", attrs(11, 0, 2));

  std::string save(reinterpret_cast<char*>(pc->video + PC_PAGE_SIZE), PC_PAGE_SIZE);
  // Only 80 of the 255 characters fit on the last row; the rest must be dropped rather than reach
  // the next page.
  puttstr(*v, std::string(255, 'z').c_str(), 0, 49, 255, 0x4E);
  EXPECT_EQ('z', ch(49, 79));
  EXPECT_EQ(save, std::string(reinterpret_cast<char*>(pc->video + PC_PAGE_SIZE), PC_PAGE_SIZE));
}
