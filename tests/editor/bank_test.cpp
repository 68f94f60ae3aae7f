// The instrument bank in memory: storing in name order, the replace
// question, and the browser's cursor, pages, Del, Enter and Esc.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "../screen/fixture.h"
#include "screen/keycodes.h"

namespace {


// Gives exactly eight characters, the width of a name field, and the modulo keeps the number to
// three digits: 7 becomes "R007    ".
std::string rname(int i) {
  char text[24];
  std::snprintf(text, sizeof text, "R%03d    ", i % 1000);
  return text;
}

// Sets up the editor's state and screen without running its main loop, so that tests can call
// saveins and loadins directly. The CPU is taken before the screen is set up and given back in
// TearDown.
struct Bank : Views {
  void SetUp() override {
    Views::SetUp();
    v = newprogram(*pc);
    pc_cpu_take(*pc);
    setupscreen(*v);
  }
  void TearDown() override { pc_cpu_give(*pc); }

  // A record is the 8-byte name followed by the 11 instrument bytes, so byte 8 is the first one of
  // the instrument.
  uint8_t* rec(int i) { return &v->SAVINS[i * BANKREC]; }
  std::string name(int i) { return std::string(reinterpret_cast<char*>(rec(i)), 8); }
  // A bank of n records named "R000    " on, instrument bytes from the index.
  void fill(int n) {
    v->NOIS = uint16_t(n);
    for (int i = 0; i < n; i++) {
      std::memcpy(rec(i), rname(i).data(), 8);
      for (int j = 0; j < 11; j++) rec(i)[8 + j] = uint8_t(i + j);
    }
  }
  void setbank(const std::vector<std::string>& names) {
    v->NOIS = uint16_t(names.size());
    for (size_t i = 0; i < names.size(); i++) {
      std::memset(rec(int(i)), 0, BANKREC);
      std::memcpy(rec(int(i)), names[i].data(), 8);
      // The record's index marks its first instrument byte.
      rec(int(i))[8] = uint8_t(i);
    }
  }
  std::vector<std::string> names() {
    std::vector<std::string> n;
    for (int i = 0; i < v->NOIS; i++) n.push_back(name(i));
    return n;
  }
  // The current slot is the sum of INSB and INSO: 20 and 3 select slot 23.
  std::string slotname() { return std::string(reinterpret_cast<char*>(v->insn[v->INSB + v->INSO]), 8); }
  // Runs the browser on the keys; false when they ran out before it closed.
  bool browse(std::initializer_list<uint16_t> keys) {
    // The keys are queued before the browser starts. If none of them closes it, the wait for
    // another key ends in PcPowerOff, and the browser's screen stays in place for the test to
    // read.
    type(keys);
    try {
      loadins(*v);
      return true;
    } catch (const PcPowerOff&) {
      return false;
    }
  }
};

TEST_F(Bank, StoresInNameOrder) {
  const std::string zero(8, '\0');
  struct Case {
    const char* what;
    std::vector<std::string> bank;
    std::string slot;
    std::vector<std::string> want;
  };
  // A name of eight zero bytes sorts before one that starts with a space. The byte 0x82 sorts
  // after 'z' (0x7A), which a comparison of signed characters would turn round.
  const Case cases[] = {
      {"before", {"Piano   "}, "Bass    ", {"Bass    ", "Piano   "}},
      {"after", {"Bass    ", "Piano   "}, "Strings ", {"Bass    ", "Piano   ", "Strings "}},
      {"between", {"Bass    ", "Piano   "}, "Organ   ", {"Bass    ", "Organ   ", "Piano   "}},
      {"zero name first", {" Lead   ", "Bass    "}, zero, {zero, " Lead   ", "Bass    "}},
      {"by unsigned bytes", {"\x82xyz    "}, "zzz     ", {"zzz     ", "\x82xyz    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setbank(c.bank);
    v->INSB = 20;
    v->INSO = 3;
    std::memcpy(v->insn[23], c.slot.data(), 8);
    for (int j = 0; j < 11; j++) v->ins[23][j] = uint8_t(0xA0 + j);
    saveins(*v);
    EXPECT_EQ(names(), c.want);
    for (int i = 0; i < v->NOIS; i++)
      if (name(i) == c.slot) {
        // The instrument bytes must land beside their name, not just the name in the right place.
        EXPECT_EQ(0, std::memcmp(rec(i) + 8, v->ins[23], 11));
      }
  }
}

TEST_F(Bank, SameNameAsksBeforeReplacing) {
  for (uint16_t answer : {key_of_char('n'), key_of_char('y')}) {
    SCOPED_TRACE(answer == key_of_char('y') ? "y" : "n");
    setbank({"Bass    ", "Piano   "});
    uint8_t before[BANKREC * 2];
    std::memcpy(before, rec(0), sizeof before);
    std::memcpy(v->insn[0], "Piano   ", 8);
    for (int j = 0; j < 11; j++) v->ins[0][j] = uint8_t(0x50 + j);
    // The capital Y is queued first to show that it does not count as an answer: the question
    // waits on and takes the second key.
    type({key_of_char('Y') /* no answer */, answer});
    saveins(*v);
    EXPECT_EQ(v->NOIS, 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bass    ", "Piano   "}));
    EXPECT_EQ(0, std::memcmp(rec(0), before, BANKREC));
    // After "y" the second record holds the slot's bytes, after "n" its old ones. The name and the
    // count stay the same in both cases.
    EXPECT_EQ(0, std::memcmp(rec(1) + 8, answer == key_of_char('y') ? v->ins[0] : before + BANKREC + 8, 11));
    // The title bar is back on the top row once the question is answered.
    EXPECT_EQ(text(0, 0, 80), std::string(v->titlebar, 80));
  }
}

TEST_F(Bank, FullBankTakesNoMore) {
  fill(BANKMAX);
  // This name would sort to the front, so R000 still in place 0 shows that nothing was inserted or
  // shifted.
  std::memcpy(v->insn[0], "AAA     ", 8);
  saveins(*v);
  EXPECT_EQ(v->NOIS, BANKMAX);
  EXPECT_EQ(name(0), "R000    ");
}

// The record Enter takes after the keys, on banks of 50 and 300.
TEST_F(Bank, BrowserCursorAndPages) {
  struct Case {
    const char* what;
    int nois;
    std::vector<uint16_t> keys;
    int taken;
  };
  // A page holds 7 columns of 38 places, 266 in all, so one column is a step of 38: Left from
  // place 5 wraps to 5 + 38 = 43 with 50 records and to 5 + 6 * 38 = 233 on a full page. PgDn adds
  // 266 and stops at the last record, so place 40 gives 299 instead of 306, and PgUp from there
  // gives 33.
  const Case cases[] = {
      {"Up on place 0 wraps to the last record", 50, {KEY_UP}, 49},
      {"Down on the last record wraps to place 0", 50, {KEY_UP, KEY_DOWN}, 0},
      {"Down", 50, {KEY_DOWN, KEY_DOWN}, 2},
      {"Left on place 5 to column 1", 50, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT}, 43},
      {"Right back to column 0", 50, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, 5},
      {"Shift-Tab and Tab", 50, {KEY_DOWN, KEY_SHIFT_TAB, KEY_TAB, KEY_TAB}, 39},
      {"Left where the last column has no record", 50, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN,
                                                        KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN,
                                                        KEY_DOWN, KEY_DOWN, KEY_LEFT}, 20},
      {"Right without a record to the right", 50, {KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_RIGHT}, 7},
      {"PgUp and PgDn on one page", 50, {KEY_DOWN, KEY_PGDN, KEY_PGUP}, 1},
      {"Up on place 0 of a full page", 300, {KEY_UP}, 265},
      {"Down on place 265", 300, {KEY_UP, KEY_DOWN}, 0},
      {"Left on place 5 to the last column", 300, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT}, 233},
      {"Right from the last column", 300, {KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_LEFT, KEY_RIGHT}, 5},
      {"PgDn keeps the place", 300, {KEY_DOWN, KEY_PGDN}, 267},
      {"PgDn from place 40 onto the last record", 300, {KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_PGDN}, 299},
      {"PgUp keeps the place", 300, {KEY_DOWN, KEY_DOWN, KEY_RIGHT, KEY_PGDN, KEY_PGUP}, 33},
      {"PgDn on the last page", 300, {KEY_PGDN, KEY_PGDN}, 266},
      {"Up on a short page", 300, {KEY_PGDN, KEY_UP}, 299},
      {"Down on a short page's last record", 300, {KEY_PGDN, KEY_UP, KEY_DOWN}, 266},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.nois);
    // These go into the queue ahead of the Enter that browse() adds, and the cases count on the
    // browser opening at place 0 of the first page.
    for (uint16_t k : c.keys) ASSERT_TRUE(pc_pushkey(*pc, k));
    ASSERT_TRUE(browse({KEY_ENTER}));
    EXPECT_EQ(slotname(), rname(c.taken));
  }
}

TEST_F(Bank, BrowserShowsThePageAndItsCursor) {
  fill(300);
  // No key closes the browser here, so its second page is still on the screen. It starts with
  // record 266 and ends with 299 in row 33 of the first column.
  EXPECT_FALSE(browse({KEY_DOWN, KEY_DOWN, KEY_PGDN}));
  EXPECT_EQ(text(6, 6, 8), "R266    ");
  EXPECT_EQ(text(6 + 33, 6, 8), "R299    ");
  EXPECT_EQ(text(7, 16, 8), std::string(8, ' '));  // place 39: no record
  // The cursor's colours are on place 2, reached by the two Downs before the page change. ALP is 0
  // while the browser is open and 1 after it closes.
  EXPECT_EQ(attrs(6 + 2, 6, 8), "0F0F0F0F0F0F0F0F");
  EXPECT_EQ(attrs(6, 6, 8), "2020202020202020");
  EXPECT_EQ(v->ALP, 0);
}

TEST_F(Bank, EnterTakesTheRecordEscLeavesTheSong) {
  for (uint16_t key : {KEY_ENTER, KEY_SPACE, KEY_ESC}) {
    SCOPED_TRACE(key);
    fill(3);
    clearins(*v);
    v->INSB = 4;
    v->INSO = 7;
    std::memcpy(v->insn[11], "Mine    ", 8);
    std::memset(v->ins[11], 0x77, 11);
    // A copy of the video page from before, because closing the browser has to restore the screen
    // byte for byte.
    std::vector<uint8_t> screen(pc->video, pc->video + PC_PAGE_SIZE);
    ASSERT_TRUE(browse({KEY_DOWN, KEY_DOWN, key}));
    EXPECT_EQ(v->ALP, 1);
    EXPECT_EQ(std::vector<uint8_t>(pc->video, pc->video + PC_PAGE_SIZE), screen);
    if (key == KEY_ESC) {
      EXPECT_EQ(slotname(), "Mine    ");
      EXPECT_EQ(v->ins[11][0], 0x77);
    } else {
      EXPECT_EQ(slotname(), "R002    ");
      EXPECT_EQ(0, std::memcmp(v->ins[11], rec(2) + 8, 11));
    }
    // clearins left blank names, so a record copied into a wrong slot would show up here.
    for (int i = 0; i < 64; i++)
      if (i != 11) {
        EXPECT_EQ(v->insn[i][0], ' ');
      }
  }
}

TEST_F(Bank, BrowserIgnoresOtherKeys) {
  char temp[] = "/tmp/vordane-bank-XXXXXX";
  ASSERT_NE(mkdtemp(temp), nullptr);
  // Points at a real directory, so that a save would leave a file for access() to find. The order
  // entry and tempo below are there to show a cleared song.
  v->musf = std::string(temp) + "/SONG.QRX";
  v->ord[0] = 0;
  v->TEMPO = 5;
  fill(50);
  // Play, save and clear-song keys reach the browser and do nothing there,
  // nor do keys it has no use for.
  ASSERT_TRUE(browse({KEY_F5, KEY_F6, KEY_F7, KEY_F10, KEY_ALT_N, KEY_HOME, KEY_END, KEY_INS, key_of_char('a'), KEY_F1, KEY_ENTER}));
  EXPECT_EQ(slotname(), "R000    ");
  EXPECT_EQ(access(v->musf.c_str(), F_OK), -1);
  EXPECT_EQ(v->ord[0], 0);
  EXPECT_EQ(v->TEMPO, 5);
  EXPECT_EQ(text(0, 0, 80), std::string(v->titlebar, 80));
  std::system((std::string("rm -rf ") + temp).c_str());
}

TEST_F(Bank, DelRemovesTheRecordUnderTheCursor) {
  struct Case {
    const char* what;
    int nois;
    std::vector<uint16_t> keys;  // before Del
    int removed;                 // -1: none
    int taken;                   // Enter afterwards, by the old numbering
  };
  // After a removal the next record moves up under the cursor, so Enter at place 0 takes old
  // record 1. Removing the last one moves the cursor back, from 49 to 48. With 533 records, 532 is
  // alone on the third page, and its removal leads to place 0 of the page before, record 266. A
  // bank's only record cannot be removed.
  const Case cases[] = {
      {"a bank of one", 1, {}, -1, 0},
      {"place 0", 50, {}, 0, 1},
      {"in the middle", 50, {KEY_DOWN, KEY_DOWN, KEY_DOWN}, 3, 4},
      {"the last record", 50, {KEY_UP}, 49, 48},
      {"the last record, alone on its page", 533, {KEY_PGDN, KEY_PGDN}, 532, 266},
      {"the last record of a full page", 266, {KEY_UP}, 265, 264},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.nois);
    for (uint16_t k : c.keys) ASSERT_TRUE(pc_pushkey(*pc, k));
    ASSERT_TRUE(browse({KEY_DEL, KEY_ENTER}));
    std::vector<std::string> want;
    for (int i = 0; i < c.nois; i++)
      if (i != c.removed) want.push_back(rname(i));
    EXPECT_EQ(names(), want);
    EXPECT_EQ(slotname(), rname(c.taken));
    // fill() gave each record its index as first instrument byte, so the one that moved up must
    // show the next index. This proves that the instrument moved along with the name.
    if (c.removed >= 0 && c.removed < c.nois - 1) {
      EXPECT_EQ(rec(c.removed)[8], uint8_t(c.removed + 1));
    }
  }
}

TEST_F(Bank, DelOnTheLastPageShowsThePreviousOne) {
  // One record more than a page holds: removing it empties the second page, and the browser goes
  // back to the first, with the cursor at place 0 and R265 in the last place.
  fill(267);
  EXPECT_FALSE(browse({KEY_PGDN, KEY_DEL}));
  EXPECT_EQ(text(6, 6, 8), "R000    ");
  EXPECT_EQ(text(6 + 37, 6 + 60, 8), "R265    ");
  EXPECT_EQ(attrs(6, 6, 8), "0F0F0F0F0F0F0F0F");
}

TEST_F(Bank, QuitFromTheBrowserWritesTheBankWithItsRemovals) {
  char temp[] = "/tmp/vordane-bank-XXXXXX";
  ASSERT_NE(mkdtemp(temp), nullptr);
  v->insf = std::string(temp) + "/VORDANE.DAT";
  fill(3);
  type({KEY_DEL, KEY_ALT_X, key_of_char('y')});
  // Confirming the quit leaves loadins by an exception, and by then the bank is already on disk.
  EXPECT_THROW(loadins(*v), VordaneExit);
  std::ifstream f(v->insf, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The file is a two-byte count, low byte first, followed by the records. R000 was removed, so
  // two remain and R001 comes first.
  ASSERT_EQ(file.size(), 2u + 2 * BANKREC);
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 10), "R001    ");
  std::system((std::string("rm -rf ") + temp).c_str());
}

}  // namespace
