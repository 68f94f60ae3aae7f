/*
 * Draws the order list and its cursor, then reads the page back. Entries run down rows 16 to 47,
 * then on to the next column: entry 70 is at row 16 + 70 % 32 = 22, column 68 + 3 * (70 / 32) =
 * 74.
 */
#include <cstring>

#include "fixture.h"

TEST_F(Views, OrderListPositions) {
  std::memset(v->ord, 0xFF, sizeof v->ord);
  putord(*v);
  for (int r = 16; r <= 47; r++)
    for (int c : {68, 71, 74, 77}) {
      ASSERT_EQ("\xFA\xFA", text(r, c, 2));
      ASSERT_EQ("0707", attrs(r, c, 2));
    }

  struct Case {
    int k, row, col;
  } cases[] = {{0, 16, 68}, {31, 47, 68}, {32, 16, 71}, {127, 47, 77}, {70, 22, 74}};
  for (const Case& c : cases) {
    std::memset(v->ord, 0xFF, sizeof v->ord);
    // Stays within 0x40 to 0x7F, so it can't be mistaken for the empty entry 0xFF.
    uint8_t p = uint8_t(0x40 | (c.k & 0x3F));
    v->ord[c.k] = p;
    v->ORD = uint8_t(c.k);
    putord(*v);
    putordc(*v);
    char want[3];
    snprintf(want, sizeof want, "%02X", p);
    EXPECT_EQ(want, text(c.row, c.col, 2)) << c.k;
    EXPECT_EQ("1F1F", attrs(c.row, c.col, 2)) << c.k;
  }
}

TEST_F(Views, OrderCursorOnAnEmptyEntry) {
  std::memset(v->ord, 0xFF, sizeof v->ord);
  v->ord[0] = 0;
  v->ORD = 1;
  putord(*v);
  putordc(*v);
  EXPECT_EQ("00\xFA\xFA", text(16, 68, 2) + text(17, 68, 2));
  EXPECT_EQ("0707", attrs(16, 68, 2));
  EXPECT_EQ("1F1F", attrs(17, 68, 2));
}
