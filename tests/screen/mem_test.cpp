/*
 * Checks the fill and the two overlapping copies on small buffers, comparing every byte so that a
 * write outside the range shows up too.
 */
#include <cstring>

#include "fixture.h"

TEST(Mem, FillSetsExactlyCountBytes) {
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  asetmem(b + 2, 3, 0xFF);
  const uint8_t want[8] = {1, 2, 0xFF, 0xFF, 0xFF, 6, 7, 8};
  EXPECT_EQ(0, std::memcmp(b, want, 8));
  // A count of zero must write nothing, so the result of the first fill still stands.
  asetmem(b, 0, 0);
  EXPECT_EQ(0, std::memcmp(b, want, 8));
}

// Each copy, used in its direction inside one buffer, moves like memmove.
TEST(Mem, OverlappingMovesMatchMemmove) {
  struct Case {
    bool ascending;
    int from, to, count;
  } cases[] = {
      {true, 1, 0, 9}, {true, 5, 2, 5}, {false, 0, 1, 9}, {false, 2, 5, 5}, {true, 3, 0, 0}, {false, 0, 3, 0},
  };
  for (const Case& c : cases) {
    uint8_t got[10], want[10];
    for (int i = 0; i < 10; i++) got[i] = want[i] = uint8_t(i + 1);
    // Source comes before destination here, the reverse of memmove. The ascending copy serves
    // moves to a lower address.
    if (c.ascending)
      acpymem(got + c.from, got + c.to, uint16_t(c.count));
    else
      bcpymem(got + c.from, got + c.to, uint16_t(c.count));
    std::memmove(want + c.to, want + c.from, size_t(c.count));
    EXPECT_EQ(0, std::memcmp(got, want, 10)) << c.ascending << " " << c.from << "->" << c.to;
  }
}
