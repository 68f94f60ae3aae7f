#include <cstdio>
#include <cstring>

#include "fixture.h"

struct Browser : Views {
  void SetUp() override {
    Views::SetUp();
    v->SAVINS.reset(new uint8_t[BANKMAX * BANKREC]());
    v->NOIS = 300;
    for (int r = 0; r < 300; r++) {
      char name[9];
      snprintf(name, sizeof name, "R%07d", r);
      std::memcpy(&v->SAVINS[r * BANKREC], name, 8);
    }
  }
};

TEST_F(Browser, Pages) {
  struct Case {
    uint16_t first;
    int k, row, col;
    const char* name;
  } cases[] = {
      {0, 0, 6, 6, "R0000000"},      {0, 37, 43, 6, "R0000037"},  {0, 38, 6, 16, "R0000038"},
      {0, 265, 43, 66, "R0000265"},  {266, 0, 6, 6, "R0000266"},  {266, 33, 39, 6, "R0000299"},
      {266, 34, 40, 6, "        "},  {299, 0, 6, 6, "R0000299"},  {299, 1, 7, 6, "        "},
  };
  for (const Case& c : cases) {
    setupscreen(*v);
    putsins(*v, c.first);
    EXPECT_EQ(c.name, text(c.row, c.col, 8)) << c.first << " " << c.k;
    for (int r = 5; r <= 44; r++)
      for (int col = 5; col <= 74; col++) ASSERT_EQ(0x20, at(r, col)) << r << "," << col;
    EXPECT_EQ(0x80, at(4, 40));
    EXPECT_EQ(0x87, at(47, 40));  // below the box: the frame's beat line
    EXPECT_EQ(0x80, at(20, 75));
  }
}

TEST_F(Browser, NamesShownAsTheyAre) {
  std::memcpy(&v->SAVINS[0], "A\0B \0 C", 8);
  putsins(*v, 0);
  EXPECT_EQ(std::string("A\0B \0 C", 8), text(6, 6, 8));
}

TEST_F(Browser, CursorMovesItsHighlight) {
  putsins(*v, 0);
  putsinsc(*v, 0);
  EXPECT_EQ("0F0F0F0F0F0F0F0F", attrs(6, 6, 8));
  putsinsc(*v, 265);
  EXPECT_EQ("2020202020202020", attrs(6, 6, 8));
  EXPECT_EQ("0F0F0F0F0F0F0F0F", attrs(43, 66, 8));
  EXPECT_EQ(0x20, at(43, 74));
}
