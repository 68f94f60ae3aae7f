// Play images from anywhere: the player never reads outside the image, never
// loops on within one tick and never stalls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "rig.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Voices = std::vector<int>;


TEST(Untrusted, OrderIndexPastTheOrderListIsEntryZero) {
  Rig r(CARD_SBPRO);
  // Entry 1 jumps to 9, entry 2 (behind the order list) does not exist.
  Bytes img = build({1, {0, 1}, {{0, 0x40, 0xFF, 1, 0xFB}, {2, 0x40, 0xFF, 1, 0xFC, 9}}, {}});
  // The list has two entries, so 2 is the first index past it. All three starts land on entry 0,
  // whose note is on voice 0.
  for (int start : {2, 64, 255}) {
    play(r, img, start);
    r.ticks(1);
    EXPECT_EQ(r.keyons(), Voices{0}) << "start " << start;
    EXPECT_EQ(r.d.ORDIDX, 0);
  }
  // At tempo 1 a skip of 1 lasts one tick. Entry 1 keys voice 2 on, and on the next tick its jump
  // to 9 becomes a jump to entry 0.
  play(r, img, 1);
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{2});
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{0});
}

TEST(Untrusted, PatternsWithoutSkipStopTheSongWithinOneTick) {
  // None of these patterns contains a 0xFF skip: a note and an end, a jump to its own entry, and a
  // 0xFD event and an end. With a one-entry order they would go round forever inside a single tick
  // if events were not counted.
  for (const Bytes& p : {Bytes{0, 0x40, 0xFB}, Bytes{0xFC, 0}, Bytes{0xFD, 0, 0, 0xFB}}) {
    Rig r(CARD_SBPRO);
    Bytes img = build({7, {0}, {p}, {}});
    play(r, img);
    r.ticks(1);
    EXPECT_EQ(r.d.PLAYING, 0);
    EXPECT_LE(r.keyons().size(), size_t(DRIVER_EVENT_BOUND));
    r.ticks(1);
    // keyons() has already emptied the record, so this sees the second tick alone.
    EXPECT_TRUE(r.writes().empty());
  }
}

TEST(Untrusted, SkipOrTempoZeroWaitsOneTick) {
  struct Case {
    uint8_t tempo, skip;
  };
  // A zero in either field acts as the shortest wait. The two notes and the return to the start
  // therefore come on three successive ticks, even at tempo 7 with skip 0.
  for (Case c : {Case{7, 0}, Case{0, 1}, Case{0, 0}}) {
    Rig r(CARD_SBPRO);
    Bytes img = build({c.tempo, {0}, {{0, 0x40, 0xFF, c.skip, 2, 0x40, 0xFF, c.skip, 0xFB}}, {}});
    play(r, img);
    for (int v : {0, 2, 0}) {
      r.ticks(1);
      EXPECT_EQ(r.keyons(), Voices{v}) << int(c.tempo) << " " << int(c.skip);
    }
  }
}

TEST(Untrusted, EventsForVoicesOrInstrumentsPastTheTablesAreIgnored) {
  Rig r(CARD_SBPRO);
  Record ins = {0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Voices 18 and 200 and instrument 1 of a one-instrument image lie just or far past the tables.
  // The ignored events still take up their operand bytes, so the stream stays in step and the
  // valid note on voice 4 behind them is heard.
  Bytes p = {18, 0x40, 0xFA, 0x40, 0xFD, 18, 0,    0xFE, 200, 0,   0xFE,
             0,  1,    0xFE, 0,    0xFA, 4,  0x40, 0xFF, 32,  0xFB};
  Bytes img = build({7, {0}, {p}, {ins}});
  play(r, img);
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{4});
  EXPECT_EQ(r.d.PLAYING, 1);
}

TEST(Untrusted, EndOrJumpToAPatternOutsideTheImageIsIgnored) {
  Rig r(CARD_SBPRO);
  // Entry 1 names pattern 1, whose offset points past the image, entry 2
  // pattern 5, past the offset table.
  Song s{
      1, {0, 1, 2}, {{0, 0x40, 0xFF, 1, 0xFB, 2, 0x40, 0xFF, 1, 0xFC, 2, 4, 0x40, 0xFF, 1, 0xFC, 0}, {}}, {}};
  Bytes img = build(s);
  // Pattern 1's offset becomes 0xFFF0, low byte first. The order list starts at 4 + 2 * 2 = 8, so
  // byte 10 is entry 2, which now names pattern 5 of two.
  img[4 + 2] = 0xF0;
  img[4 + 3] = 0xFF;
  img[4 + 2 * 2 + 2] = 5;
  play(r, img);
  // The end after voice 0 and the jump after voice 2 lead nowhere, so play goes on with the bytes
  // behind them. The last jump, to entry 0, is valid and brings voice 0 back. ORDIDX stays 0
  // throughout.
  for (int v : {0, 2, 4, 0}) {
    r.ticks(1);
    EXPECT_EQ(r.keyons(), Voices{v});
    EXPECT_EQ(r.d.ORDIDX, 0);
  }
  // Nor can play be moved there.
  setorder(r.d, 1);
  setorder(r.d, 2);
  EXPECT_EQ(r.d.ORDIDX, 0);
}

TEST(Untrusted, ImagesWithNothingToPlayDoNotStart) {
  Song empty{7, {}, {{0, 0x40, 0xFF, 1, 0xFB}}, {}};
  Song nopattern{7, {3}, {{0, 0x40, 0xFF, 1, 0xFB}}, {}};
  Song outside{7, {0}, {{0, 0x40, 0xFF, 1, 0xFB}}, {}};
  Bytes far = build(outside);
  far[4] = 0xFF;
  far[5] = 0xFF;
  // The three images have no order entry, an entry naming a pattern that does not exist, and a
  // pattern offset of 0xFFFF. After the refusal, setorder must not start play either.
  for (const Bytes& img : {build(empty), build(nopattern), far}) {
    Rig r(CARD_SBPRO);
    EXPECT_EQ(musicat(r.d, img.data()), DRIVER_NOTIMAGE);
    EXPECT_EQ(r.d.PLAYING, 0);
    setorder(r.d, 0);
    r.writes();
    r.ticks(3);
    EXPECT_TRUE(r.writes().empty());
  }
}

class MusicFile : public testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/driver_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // The directory can be removed only when empty, so a new file name given to put() has to be
    // added here.
    for (const char* n : {"img", "big", "short"}) unlink((dir + "/" + n).c_str());
    rmdir(dir.c_str());
  }
  // Writes just the first n bytes, which lets a test cut the padded 65536-byte image to its real
  // length or shorter.
  std::string put(const char* name, const Bytes& bytes, size_t n) {
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, n, f);
    fclose(f);
    return path;
  }
};

TEST_F(MusicFile, PlaysAWholeImageAndFreesItOnStop) {
  Rig r(CARD_SBPRO);
  Song s{7, {0}, {{0, 0x40, 0xFF, 32, 0xFB}}, {Record{}}};
  std::string path = put("img", build(s), patdata(s) + 5);
  ASSERT_EQ(music(r.d, path.c_str()), DRIVER_PLAYING);
  EXPECT_EQ(r.d.OWNIMG, 1);
  r.writes();
  r.ticks(1);
  EXPECT_EQ(r.keyons(), Voices{0});
  stopmusic(r.d);
  EXPECT_EQ(r.d.OWNIMG, 0);
  EXPECT_EQ(r.d.OWNBLOCK, nullptr);
  setorder(r.d, 0);  // nothing left to read
  EXPECT_EQ(r.d.PLAYING, 0);
}

TEST_F(MusicFile, RefusesWhatIsNotAWholePlayImage) {
  Song s{7, {0}, {{0, 0x40, 0xFF, 32, 0xFB}}, {Record{}}};
  Bytes img = build(s);
  Bytes big(70000, 0);
  // A valid image at the front leaves the length, 70000 bytes, as the reason for refusal.
  for (size_t i = 0; i < patdata(s) + 5; i++) big[i] = img[i];
  struct Case {
    std::string path;
    int code;
  };
  // The short files end one byte before the pattern data, exactly where it starts, and inside the
  // four-byte header. A directory counts as no file.
  for (const Case& c :
       {Case{dir + "/missing", DRIVER_NOFILE}, Case{dir, DRIVER_NOFILE},
        Case{put("big", big, big.size()), DRIVER_NOTIMAGE},
        Case{put("short", img, patdata(s) - 1), DRIVER_NOTIMAGE},
        Case{put("img", img, patdata(s)), DRIVER_NOTIMAGE}, Case{put("img", img, 3), DRIVER_NOTIMAGE}}) {
    Rig r(CARD_SBPRO);
    EXPECT_EQ(music(r.d, c.path.c_str()), c.code) << c.path;
    EXPECT_EQ(r.d.PLAYING, 0);
    EXPECT_EQ(r.d.OWNBLOCK, nullptr);
  }
}

TEST_F(MusicFile, StreamRunningOffTheFileStopsTheSong) {
  Rig r(CARD_SBPRO);
  // The file ends on a 0xFF without its count. Both notes before it sound in the first tick, then
  // the song stops.
  Song s{7, {0}, {{0, 0x40, 2, 0x40, 0xFF}}, {}};
  std::string path = put("img", build(s), patdata(s) + 5);
  ASSERT_EQ(music(r.d, path.c_str()), DRIVER_PLAYING);
  r.writes();
  r.ticks(1);
  EXPECT_EQ(r.keyons(), (Voices{0, 2}));
  EXPECT_EQ(r.d.PLAYING, 0);
}

}  // namespace
