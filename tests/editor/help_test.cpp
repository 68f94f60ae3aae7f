// The help page lists the keys its host keeps for itself, as the host told
// the PC, and no others: F11 is the window's, a browser's own in a browser.
#include <algorithm>
#include <string>

#include "fresh.h"

namespace {

using namespace fresh;

struct Help : Editing {
  // The page's rows as text; the key read that would close it switches the
  // PC off, so the page stays up.
  std::string page() {
    EXPECT_THROW(helppage(*v), PcPowerOff);
    std::string text;
    for (int row = 0; row < PC_ROWS; row++) {
      for (int col = 0; col < PC_COLUMNS; col++) text += char(ch(row, col));
      text += '\n';
    }
    return text;
  }
};

TEST_F(Help, ListsTheHostsOwnKeys) {
  struct Case {
    bool window;   // the host has keys of its own
    bool browser;  // the page over the bank browser
  };
  for (Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.window ? "window" : "no host keys") + (c.browser ? ", bank browser" : ""));
    TearDown();
    v = std::make_unique<Vordane>();
    pc = std::make_unique<Pc>();
    start(CARD_NONE);
    if (c.window) {
      pc_host_key(*pc, "F11", "the scopes beside the page");
      pc_host_key(*pc, "Alt-Enter", "full screen");
    }
    if (c.browser) v->ALP = 0;
    std::string text = page();
    EXPECT_NE(text.find("this page"), std::string::npos) << text;
    EXPECT_EQ(text.find("F11") != std::string::npos, c.window) << text;
    EXPECT_EQ(text.find("the scopes beside the page") != std::string::npos, c.window) << text;
    EXPECT_EQ(text.find("Alt-Enter") != std::string::npos, c.window) << text;
  }
}

}  // namespace

namespace {

// Pattern mode has the longest page: with the window's keys it still ends
// on row 48, and names the block commands beside the described ones.
TEST_F(Help, PatternModesPageFitsWithTheBlockCommands) {
  pc_host_key(*pc, "F11", "the scopes of the voices beside the page");
  pc_host_key(*pc, "Alt-Enter", "full screen, and back");
  v->MODE = PATTERNMODE;
  std::string text = page();
  for (const char* key : {"Shift-Left,Right", "Alt-P, Alt-Z", "Alt-K", "Alt-G, Alt-H", "Alt-Q/A, Alt-W/S", "Alt-B, Alt-E"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  size_t last = text.find("an octave above");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LE(std::count(text.begin(), text.begin() + long(last), '\n'), 48) << text;
}

}  // namespace
