// The packed pattern store: pack, unpack, store and measure, and what
// unpacking does with patterns that no editor wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "editor/vordane.h"

namespace {

using Bytes = std::vector<uint8_t>;

void no_wait(void*, PcWait) { FAIL() << "the program waited"; }

struct Store : ::testing::Test {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  std::unique_ptr<Vordane> v = std::make_unique<Vordane>();

  void SetUp() override {
    pc_init(*pc, CARD_NONE, PcHost{no_wait, nullptr});
    v = newprogram(*pc);
  }

  uint8_t* cell(int voice, int row) { return &v->pat[voice * 96 + row * 3]; }
  void put(int voice, int row, uint8_t note, uint8_t instrument = 0xFF, uint8_t volume = 0xFF) {
    uint8_t* c = cell(voice, row);
    c[0] = note;
    c[1] = instrument;
    c[2] = volume;
  }
  Bytes pack() {
    uint8_t out[5000];
    uint16_t n = compilepat(*v, out);
    return Bytes(out, out + n);
  }
  Bytes stored(int p) {
    uint16_t at = v->PATOFF[p];
    return Bytes(&v->MUSM[at], &v->MUSM[at] + lenofpat(*v, uint8_t(p)));
  }
  // Puts a packed pattern as pattern 0 at the end of the used store.
  void load0(const Bytes& b) {
    std::memcpy(&v->MUSM[1000], b.data(), b.size());
    v->PATOFF[0] = 1000;
    v->PAT = 0;
  }
};

TEST_F(Store, PacksCellsAsTheirEvents) {
  struct Case {
    const char* what;
    void (*fill)(Store&);
    uint8_t jump, jumpt;
    Bytes want;
  };
  const Case cases[] = {
      {"empty, 32 rows", [](Store&) {}, 31, 0xFF, {0xFF, 0x20, 0xFB}},
      {"empty, 1 row", [](Store&) {}, 0, 0xFF, {0xFF, 0x01, 0xFB}},
      {"a bare note", [](Store& s) { s.put(0, 0, 0x43); }, 31, 0xFF, {0x00, 0x43, 0xFF, 0x20, 0xFB}},
      {"instrument, volume, note",
       [](Store& s) { s.put(2, 3, 0x43, 5, 0x20); },
       31,
       0xFF,
       {0xFF, 0x03, 0xFE, 0x02, 0x05, 0xFD, 0x02, 0x20, 0x02, 0x43, 0xFF, 0x1D, 0xFB}},
      {"only in row 31", [](Store& s) { s.put(1, 31, 0x10); }, 31, 0xFF, {0xFF, 0x1F, 0x01, 0x10, 0xFF, 0x01, 0xFB}},
      {"two voices in a row",
       [](Store& s) {
         s.put(5, 2, 0x22);
         s.put(1, 2, 0xFF, 7);
       },
       31,
       0xFF,
       {0xFF, 0x02, 0xFE, 0x01, 0x07, 0x05, 0x22, 0xFF, 0x1E, 0xFB}},
      {"jump to entry 0", [](Store&) {}, 31, 0x00, {0xFF, 0x20, 0xFC, 0x00}},
      {"rows after the end are dropped", [](Store& s) { s.put(0, 20, 0x30); }, 15, 0xFF, {0xFF, 0x10, 0xFB}},
  };
  for (const Case& c : cases) {
    SetUp();
    c.fill(*this);
    v->JUMP = c.jump;
    v->JUMPT = c.jumpt;
    EXPECT_EQ(pack(), c.want) << c.what;
  }
}

TEST_F(Store, LongestPatternFits) {
  for (int r = 0; r < 32; r++)
    for (int voice = 0; voice < 18; voice++) put(voice, r, 0x40, 1, 2);
  v->JUMPT = 5;
  EXPECT_EQ(pack().size(), 4674u);
}

TEST_F(Store, StoreAndUnpackRoundTrip) {
  put(3, 0, 0x4A, 0x3F, 0x20);
  put(17, 14, 0x70);
  v->JUMP = 15;
  v->JUMPT = 9;
  Bytes want = pack();
  putpattern(*v);
  EXPECT_EQ(stored(0), want);
  std::memset(v->pat, 0, sizeof v->pat);
  getpattern(*v);
  EXPECT_EQ(v->JUMP, 15);
  EXPECT_EQ(v->JUMPT, 9);
  EXPECT_EQ(cell(3, 0)[0], 0x4A);
  EXPECT_EQ(cell(3, 0)[1], 0x3F);
  EXPECT_EQ(cell(3, 0)[2], 0x20);
  EXPECT_EQ(cell(17, 14)[0], 0x70);
  EXPECT_EQ(cell(17, 16)[0], 0xFF);
}

TEST_F(Store, StoreMovesLaterPatternsAndSize) {
  EXPECT_EQ(v->SIZE, 1476);
  put(0, 0, 0x43);  // 5 bytes instead of 3
  putpattern(*v);
  EXPECT_EQ(v->SIZE, 1478);
  EXPECT_EQ(v->PATOFF[1], 5);
  EXPECT_EQ(v->PATOFF[127], 3 * 127 + 2);
  for (int p = 1; p < 128; p++) EXPECT_EQ(stored(p), (Bytes{0xFF, 0x20, 0xFB})) << p;

  // Shrinking moves them back down.
  v->JUMP = 31;
  put(0, 0, 0xFF);
  putpattern(*v);
  EXPECT_EQ(v->SIZE, 1476);
  EXPECT_EQ(v->PATOFF[1], 3);
  for (int p = 0; p < 127; p++) EXPECT_EQ(lenofpat(*v, uint8_t(p)), v->PATOFF[p + 1] - v->PATOFF[p]);
}

TEST_F(Store, Pattern127MovesNothingButSize) {
  uint16_t offsets[128];
  std::memcpy(offsets, v->PATOFF, sizeof offsets);
  v->PAT = 127;
  put(4, 4, 0x11, 2);
  putpattern(*v);
  EXPECT_EQ(std::memcmp(offsets, v->PATOFF, sizeof offsets), 0);
  EXPECT_EQ(stored(127), (Bytes{0xFF, 0x04, 0xFE, 0x04, 0x02, 0x04, 0x11, 0xFF, 0x1C, 0xFB}));
  EXPECT_EQ(v->SIZE, 1476 + 7);
}

TEST_F(Store, NoStoreOverTheLimit) {
  v->SIZE = SIZELIMIT + 1;
  put(0, 0, 0x43);
  EXPECT_FALSE(putpattern(*v));
  EXPECT_EQ(stored(0), (Bytes{0xFF, 0x20, 0xFB}));
  EXPECT_EQ(v->SIZE, SIZELIMIT + 1);
  // At the limit itself one more store is taken.
  v->SIZE = SIZELIMIT;
  EXPECT_TRUE(putpattern(*v));
  EXPECT_EQ(stored(0).size(), 5u);
}

TEST_F(Store, GrowthPastTheStoreEndIsRefused) {
  // Pattern 127 fills the store to its very end: growing pattern 0 would
  // push its end out, so the store is refused and nothing moves.
  for (unsigned at = v->PATOFF[127]; at < STOREUSE - 3; at += 2) {
    v->MUSM[at] = 0x00;
    v->MUSM[at + 1] = 0x40;
  }
  std::memcpy(&v->MUSM[STOREUSE - 3], "\xFF\x20\xFB", 3);
  v->MUSM[STOREUSE] = 0xAA;
  put(0, 0, 0x40);
  uint16_t size = v->SIZE;
  EXPECT_FALSE(putpattern(*v));
  EXPECT_EQ(v->PATOFF[1], 3);
  EXPECT_EQ(lenofpat(*v, 127), STOREUSE - v->PATOFF[127]);
  EXPECT_EQ(v->SIZE, size);
  EXPECT_EQ(v->MUSM[STOREUSE], 0xAA) << "nothing is written past byte 65519";
  // A store that does not grow is still taken.
  put(0, 0, 0xFF);
  EXPECT_TRUE(putpattern(*v));
}

// Unpacking patterns from elsewhere: every case ends, writes only inside the
// pattern buffer, and leaves a pattern of 1 to 32 rows.
TEST_F(Store, UnpacksMalformedPatternsSafely) {
  struct Case {
    const char* what;
    Bytes bytes;
    uint8_t jump, jumpt;
    uint16_t length;
  };
  const Case cases[] = {
      {"no event byte ends the pattern", {0x00, 0x40, 0x40, 0x00, 0xFF, 0x20, 0xFB}, 0, 0xFF, 2},
      {"voice above 17 is ignored", {0xFE, 0x30, 0x01, 0xFD, 0x12, 0x05, 0xFF, 0x20, 0xFB}, 31, 0xFF, 9},
      {"skips past 32 rows", {0xFF, 0xF0, 0x00, 0x40, 0xFF, 0xF0, 0xFB}, 31, 0xFF, 7},
      {"no skip at all", {0x00, 0x40, 0xFB}, 0, 0xFF, 3},
      {"jump target folds into the order list", {0xFF, 0x20, 0xFC, 0xC5}, 31, 0x45, 4},
  };
  for (const Case& c : cases) {
    SetUp();
    load0(c.bytes);
    getpattern(*v);
    EXPECT_EQ(v->JUMP, c.jump) << c.what;
    EXPECT_EQ(v->JUMPT, c.jumpt) << c.what;
    EXPECT_EQ(lenofpat(*v, 0), c.length) << c.what;
    for (int voice = 0; voice < 18; voice++) {
      for (int r = 0; r < 32; r++) {
        if (voice == 0 && r == 0) continue;
        EXPECT_EQ(cell(voice, r)[1], 0xFF) << c.what;
      }
    }
  }
}

TEST_F(Store, UnpackingStopsAtTheStoreEnd) {
  // A pattern with no closing event running to the end of the store.
  v->PATOFF[0] = STOREUSE - 4;
  std::memcpy(&v->MUSM[STOREUSE - 4], "\x01\x30\xFF\x02", 4);
  std::memset(&v->MUSM[STOREUSE], 0x01, 16);  // not part of the store
  getpattern(*v);
  EXPECT_EQ(cell(1, 0)[0], 0x30);
  EXPECT_EQ(v->JUMP, 1);
  EXPECT_EQ(lenofpat(*v, 0), 4);
  v->PATOFF[0] = 0xFFFF;
  getpattern(*v);
  EXPECT_EQ(lenofpat(*v, 0), 0);
  EXPECT_EQ(v->JUMP, 0);
  // Storing at such an offset writes nothing past the store either.
  v->MUSM[STOREUSE] = 0xAA;
  putpattern(*v);
  EXPECT_EQ(v->MUSM[STOREUSE], 0xAA);
}

}  // namespace
