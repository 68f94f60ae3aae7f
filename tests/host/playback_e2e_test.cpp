// Playback heard through the headless host's recording: each note starts at
// the tick of its row, on the left chip for even voices and the right chip
// for odd voices.
#include <gtest/gtest.h>

#include <cstring>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::frames;
using headless::loudest;
using headless::tick_sample;
using headless::Wav;
using headless::run;


TEST(Playback, NotesSoundAtTheirRowsOnTheirChips) {
  Dir dir("playback");
  const char* keys =
      "F2 Backspace Enter Down " // the bank's Piano into instrument 0; typed
                                 // notes sound instrument 1, which is silent
      "F1 \"[00z\" "             // row 0, voice 0: instrument 0, C
      "Right \"[00x\" "          // row 1, voice 1: instrument 0, D
      "F3 Enter \"00\" "         // order entry 0: pattern 0
      "F5 wait 20 screen playing.txt \"q\" screen after.txt";
  std::string wav = (dir.path / "out.wav").string();
  std::ofstream(dir.path / "keys.txt") << keys;
  std::string cmd = "cd '" + dir.path.string() + "' && VORDANE_DIR='" + dir.path.string() + "' '" +
                    VORDANE_BUILD_DIR "/vordane' --ui=headless --card=sbpro --keys=keys.txt --wav=out.wav SONG";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  Wav w = frames(headless::slurp(wav));
  ASSERT_EQ(w.left.size(), tick_sample(20)) << "the recording runs from the start to the last tick";

  // Row 0 is read at the first tick of play, row 1 seven ticks later.
  size_t row0 = tick_sample(1), row1 = tick_sample(8);
  EXPECT_LT(loudest(w.left, 0, row0), 200) << "nothing before row 0";
  EXPECT_GT(loudest(w.left, row0, row0 + 400), 1000) << "voice 0 on the left chip at row 0";
  EXPECT_LT(loudest(w.right, 0, row1), 200) << "voice 1 waits for row 1";
  EXPECT_GT(loudest(w.right, row1, row1 + 400), 1000) << "voice 1 on the right chip at row 1";

  // The screen followed the play and came back.
  std::string playing = headless::slurp(dir.path / "playing.txt");
  std::string after = headless::slurp(dir.path / "after.txt");
  auto status = [](const std::string& dump) {
    std::istringstream s(dump);
    std::string line;
    for (int i = 0; i < 50; i++) std::getline(s, line);
    return line;
  };
  EXPECT_NE(status(playing).find("Order: 00"), std::string::npos);
  EXPECT_NE(status(after).find("Order: 01"), std::string::npos) << "the order cursor is back";
}

}  // namespace
