// The song file: its layout byte for byte, the order length, round trips,
// files no editor wrote, and saves that fail.
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "songdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readfile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writefile(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::vector<std::string> listdir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

void put16(Bytes& b, size_t at, uint16_t x) {
  b[at] = uint8_t(x);
  b[at + 1] = uint8_t(x >> 8);
}

// The file of the empty song with the given order list.
Bytes emptysongfile(const Bytes& order) {
  Bytes b = {0x51, 0x52};
  b.insert(b.end(), 512, ' ');
  b.push_back(7);
  b.push_back(uint8_t(order.size()));
  for (int p = 0; p < 128; p++) b.insert(b.end(), {uint8_t(3 * p), uint8_t((3 * p) >> 8)});
  b.insert(b.end(), order.begin(), order.end());
  b.insert(b.end(), 704, 0);
  for (int p = 0; p < 128; p++) b.insert(b.end(), {0xFF, 0x20, 0xFB});
  return b;
}

struct SongFile : SongDir {

  void note(int voice, int row, uint8_t n, uint8_t instrument = 0xFF, uint8_t volume = 0xFF) {
    uint8_t* c = &v->pat[voice * 96 + row * 3];
    c[0] = n;
    c[1] = instrument;
    c[2] = volume;
  }
  // Makes pattern p current, storing the one before, as the pattern editor does.
  void edit(uint8_t p) {
    putpattern(*v);
    v->PAT = p;
    getpattern(*v);
  }
};

TEST_F(SongFile, EmptySongSavesAsItsLayoutByteForByte) {
  v->ord[0] = 0;
  savesong(*v);
  Bytes want = emptysongfile({0});
  ASSERT_EQ(want.size(), 1861u);
  EXPECT_EQ(readfile(path()), want);
  EXPECT_EQ(v->NOTICE, 0);  // a save that worked says nothing
  EXPECT_EQ(text(0, 0, 80), std::string(v->titlebar, 80));
}

TEST_F(SongFile, OrderLengthEndsAtTheFirst255AndAt64) {
  struct Case {
    const char* what;
    Bytes order;  // entries from 0 on; the rest stay 255
    Bytes saved;
  };
  Bytes seventy(70);
  for (int i = 0; i < 70; i++) seventy[size_t(i)] = uint8_t(i);
  const Case cases[] = {
      {"255 at index 3", {4, 5, 6, 255, 7, 8}, {4, 5, 6}},
      {"more than 64", seventy, Bytes(seventy.begin(), seventy.begin() + 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    std::memcpy(v->ord, c.order.data(), c.order.size());
    savesong(*v);
    EXPECT_EQ(readfile(path()), emptysongfile(c.saved));
    fresh();
    loadfile(*v, *v->pc);
    Bytes loaded(v->ord, v->ord + 128);
    Bytes want = c.saved;
    want.resize(128, 255);
    EXPECT_EQ(loaded, want);
  }
}

TEST_F(SongFile, EmptyOrderListWritesNothingAndSaysSo) {
  Bytes old = {'o', 'l', 'd'};
  writefile(path(), old);
  EXPECT_FALSE(savesong(*v));
  EXPECT_EQ(readfile(path()), old);
  EXPECT_EQ(listdir(dir).size(), 1u);
  EXPECT_EQ(v->NOTICE, 1);
  EXPECT_EQ(text(0, 0, 42), "  Song not saved: the order list is empty ");
}

TEST_F(SongFile, SongRoundTripsByteForByte) {
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 11; j++) v->ins[i][j] = uint8_t(i * 11 + j);
    std::snprintf(reinterpret_cast<char*>(v->insn[i]), 8, "INS%02d", i);
  }
  v->insn[63][7] = 'Z';  // names fill all 8 bytes, no terminator
  v->TEMPO = 3;
  note(0, 0, 0x43, 1, 0x20);
  note(17, 15, 0x70);
  v->JUMP = 15;
  edit(1);
  note(5, 0, 0xFF, 9);
  v->JUMP = 0;
  v->JUMPT = 2;
  edit(127);
  note(3, 31, 0x11, 0xFF, 0x3F);
  v->JUMPT = 0;
  edit(1);  // pattern 1 current again, with its jump
  const Bytes order = {0, 1, 127, 1};
  std::memcpy(v->ord, order.data(), order.size());
  uint16_t size = v->SIZE;
  savesong(*v);
  Bytes saved = readfile(path());
  ASSERT_EQ(saved.size(), size_t(1476 + 4 + size - 1092));

  Song before = Song();
  std::memcpy(before.insn, v->insn, sizeof before.insn);
  std::memcpy(before.ins, v->ins, sizeof before.ins);
  std::memcpy(before.PATOFF, v->PATOFF, sizeof before.PATOFF);
  Bytes store(v->MUSM.get(), v->MUSM.get() + size - 1092);

  fresh();
  loadfile(*v, *v->pc);
  EXPECT_EQ(0, std::memcmp(v->insn, before.insn, sizeof before.insn));
  EXPECT_EQ(0, std::memcmp(v->ins, before.ins, sizeof before.ins));
  EXPECT_EQ(0, std::memcmp(v->PATOFF, before.PATOFF, sizeof before.PATOFF));
  EXPECT_EQ(Bytes(v->MUSM.get(), v->MUSM.get() + store.size()), store);
  EXPECT_EQ(Bytes(v->ord, v->ord + 5), (Bytes{0, 1, 127, 1, 255}));
  EXPECT_EQ(v->TEMPO, 3);
  EXPECT_EQ(v->SIZE, size);
  // Pattern 0 is current after a load: shown with its 16 rows.
  EXPECT_EQ(v->JUMP, 15);
  EXPECT_EQ(v->JUMPT, 255);
  EXPECT_EQ(v->pat[0], 0x43);
  EXPECT_EQ(v->pat[17 * 96 + 15 * 3], 0x70);
  edit(1);
  EXPECT_EQ(v->JUMP, 0);
  EXPECT_EQ(v->JUMPT, 2);
  EXPECT_EQ(v->pat[5 * 96 + 1], 9);
  edit(127);
  EXPECT_EQ(v->JUMP, 31);
  EXPECT_EQ(v->JUMPT, 0);
  EXPECT_EQ(v->pat[3 * 96 + 31 * 3 + 2], 0x3F);

  savesong(*v);
  EXPECT_EQ(readfile(path()), saved);
}

// A tempo byte is kept as read, played and saved back; only 0, which would
// be rows of no ticks, becomes 1.
TEST_F(SongFile, TempoIsKeptAsReadAndSavedBack) {
  const struct {
    uint8_t file, kept;
  } cases[] = {{0, 1}, {1, 1}, {15, 15}, {16, 16}, {0xC8, 0xC8}, {255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.file));
    fresh();
    Bytes file = emptysongfile({0});
    file[514] = c.file;
    writefile(path(), file);
    loadfile(*v, *v->pc);
    EXPECT_EQ(v->TEMPO, c.kept);
    compilesong(*v, v->MUSB.get());
    EXPECT_EQ(v->MUSB[0], c.kept) << "the play image's tempo";
    savesong(*v);
    file[514] = c.kept;
    EXPECT_EQ(readfile(path()), file);
  }
}

TEST_F(SongFile, FilesThatAreNoSongFilesAreLeftAlone) {
  Bytes otherbytes = emptysongfile({0});
  otherbytes[1] = 0x53;
  Bytes longorder = emptysongfile({0});
  longorder[515] = 129;
  Bytes tooshort = {0x51};
  const struct {
    const char* what;
    Bytes file;
  } cases[] = {{"no magic", otherbytes}, {"order length above 128", longorder}, {"one byte", tooshort}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    writefile(path(), c.file);
    v->insn[0][0] = 'K';
    loadfile(*v, *v->pc);
    EXPECT_EQ(v->insn[0][0], 'K');
    EXPECT_EQ(v->insn[1][0], ' ');
    EXPECT_EQ(v->ord[0], 255);
    EXPECT_EQ(v->TEMPO, 7);
    EXPECT_EQ(v->SIZE, 1476);
    EXPECT_EQ(readfile(path()), c.file);
  }
}

TEST_F(SongFile, OrderLengthAbove64IsReadWholeAndSavedAs64) {
  Bytes order(100);
  for (int i = 0; i < 100; i++) order[size_t(i)] = uint8_t(i % 3);
  Bytes file = emptysongfile(order);
  file[772 + 100] = 0x5A;  // the first instrument byte, found after the 100 entries
  writefile(path(), file);
  loadfile(*v, *v->pc);
  EXPECT_EQ(Bytes(v->ord, v->ord + 101), [&] {
    Bytes b = order;
    b.push_back(255);
    return b;
  }());
  EXPECT_EQ(v->ins[0][0], 0x5A);
  EXPECT_EQ(v->SIZE, 1476);
  savesong(*v);
  Bytes want = emptysongfile(Bytes(order.begin(), order.begin() + 64));
  want[772 + 64] = 0x5A;
  EXPECT_EQ(readfile(path()), want);
}

TEST_F(SongFile, PatternDataBeyond63488IsTakenWhole) {
  Bytes file = emptysongfile({127});
  // Pattern 127 at 64000, behind filler no pattern reaches.
  put16(file, 516 + 2 * 127, 64000);
  file.resize(1477 + 64000, 0xFF);
  file.insert(file.end(), {0x00, 0x43, 0xFF, 0x20, 0xFB});
  writefile(path(), file);
  loadfile(*v, *v->pc);
  EXPECT_EQ(v->SIZE, 1092 + 127 * 3 + 5);
  edit(127);
  EXPECT_EQ(v->pat[0], 0x43);
  savesong(*v);
  EXPECT_EQ(readfile(path()), file);
}

// Offsets past the data, patterns that never close, bytes that are no
// event, voices and jump targets out of range, files cut short: loading and
// what follows (unpack every pattern, store one, save) stay inside the
// buffers and keep the values the editor relies on.
TEST_F(SongFile, DamagedFilesLoadHarmlessly) {
  Bytes good = emptysongfile({0, 1, 2});
  Bytes pastdata = good;
  put16(pastdata, 516 + 2 * 5, 65530);
  put16(pastdata, 516 + 2 * 6, 65519);
  put16(pastdata, 516 + 2 * 127, 60000);
  Bytes unclosed = good;
  unclosed.resize(unclosed.size() - 384);
  for (int i = 0; i < 70000; i++) unclosed.push_back(i % 2 ? 0x00 : 0x05);
  Bytes noevent = good;
  noevent[1479 + 3 * 7] = 0x40;  // pattern 7 begins with no event
  Bytes badvalues = good;
  badvalues[514] = 0;  // tempo
  badvalues[772] = 200;  // order entry
  size_t at = 1479 + 3 * 9;  // pattern 9: voice 30, 200 rows, a jump to 0xC5
  Bytes p9 = {0xFE, 30, 1, 0xFD, 40, 2, 25, 0x10, 0xFF, 200, 0x02, 0x20, 0xFC, 0xC5};
  badvalues.erase(badvalues.begin() + long(at), badvalues.begin() + long(at) + 3);
  badvalues.insert(badvalues.begin() + long(at), p9.begin(), p9.end());
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases = {{"offsets past the data", pastdata},
                             {"no closing event", unclosed},
                             {"no event", noevent},
                             {"values out of range", badvalues}};
  for (size_t cut : {3, 300, 514, 515, 600, 772, 774, 1000, 1480})
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + long(cut))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + std::string(", ") + std::to_string(c.file.size()) + " bytes");
    fresh();
    writefile(path(), c.file);
    loadfile(*v, *v->pc);
    EXPECT_GE(v->TEMPO, 1);
    EXPECT_LE(v->TEMPO, 15);
    for (int i = 0; i < 128; i++) EXPECT_TRUE(v->ord[i] < 128 || v->ord[i] == 255);
    for (int p = 0; p < 128; p++) {
      v->PAT = uint8_t(p);
      getpattern(*v);
      EXPECT_LE(v->JUMP, 31);
      EXPECT_TRUE(v->JUMPT < 128 || v->JUMPT == 255);
    }
    v->PAT = 9;
    getpattern(*v);
    note(0, 0, 0x22);
    putpattern(*v);
    v->ord[0] = 0;
    savesong(*v);
    putpat(*v);
    putord(*v);
    putins(*v);
    putstat(*v);
  }
  // What a short file reaches is loaded, the rest stays.
  fresh();
  Bytes named = good;
  std::memcpy(&named[2], "ABCDEFGH", 8);
  writefile(path(), Bytes(named.begin(), named.begin() + 6));
  loadfile(*v, *v->pc);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v->insn[0]), 8), "ABCD    ");
  EXPECT_EQ(v->TEMPO, 7);
}

// A store may carry SIZE past 0xFFFF (the store holds 65520 bytes besides
// the 1092 that SIZE also counts): it must not wrap and open the guard
// again, and a reload must find the same size.
TEST_F(SongFile, SizePastFFFFClosesTheStoreAndSurvivesAReload) {
  // Rows 0..rows-1 of every voice full: 146 bytes a row and one more.
  auto fill = [&](uint8_t p, int rows) {
    v->PAT = p;
    std::memset(v->pat, 0xFF, sizeof v->pat);
    for (int voice = 0; voice < 18; voice++)
      for (int r = 0; r < rows; r++) note(voice, r, 0x40, 1, 2);
    v->JUMP = 31;
    v->JUMPT = 0xFF;
    return putpattern(*v);
  };
  for (uint8_t p = 0; p < 13; p++) ASSERT_TRUE(fill(p, 32));
  ASSERT_EQ(v->SIZE, 1476u + 13 * (4673 - 3));
  ASSERT_TRUE(fill(13, 23));
  const unsigned size = 1476 + 13 * (4673 - 3) + 146 * 23 + 1 - 3;
  ASSERT_GT(size, 0xFFFFu);
  EXPECT_EQ(v->SIZE, size);
  putstat(*v);
  EXPECT_EQ(text(49, 68, 10), "Size: FFFF");
  EXPECT_FALSE(fill(14, 1)) << "no store once over the limit";
  EXPECT_FALSE(fill(0, 0)) << "not even one that shrinks";

  v->ord[0] = 0;
  savesong(*v);
  EXPECT_EQ(readfile(path()).size(), 1476 + 1 + size - 1092);
  fresh();
  loadfile(*v, *v->pc);
  EXPECT_EQ(v->SIZE, size);
  EXPECT_FALSE(fill(14, 1));
}

// A file cut short inside its pattern data: the patterns it holds whole are
// kept, the others are empty, and the size and the next save agree with
// what is there (no bytes the file never had).
TEST_F(SongFile, CutShortPatternDataLoadsTheWholePatternsAndEmptyOnes) {
  const Bytes p0 = {0x00, 0x43, 0xFF, 0x20, 0xFB};
  const Bytes p1 = {0xFF, 0x03, 0xFE, 0x02, 0x05, 0xFD, 0x02, 0x20, 0x02, 0x43, 0xFF, 0x1D, 0xFB};
  Bytes file = emptysongfile({0, 1});
  file.resize(1478);
  file.insert(file.end(), p0.begin(), p0.end());
  file.insert(file.end(), p1.begin(), p1.end());
  for (int p = 2; p < 128; p++) file.insert(file.end(), {0xFF, 0x20, 0xFB});
  for (int p = 1; p < 128; p++) put16(file, 516 + 2 * p, uint16_t(p == 1 ? 5 : 18 + 3 * (p - 2)));
  // The song as it should come back: pattern 0, then 127 empty patterns.
  Bytes kept = emptysongfile({0, 1});
  kept.resize(1478);
  kept.insert(kept.end(), p0.begin(), p0.end());
  for (int p = 1; p < 128; p++) {
    kept.insert(kept.end(), {0xFF, 0x20, 0xFB});
    put16(kept, 516 + 2 * p, uint16_t(2 + 3 * p));
  }
  const struct {
    const char* what;
    size_t data;  // bytes of pattern data left
    Bytes saved;
  } cases[] = {
      {"inside pattern 1", 10, kept},
      {"at the end of pattern 0", 5, kept},
      {"before any pattern", 0, emptysongfile({0, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    writefile(path(), Bytes(file.begin(), file.begin() + 1478 + long(c.data)));
    loadfile(*v, *v->pc);
    EXPECT_EQ(v->SIZE, c.saved.size() - 1478 + 1092);
    v->PAT = 1;
    getpattern(*v);
    EXPECT_EQ(v->JUMP, 31);
    for (uint8_t b : v->pat) ASSERT_EQ(b, 0xFF) << "pattern 1 is empty";
    v->PAT = 0;
    getpattern(*v);
    savesong(*v);
    EXPECT_EQ(readfile(path()), c.saved);
  }
}

TEST_F(SongFile, FailedSaveKeepsTheOldFileAndSaysSoUntilTheNextKey) {
  struct Case {
    const char* what;
    std::string song;  // the song path, under the test's directory
    bool limit;        // files may not grow past 1000 bytes
    const char* message;
  };
  const Case cases[] = {
      {"directory gone", "/gone/SONG.QRX", false, "  Song not saved: No such file or directory"},
      {"write cut short", "/SONG.QRX", true, "  Song not saved: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    v->musf = dir + c.song;
    Bytes old = {'o', 'l', 'd'};
    writefile(path(), old);
    v->ord[0] = 0;
    rlimit was;
    getrlimit(RLIMIT_FSIZE, &was);
    if (c.limit) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit small = was;
      small.rlim_cur = 1000;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    savesong(*v);
    setrlimit(RLIMIT_FSIZE, &was);
    EXPECT_EQ(readfile(path()), old);
    EXPECT_EQ(listdir(dir), std::vector<std::string>{"SONG.QRX"});
    std::string message = c.message;
    EXPECT_EQ(text(0, 0, 80), message + std::string(80 - message.size(), ' '));
    EXPECT_EQ(attrs(0, 0, 80), [] {
      std::string s;
      for (int i = 0; i < 80; i++) s += "5F";
      return s;
    }());
    EXPECT_EQ(v->NOTICE, 1);
    // The next key brings the title line back and acts as usual.
    type({0x1E61});
    EXPECT_EQ(getinput(*v), 0x1E61);
    EXPECT_EQ(text(0, 0, 80), std::string(v->titlebar, 80));
    EXPECT_EQ(at(0, 0), 0x1E);
  }
}

}  // namespace
