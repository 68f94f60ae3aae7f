// F9, the key help page: its mode's keys over the screen, and the screen
// back as it was once a key closes it, which does nothing else.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::run;

TEST(HelpPage, ShowsTheModesKeysAndGivesTheScreenBack) {
  struct Case {
    const char* to;     // keys to the mode
    const char* close;  // a key that would change the screen if it acted
    const char* title;
    const char* listed;  // a key of the mode on the page
  };
  const Case cases[] = {
      {"", "\".\"", "Keys of order mode", "Ins "},
      {"F1", "\"z\"", "Keys of pattern mode", "Alt-B, Alt-E"},
      {"F2", "Down", "Keys of instrument mode", "Backspace"},
      {"F2 Enter", "Right", "Keys of field mode", "Enter, Esc, F2"},
      {"F2 Backspace", "Del", "Keys of the bank browser", "Enter, Space"},
      {"F1 Alt-M", "Alt-M", "Keys of pattern mode", "Alt-M"},  // our keys act here too, but not this once
  };
  for (const Case& c : cases) {
    Dir dir("help");
    std::string keys = std::string(c.to) + " screen before.txt F9 screen help.txt " + c.close;
    auto r = run(dir, keys, {"SONG"});
    std::string before = headless::slurp(dir.path / "before.txt");
    ASSERT_FALSE(before.empty()) << c.to;
    EXPECT_EQ(r.dump, before) << c.to << ": the screen comes back byte for byte";

    headless::Result help;
    help.dump = headless::slurp(dir.path / "help.txt");
    EXPECT_NE(help.row(3).find(c.title), std::string::npos) << help.row(3);
    bool listed = false;
    for (int row = 4; row < 48; row++) listed |= help.row(row).find(c.listed) != std::string::npos;
    EXPECT_TRUE(listed) << c.to << ": " << c.listed;
    EXPECT_EQ(help.dump.find("F11"), std::string::npos) << "the headless host keeps no key of its own";
  }
}

TEST(HelpPage, TheBrowsersSaveAreaStaysItsOwn) {
  Dir dir("helpbrowser");
  // The browser keeps the screen under it in the save area; the help page
  // over the browser must not take it.
  auto r = run(dir, "F2 screen before.txt Backspace F9 Esc Esc", {"SONG"});
  EXPECT_EQ(r.dump, headless::slurp(dir.path / "before.txt"));
}

}  // namespace
