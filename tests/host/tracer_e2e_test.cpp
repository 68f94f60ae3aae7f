// The screen's row and order cursor while a song with tick-rate changes and
// a jump plays: tick by tick where the driver reads, through the headless
// host.
#include <gtest/gtest.h>

#include "../tools/songs.h"
#include "headless_run.h"

namespace {

using headless::Dir;

void chunk(Bytes& b, const char* tag, const Bytes& data) {
  b.insert(b.end(), tag, tag + 4);
  uint32_t n = uint32_t(data.size());
  b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
  b.insert(b.end(), data.begin(), data.end());
}

// The pattern row the screen marks as playing (its row-number column drawn
// on blue), or -1.
int playingrow(const headless::Result& r) {
  for (int row = 0; row < 32; row++)
    if ((r.attr(16 + row, 6) & 0xF0) == 0x10) return row;
  return -1;
}

std::string status(const headless::Result& r) { return headless::cells(r, 49); }

TEST(Tracer, TheScreenFollowsTickRateChangesAndAJump) {
  // Entry 0 (pattern 0): F03 at row 0, B02 at row 2; entry 1 (pattern 1)
  // is jumped over; entry 2 (pattern 2, four rows): F05 at row 0, then the
  // order list ends and play goes on at entry 0. The driver reads row 0 at
  // the first tick of play, so entry 0's rows at ticks 1, 4, 7, entry 2's
  // at 10, 15, 20, 25, entry 0's again at 30, 33; the tracer, counting the
  // ticks of a row from the start, shows each row from the tick before.
  SongParts s;
  s.tempo = 7;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  s.order = {0, 1, 2};
  s.pats[0] = {0xFE, 0, 0, 0xFD, 0, 0, 0, 0x40, 0xFF, 8, 0xFB};
  s.pats[1] = {0xFE, 0, 0, 0xFD, 0, 0, 0, 0x47, 0xFF, 8, 0xFB};
  s.pats[2] = {0xFE, 0, 0, 0xFD, 0, 0, 0, 0x44, 0xFF, 4, 0xFB};
  Bytes song = songfile(s);
  song.insert(song.end(), {'V', 'D', 'X', '1'});
  chunk(song, "EFCT", {0, 0, 0, 0xF, 0x03, 0, 3, 2, 0xB, 0x02, 2, 5, 0, 0xF, 0x05});
  struct Step {
    int tick;  // since F5
    int order, pattern, row;
  } steps[] = {
      {1, 0, 0, 0},  {2, 0, 0, 0},  {3, 0, 0, 1},  {5, 0, 0, 1},  {6, 0, 0, 2},   {8, 0, 0, 2},
      {9, 2, 2, 0},  {13, 2, 2, 0}, {14, 2, 2, 1}, {24, 2, 2, 3}, {28, 2, 2, 3},  {29, 0, 0, 0},
      {31, 0, 0, 0}, {32, 0, 0, 1},
  };
  Dir dir("tracer");
  writebytes((dir.path / "SONG.QRX").string(), song);
  // From order entry 2's cursor and pattern mode: F5 starts at entry 0.
  std::ostringstream keys;
  keys << "Down Down F1 F5";
  int at = 0;
  for (const Step& st : steps) {
    keys << " wait " << st.tick - at << " screen t" << st.tick << ".txt";
    at = st.tick;
  }
  keys << " Esc screen after.txt";
  headless::Result r = headless::run(dir, keys.str(), {"SONG"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const Step& st : steps) {
    SCOPED_TRACE("tick " + std::to_string(st.tick));
    char name[16];
    std::snprintf(name, sizeof name, "t%d.txt", st.tick);
    headless::Result t = headless::screen(dir, name);
    char want[40];
    std::snprintf(want, sizeof want, "Pattern: %02X    Order: %02X", st.pattern, st.order);
    EXPECT_NE(status(t).find(want), std::string::npos) << status(t);
    EXPECT_EQ(playingrow(t), st.row);
  }
  headless::Result after = headless::screen(dir, "after.txt");
  EXPECT_NE(status(after).find("Pattern: 00    Order: 02"), std::string::npos) << status(after);
}

}  // namespace
