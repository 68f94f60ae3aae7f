// Live play through the headless host: the pattern plays on while the keys
// edit it, and what the player hears follows the edits.
#include <gtest/gtest.h>

#include <cstring>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::frames;
using headless::loudest;
using headless::tick_sample;
using headless::Wav;


// Runs the editor on a sound card with a key script; the recording's frames
// and the last screen.
struct Played {
  Wav wav;
  headless::Result screen;
};

Played play(const std::string& name, const std::string& keys) {
  Dir dir(name);
  std::ofstream(dir.path / "keys.txt") << keys;
  std::string cmd = "cd '" + dir.path.string() + "' && VORDANE_DIR='" + dir.path.string() + "' '" +
                    VORDANE_BUILD_DIR "/vordane' --ui=headless --card=sbpro --keys=keys.txt --wav=out.wav "
                    "--screen=dump.txt SONG > out.txt 2>&1";
  Played r;
  r.screen.status = std::system(cmd.c_str());
  r.wav = frames(headless::slurp(dir.path / "out.wav"));
  r.screen.dump = headless::slurp(dir.path / "dump.txt");
  return r;
}

// The bank's Piano into instrument 0 (typed notes sound instrument 1, which
// is silent); pattern 0 of 8 rows, a C on voice 0 at row 0; order entry 0
// plays it; the cursor back at row 0 of pattern mode. A pass is 56 ticks.
const std::string SETUP =
    "F2 Backspace Enter Down "
    "F1 \"[00z\" Down Down Down Down Down Down \";\" "
    "Up Up Up Up Up Up Up "
    "F3 Enter \"00\" F1 ";

// Row 4 of voice 1: instrument 0, D; the cursor goes on to row 5.
const std::string EDIT = "Right Down Down Down Down \"[00x\" ";

TEST(LivePlay, AnEditAheadOfThePlayerIsHeardWhilePlayGoesOn) {
  // The edit comes in row 1 of the first pass.
  Played live = play("live_edit", SETUP + "Alt-F6 wait 10 " + EDIT + "wait 160");
  Played whole = play("live_whole", SETUP + EDIT + "Up Up Up Up Up F6 wait 170");
  ASSERT_EQ(live.screen.status, 0);
  ASSERT_EQ(whole.screen.status, 0);
  ASSERT_EQ(live.wav.right.size(), tick_sample(170));

  // Voice 1 is the right chip: silent until its new row, in the first pass
  // already; voice 0 starts every pass, so play went on after the keys.
  EXPECT_LT(loudest(live.wav.right, 0, tick_sample(29)), 200);
  EXPECT_GT(loudest(live.wav.right, tick_sample(29), tick_sample(30)), 1000) << "the edited row in pass 1";
  EXPECT_GT(loudest(live.wav.left, tick_sample(57), tick_sample(58)), 1000) << "pass 2 starts";

  // From the second pass on live play sounds as the edited song does.
  size_t from = tick_sample(57), to = tick_sample(169);
  std::vector<int16_t> a(live.wav.right.begin() + long(from), live.wav.right.begin() + long(to));
  std::vector<int16_t> b(whole.wav.right.begin() + long(from), whole.wav.right.begin() + long(to));
  EXPECT_TRUE(a == b) << "the right chip of passes 2 and 3 differs from the edited song's";
  std::vector<int16_t> c(live.wav.left.begin() + long(from), live.wav.left.begin() + long(to));
  std::vector<int16_t> d(whole.wav.left.begin() + long(from), whole.wav.left.begin() + long(to));
  EXPECT_TRUE(c == d) << "the left chip of passes 2 and 3 differs from the edited song's";
}

// The row of the cursor: the one whose detail column has a blue background.
int cursorrow(const headless::Result& r) {
  for (int t = 0; t < 32; t++)
    if ((r.attr(16 + t, 5) & 0x70) == 0x10) return t;
  return -1;
}

// The row with the play mark in the marker strip.
int markrow(const headless::Result& r) {
  for (int t = 0; t < 32; t++)
    if (r.attr(16 + t, 1) == 0x4F) return t;
  return -1;
}

TEST(LivePlay, TheMarkFollowAndStopping) {
  // Tick 30 plays row 4 (row r from tick 7r + 1); the cursor stays.
  Played marked = play("live_mark", SETUP + "Alt-F6 wait 30");
  EXPECT_EQ(markrow(marked.screen), 4);
  EXPECT_EQ(cursorrow(marked.screen), 0) << "the cursor is the user's";

  // Follow: the cursor goes with the playing row; row 0 says F.
  Played followed = play("live_follow", SETUP + "Alt-F Alt-F6 wait 44");
  EXPECT_EQ(cursorrow(followed.screen), 6);
  EXPECT_EQ(followed.screen.row(0).substr(75, 1), "F");

  // Esc, and the key that started play, stop it: silence, no mark.
  for (const char* stop : {"Esc", "Alt-F6", "Ctrl-F5"}) {
    std::string start = std::string(stop) == "Ctrl-F5" ? "Ctrl-F5" : "Alt-F6";
    Played stopped = play("live_stop", SETUP + start + " wait 20 " + stop + " wait 100");
    EXPECT_GT(loudest(stopped.wav.left, tick_sample(1), tick_sample(3)), 1000) << start;
    EXPECT_LT(loudest(stopped.wav.left, tick_sample(30), tick_sample(120)), 200) << stop << " stops";
    EXPECT_EQ(markrow(stopped.screen), -1) << stop;
  }
}

TEST(LivePlay, RecordWritesAtThePlayedRowOfThePlayedPattern) {
  // In view pattern 1 while pattern 0 plays; at tick 24 (row 3) and tick 38
  // (row 5) notes on voice 2, at tick 52 (row 7) a MIDI note. The view goes
  // to pattern 0 and keeps them.
  Played rec = play("live_rec",
                SETUP + "Right Right Alt-R Alt-F6 PgUp wait 24 \"z\" wait 14 \"x\" wait 14 midi 64 Esc");
  EXPECT_NE(rec.screen.row(49).find("Pattern: 00"), std::string::npos);
  EXPECT_EQ(rec.screen.row(0).substr(76, 3), "REC");
  auto note = [&](int t) { return headless::cells(rec.screen, 16 + t).substr(19, 3); };
  EXPECT_EQ(note(3), "C 4");
  EXPECT_EQ(note(5), "D 4");
  EXPECT_EQ(note(4), "...");
  EXPECT_EQ(note(7), "E 4");
  EXPECT_EQ(cursorrow(rec.screen), 7);
}

}  // namespace
