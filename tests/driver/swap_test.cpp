// A rebuilt image handed to the playing driver: it goes on at the row and
// tick reached, in the new image's events.
#include <gtest/gtest.h>

#include "rig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Voices = std::vector<int>;

// Tempo 2: row r starts at tick 2r + 1. Pattern 0 keys voice 0 on at row 0
// and lasts 8 rows; after 5 ticks row 2 plays, one of its ticks gone.
struct Swap : ::testing::Test {
  Rig r{CARD_SBPRO};
  Bytes old = build({2, {0, 1}, {{0, 0x40, 0xFF, 8, 0xFB}, {4, 0x40, 0xFF, 1, 0xFB}}, {}});
  void SetUp() override {
    play(r, old);
    r.ticks(5);
    ASSERT_EQ(r.keyons(), Voices{0});
  }
};

TEST_F(Swap, ANoteAddedInsideAWaitIsHeardOnItsRow) {
  Bytes img = build({2, {0, 1}, {{0, 0x40, 0xFF, 3, 2, 0x40, 0xFF, 5, 0xFB}, {4, 0x40, 0xFF, 1, 0xFB}}, {}});
  swapimage(r.d, img.data());
  r.ticks(1);
  EXPECT_TRUE(r.keyons().empty()) << "tick 6 is still row 2";
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{2}) << "row 3 at tick 7";
  EXPECT_EQ(r.d.IMAGE, img.data());
  r.ticks(10);
  EXPECT_EQ(r.keyons(), Voices{4}) << "entry 1 after the 8 rows, at tick 17";
}

TEST_F(Swap, APatternCutBeforeTheRowEndsWhenTheNextRowWouldStart) {
  Bytes img = build({2, {0, 1}, {{0, 0x40, 0xFF, 2, 0xFB}, {4, 0x40, 0xFF, 1, 0xFB}}, {}});
  swapimage(r.d, img.data());
  r.ticks(1);
  EXPECT_TRUE(r.keyons().empty());
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{4}) << "entry 1 at tick 7, where row 3 would have started";
}

TEST_F(Swap, TheSameImageAgainChangesNothing) {
  Bytes same = old;
  swapimage(r.d, same.data());
  r.ticks(11);
  EXPECT_TRUE(r.keyons().empty());
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{4}) << "entry 1 at tick 17, as without the swap";
}

}  // namespace
