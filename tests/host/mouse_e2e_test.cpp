// Clicks and the wheel from the key script: each case runs a script with
// clicks and one with the keys that move the cursor to the same place, and
// the two must give the same screen (a note or a value typed after the click
// shows where the cursor went). A click acts within the current mode's view,
// never edits and never changes the mode, and is dropped where the program
// reads keys itself.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::run;

headless::Result screen_of(const std::string& keys) {
  Dir dir("mouse");
  return run(dir, keys, {"SONG"}, "none");
}

// Two instruments in the bank: "Piano" and "B".
const std::string BANK = "F2 Down Space \"b\" Enter F4 Up ";

// The characters of the screen, rows 0 to 49.
std::string characters(const headless::Result& r) {
  std::string s;
  for (int row = 0; row < 50; row++) s += r.row(row) + "\n";
  return s;
}

TEST(MouseE2E, AClickMovesTheCursorAsTheKeysWould) {
  struct Case {
    const char* name;
    std::string clicks, keys;
    bool characters_only = false;  // the keys' way leaves another mode's cursor drawn
  };
  const Case cases[] = {
      {"pattern mode: a cell", "F1 click 21 22 \"z\"", "F1 Down Down Down Down Down Right Right Right \"z\""},
      {"pattern mode: the last voice, row 31", "F1 click 47 66 \"z\"", "F1 Up Left \"z\""},
      {"pattern mode: the detail column keeps the voice", "F1 Right click 20 7 \"z\"",
       "F1 Right Down Down Down Down \"z\""},
      {"pattern mode: off the cells", "F1 click 10 20 click 30 67 click 30 3 \"z\"", "F1 \"z\""},
      {"order mode: an entry", "F3 click 20 72 \".\"", "F3 Right Down Down Down Down \".\""},
      {"order mode: between columns", "F3 click 20 70 \".\"", "F3 \".\""},
      {"instrument mode: a row", "F2 click 14 40 Space \"x\" Enter", "F2 End Space \"x\" Enter"},
      {"field mode: a field of another row", "F2 Enter click 14 40 Up Up", "F2 End Enter Left Left Left Left Left Left Left Left Left Left Left Left Left Left Left Up Up", true},
      {"bank browser: an instrument", BANK + "Backspace click 7 6 Enter", BANK + "Backspace Down Enter"},
      {"bank browser: past the last", BANK + "Backspace click 7 16 click 20 6 Enter", BANK + "Backspace Enter"},
      {"the wheel, pattern mode", "F1 wheel down wheel down wheel down wheel up \"z\"", "F1 Down Down \"z\""},
      {"the wheel, order mode", "F3 wheel up \".\"", "F3 Up \".\""},
      {"the wheel, bank browser", BANK + "Backspace wheel down Enter", BANK + "Backspace Down Enter"},
      {"the wheel leaves a field's value", "F2 Enter wheel up wheel down wheel down", "F2 Enter"},
      {"another mode's view: nothing", "F1 click 20 72 click 5 20 \"z\"", "F1 \"z\""},
      // The wide view: its second voice column (columns 26..38) is voice 1;
      // scrolled to voices 14..17 (the cursor on 17), its first is 14.
      {"the wide view: a cell", "F1 Alt-V click 21 30 \"z\"", "F1 Alt-V Down Down Down Down Down Right \"z\""},
      {"the wide view, scrolled: a cell", "F1 Alt-V Left click 18 15 \"z\"", "F1 Alt-V Left Left Left Left Down Down \"z\""},
  };
  for (const Case& c : cases) {
    headless::Result clicked = screen_of(c.clicks), keyed = screen_of(c.keys);
    ASSERT_EQ(clicked.status, 0) << c.name << ": " << clicked.out;
    if (c.characters_only)
      EXPECT_EQ(characters(clicked), characters(keyed)) << c.name;
    else
      EXPECT_EQ(clicked.dump, keyed.dump) << c.name;
  }
}

TEST(MouseE2E, WhereTheProgramReadsKeysItselfClicksAreDropped) {
  struct Case {
    const char* name;
    std::string clicks, keys;
  };
  const Case cases[] = {
      {"the yes/no prompt", "F1 \"z\" F8 click 20 20 wheel down \"n\" \"z\"", "F1 \"z\" F8 \"n\" \"z\""},
      {"the hex input field", "F1 \"]\" click 30 40 \"1\" wheel up \"0\" \"z\"", "F1 \"]10z\""},
      {"name entry", "F2 Space \"ab\" click 9 5 \"c\" Enter", "F2 Space \"abc\" Enter"},
      {"playback", "F1 \"z\" F3 Enter \"00\" F5 wait 3 click 30 30 wait 20 screen playing.txt Esc wait 6 \"z\"",
       "F1 \"z\" F3 Enter \"00\" F5 wait 3 wait 20 screen playing.txt Esc wait 6 \"z\""},
  };
  for (const Case& c : cases) {
    headless::Result clicked = screen_of(c.clicks), keyed = screen_of(c.keys);
    ASSERT_EQ(clicked.status, 0) << c.name << ": " << clicked.out;
    EXPECT_EQ(clicked.dump, keyed.dump) << c.name;
  }
}

}  // namespace
