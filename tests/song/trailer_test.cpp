// The song file's trailer: read apart from the pattern store, written only
// for songs that need it, chunks of others kept, damage refused.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "songdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened reads as an empty vector, so a missing save fails in the caller's
// comparison, not here.
Bytes readbytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writebytes(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Low byte first: 5 goes in as 05 00 00 00.
void add32(Bytes& b, uint32_t x) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(x >> (8 * i)));
}

// The length counts the data alone, without the eight bytes of tag and length: three bytes of data
// make a chunk of 11.
Bytes chunk(const char* tag, const Bytes& data) {
  Bytes b(tag, tag + 4);
  add32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The left side is taken by value, so a test can append several tails to the same plain song.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Bytes SIG = {'V', 'D', 'X', '1'};

struct Trailer : SongDir {
  // The saved file of a song with one note in pattern 0.
  Bytes plainsong() {
    fresh();
    v->ord[0] = 0;
    v->pat[0] = 0x43;
    savefile(*v, *pc);
    return readbytes(v->musf);
  }
  // The whole 64K buffer is returned, so a stray byte anywhere in it breaks the comparison.
  Bytes image() {
    v->PAT = 0;
    compilesong(*v, v->MUSB.get());
    return Bytes(v->MUSB.get(), v->MUSB.get() + 65536);
  }
};

TEST_F(Trailer, SongWithoutExtrasSavesNoTrailer) {
  Bytes b = plainsong();
  // The 2 is the note's event, 00 43, in packed pattern 0.
  EXPECT_EQ(b.size(), 1861u + 2);
  EXPECT_TRUE(songtrailer(*v).empty());
}

TEST_F(Trailer, EffectsTempoAndOthersChunksComeBackByteForByte) {
  Bytes plain = plainsong();
  Bytes other = chunk("ZZZZ", {1, 2, 3});
  fresh();
  writebytes(v->musf, plain + SIG + other);
  ASSERT_EQ(loadfile(*v, *pc), LOAD_DONE);
  EXPECT_EQ(v->TRAILERBAD, 0);
  v->FX[fxat(0, 2, 5)] = 0x0A;
  v->FX[fxat(0, 2, 5) + 1] = 0x21;
  v->FX[fxat(127, 17, 31)] = 0x0F;
  v->FX[fxat(127, 17, 31) + 1] = 0x90;
  v->BPM = 120;
  savefile(*v, *pc);
  Bytes saved = readbytes(v->musf);
  // The program's own chunks come first and the foreign one last. An EFCT record is pattern,
  // voice, row, command and parameter; the tempo is 16 bits, low byte first.
  Bytes want = plain + SIG + chunk("EFCT", {0, 2, 5, 0x0A, 0x21, 127, 17, 31, 0x0F, 0x90}) + chunk("TMPO", {120, 0}) + other;
  EXPECT_EQ(saved, want);
  // Loading into a fresh program and saving again shows that the foreign chunk also survives a
  // file that already holds effects and a tempo.
  fresh();
  loadfile(*v, *pc);
  EXPECT_EQ(v->BPM, 120);
  EXPECT_EQ(v->FX[fxat(0, 2, 5)], 0x0A);
  EXPECT_EQ(v->FX[fxat(127, 17, 31) + 1], 0x90);
  savefile(*v, *pc);
  EXPECT_EQ(readbytes(v->musf), want);
}

TEST_F(Trailer, NeverReachesTheStoreOrTheImage) {
  Bytes plain = plainsong();
  fresh();
  writebytes(v->musf, plain);
  loadfile(*v, *pc);
  Bytes want = image();
  struct Case {
    const char* what;
    Bytes tail;
    bool refused;
  };
  // In the third case TMPO claims nine bytes and has one. The sound EFCT chunk before it must be
  // dropped too: a trailer is taken whole or not at all.
  const Case cases[] = {
      {"a trailer", SIG + chunk("EFCT", {0, 0, 0, 1, 2}), false},
      {"bytes without the signature", Bytes(64, 0x55), true},
      {"a chunk that runs past the end", SIG + chunk("EFCT", {0, 0, 0, 1, 2}) + Bytes{'T', 'M', 'P', 'O', 9, 0, 0, 0, 1}, true},
      {"half a chunk head", SIG + Bytes{'T', 'M'}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    writebytes(v->musf, plain + c.tail);
    ASSERT_EQ(loadfile(*v, *pc), LOAD_DONE);
    EXPECT_EQ(v->TRAILERBAD, c.refused);
    EXPECT_EQ(v->pat[0], 0x43);  // the described part loads either way
    EXPECT_EQ(usesfx(*v), !c.refused);
    // 1476 bytes of empty patterns and the note's two; the tail must not be counted.
    EXPECT_EQ(v->SIZE, 1478u);
    v->FX[fxat(0, 0, 0)] = FXNONE;  // the image of effects is another matter
    EXPECT_EQ(image(), want);
  }
}

TEST_F(Trailer, RefusalIsToldOnceAtStart) {
  Bytes plain = plainsong();
  fresh();
  writebytes(v->musf, plain + Bytes{1, 2, 3});
  loadfile(*v, *pc);
  tellsong(*v, LOAD_DONE);
  ASSERT_EQ(v->waiting.size(), 1u);
  EXPECT_NE(v->waiting[0].find("trailer damaged"), std::string::npos);
}

// JUMP is the last row, counted from 0, so 15 leaves rows 0 to 15: the effect at row 10 stays and
// the one at row 20 is cleared.
TEST_F(Trailer, EffectsPastThePatternsEndGoWithAStore) {
  v->FX[fxat(0, 3, 20)] = 0x0C;
  v->FX[fxat(0, 3, 10)] = 0x0C;
  v->JUMP = 15;
  putpattern(*v);
  EXPECT_EQ(v->FX[fxat(0, 3, 20)], FXNONE);
  EXPECT_EQ(v->FX[fxat(0, 3, 10)], 0x0C);
}

}  // namespace
