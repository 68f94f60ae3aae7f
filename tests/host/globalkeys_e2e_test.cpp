// The keys that act in every mode, and the editor's command line.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::run;

std::string status(const char* tempo, const char* octave, const char* voice) {
  return std::string("  Tempo: ") + tempo + "    Octave: " + octave + "    Voice: " + voice +
         "    Pattern: 00    Order: 00    Size: 05C4  ";
}

TEST(GlobalKeys, TempoOctaveAndVoice) {
  struct Case {
    const char* keys;
    std::string line;
  };
  const Case cases[] = {
      {"\"*\"", status("8", "4", "00")},
      {"\"********\"", status("F", "4", "00")},  // stops at 15
      {"\"//////////\"", status("1", "4", "00")},  // stops at 1
      {"\"+++\"", status("7", "6", "00")},        // stops at 6
      {"\"-----\"", status("7", "0", "00")},      // stops at 0
      {"\"<\"", status("7", "4", "11")},          // 0 wraps to 17
      {"\"<>>\"", status("7", "4", "01")},        // 17 wraps to 0
      {"0x372A", status("8", "4", "00")},         // the keypad's "*" acts alike
      {"0x4E2B 0x4A2D 0x4A2D", status("7", "3", "00")},
      {"F1 \">\" F2", status("7", "4", "01")},    // in every mode
      {"\"+\" Alt-N \"y\"", status("7", "4", "00")},  // clearing the song resets them
  };
  for (const Case& c : cases) {
    Dir dir("global");
    auto r = run(dir, c.keys, {"SONG"});
    EXPECT_EQ(r.row(49), c.line) << c.keys;
  }
}

TEST(GlobalKeys, VoiceChangeInPatternModeMovesTheCursor) {
  Dir dir("voice");
  auto r = run(dir, "F1 \">\"", {"SONG"});
  EXPECT_EQ(r.attr(16, 16), 0x14) << "voice 1's cell carries the cursor";
  EXPECT_EQ(r.attr(16, 13), 0x02);
}

TEST(CommandLine, HelpVersionAndBadOptions) {
  std::string bin = VORDANE_BUILD_DIR "/vordane";
  auto status_of = [](const std::string& cmd) {
    int raw = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status_of(bin + " --help"), 0);
  EXPECT_EQ(status_of(bin + " --version"), 0);
  EXPECT_EQ(status_of(bin + " --bogus SONG"), 2);
  EXPECT_EQ(status_of(bin + " --card=gus SONG"), 2);
  EXPECT_EQ(status_of(bin + " --ui=web SONG"), 2);
}

}  // namespace
