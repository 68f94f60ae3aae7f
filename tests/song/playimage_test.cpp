// The play image built before every play.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/vordane.h"

namespace {

void no_wait(void*, PcWait) { FAIL() << "the program waited"; }

struct Image : ::testing::Test {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  std::unique_ptr<Vordane> v = std::make_unique<Vordane>();
  const uint8_t* image = nullptr;

  void SetUp() override {
    pc_init(*pc, CARD_NONE, PcHost{no_wait, nullptr});
    v = newprogram(*pc);
    image = v->MUSB.get();
  }
};

TEST_F(Image, EmptySongWithOneEntry) {
  v->ord[0] = 0;
  compilesong(*v, v->MUSB.get());
  EXPECT_EQ(image[0], 0x07);
  EXPECT_EQ(image[1], 0x40);
  EXPECT_EQ(image[2], 0x01);
  EXPECT_EQ(image[3], 0x80);
  for (int p = 0; p < 128; p++) EXPECT_EQ(image[4 + 2 * p] | image[5 + 2 * p] << 8, 3 * p);
  EXPECT_EQ(image[260], 0x00);
  for (int i = 261; i < 965; i++) ASSERT_EQ(image[i], 0) << i;
  for (int p = 0; p < 128; p++) {
    EXPECT_EQ(image[965 + 3 * p], 0xFF);
    EXPECT_EQ(image[966 + 3 * p], 0x20);
    EXPECT_EQ(image[967 + 3 * p], 0xFB);
  }
}

TEST_F(Image, OrderLengthStopsAtTheFirstEndOr64) {
  struct Case {
    int filled, end_at;
    int want;
  };
  const Case cases[] = {{5, 3, 3}, {70, -1, 64}, {64, 64, 64}, {0, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    for (int i = 0; i < c.filled; i++) v->ord[i] = uint8_t(i % 128);
    if (c.end_at >= 0) v->ord[c.end_at] = 255;
    v->ins[0][0] = 0x5A;
    compilesong(*v, v->MUSB.get());
    EXPECT_EQ(image[2], c.want);
    EXPECT_EQ(image[260 + c.want], 0x5A) << "the instrument table follows the order list";
    EXPECT_EQ(image[964 + c.want], 0xFF) << "then the pattern data";
  }
}

TEST_F(Image, BuildingShowsTheStartPatternFromRow0) {
  v->pat[0] = 0x40;
  v->JUMP = 31;
  putpattern(*v);  // pattern 0 holds a note now
  v->PAT = 5;
  v->TRAK = 17;
  getpattern(*v);
  v->PAT = 0;
  compileplay(*v);
  EXPECT_EQ(v->TRAK, 0);
  EXPECT_EQ(v->pat[0], 0x40);
}

}  // namespace
