// vordane-compile: the image of a song byte for byte, and files it refuses.
#include <gtest/gtest.h>

#include "songs.h"

namespace {

// Patterns of different lengths and contents, and instruments that differ,
// so that a section out of place shows.
SongParts variedsong(size_t orderlength) {
  SongParts s;
  s.tempo = 5;
  for (size_t i = 0; i < s.ins.size(); i++) s.ins[i] = uint8_t(i * 7 + 1);
  for (int p = 0; p < 128; p++) s.pats[p] = steppattern(uint8_t(0x30 + p % 12), 1 + p % 8, p % 5 ? 0xFB : 0xFC, uint8_t(p % 3));
  for (size_t i = 0; i < orderlength; i++) s.order.push_back(uint8_t((i * 37) % 128));
  return s;
}

TEST(Compile, ImageHasTheLayoutForEveryOrderLength) {
  for (size_t L : {1, 4, 70}) {
    SCOPED_TRACE(L);
    TempDir t;
    SongParts s = variedsong(L);
    writebytes(t / "S.QRX", songfile(s));
    ASSERT_EQ(runtool(t.dir, "vordane-compile", t / "S.QRX " + t / "S.IMG"), 0);
    Bytes image = readbytes(t / "S.IMG");
    Bytes want = expectedimage(s);
    ASSERT_EQ(image.size(), 65520u);
    EXPECT_EQ(image[2], std::min<size_t>(L, 64));
    // The first differing byte says which section is wrong.
    auto diff = std::mismatch(image.begin(), image.end(), want.begin());
    EXPECT_EQ(diff.first - image.begin(), 65520);
  }
}

TEST(Compile, AnOrderListEndsAtItsFirstEmptyEntry) {
  TempDir t;
  SongParts s = variedsong(6);
  s.order[3] = 255;
  writebytes(t / "S.QRX", songfile(s));
  ASSERT_EQ(runtool(t.dir, "vordane-compile", t / "S.QRX " + t / "S.IMG"), 0);
  Bytes image = readbytes(t / "S.IMG");
  EXPECT_EQ(image, expectedimage(s));
  EXPECT_EQ(image[2], 3);
}

TEST(Compile, RefusesWhatIsNoSongAndLeavesNothingBehind) {
  SongParts empty;  // no order entry
  Bytes cut = songfile(variedsong(4));
  cut.resize(300);
  Bytes image = expectedimage(variedsong(4));
  struct Case {
    const char* name;
    Bytes content;  // empty: not written at all
    const char* says;
  } cases[] = {
      {"missing", {}, "No such file"},
      {"garbage", Bytes(2000, 0x33), "not a song file"},
      {"image", image, "not a song file"},
      {"cut", cut, "not a song file"},
      {"noorder", songfile(empty), "order list is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    if (!c.content.empty()) writebytes(t / "IN", c.content);
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-compile", t / "IN " + t / "OUT", &err), 1);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    std::vector<std::string> left = listdir(t.dir);
    EXPECT_EQ(std::count(left.begin(), left.end(), "OUT"), 0);
    EXPECT_EQ(left.size(), c.content.empty() ? 0u : 1u);
  }
}

TEST(Compile, AnUnwritableOutputFailsWithoutATrace) {
  TempDir t;
  writebytes(t / "S.QRX", songfile(variedsong(2)));
  std::string err;
  EXPECT_EQ(runtool(t.dir, "vordane-compile", t / "S.QRX " + t / "nodir/OUT", &err), 1);
  EXPECT_NE(err.find("nodir/OUT"), std::string::npos) << err;
  EXPECT_EQ(runtool(t.dir, "vordane-compile", t / "S.QRX"), 2);
  EXPECT_EQ(listdir(t.dir), std::vector<std::string>{"S.QRX"});
}

}  // namespace
