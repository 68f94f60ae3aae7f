// The undo history through the mode loops themselves: each kind of change
// undone and redone with the cursors where it was made, keys that change
// nothing, the browser's own steps, depth and memory.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fresh.h"

namespace {

using namespace fresh;
namespace fs = std::filesystem;

std::vector<uint16_t> text(const std::string& s) {
  std::vector<uint16_t> k;
  for (char c : s) k.push_back(key_of_char(c));
  return k;
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Where {
  uint8_t MODE, PAT, TRAK, CV, ORD, INSB, INSO, INSC;
  bool operator==(const Where&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Where& w) {
  return o << "mode " << int(w.MODE) << " pattern " << int(w.PAT) << " row " << int(w.TRAK) << " voice "
           << int(w.CV) << " order " << int(w.ORD) << " instrument " << int(w.INSB) << "+" << int(w.INSO)
           << " field " << int(w.INSC);
}

struct History : Editing {
  fs::path dir;
  std::string vordane_dir;

  void SetUp() override {
    Editing::SetUp();
    dir = fs::temp_directory_path() / ("vordane_undo_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* d = getenv("VORDANE_DIR");
    vordane_dir = d ? d : "";
    setenv("VORDANE_DIR", dir.c_str(), 1);
    v->musf = (dir / "SONG.QRX").string();
    v->insf = (dir / "VORDANE.DAT").string();
    readbank(*v, *v->pc);  // a new bank: "Piano"
    keepstart(*v);
  }
  void TearDown() override {
    Editing::TearDown();
    if (vordane_dir.empty())
      unsetenv("VORDANE_DIR");
    else
      setenv("VORDANE_DIR", vordane_dir.c_str(), 1);
    fs::remove_all(dir);
  }

  // The modes read the keys until they run out; the next keys go on where
  // these left the editor.
  void keys(const std::vector<uint16_t>& k) {
    queue(k);
    try {
      runmodes(*v);
    } catch (const PcPowerOff&) {
    }
    pc->power_off = false;
  }
  Where where() const { return {v->MODE, v->PAT, v->TRAK, v->CV, v->ORD, v->INSB, v->INSO, v->INSC}; }
  // The song (the pattern buffer's edits packed in) and the bank.
  Image image() {
    Image img;
    songimage(*v, img, true);
    bankimage(*v, img);
    return img;
  }
};

bool same(const Image& a, const Image& b) {
  return a.head == b.head && a.store == b.store && a.bank == b.bank && a.trailer == b.trailer;
}

// Every kind of change: after it the cursors move away (or another mode is
// taken); Ctrl-Z brings the song back and the cursors to where the key was
// pressed, Ctrl-Y the change and the cursors where it left them.
TEST_F(History, EachChangeIsOneStepWithItsCursors) {
  const std::vector<uint16_t> piano = {KEY_F2, KEY_F4};  // a second bank record, "        "
  const struct Case {
    const char* what;
    std::vector<uint16_t> setup, change, away;
  } cases[] = {
      {"a typed note", {KEY_F1, KEY_DOWN, KEY_DOWN}, {key_of_char('z')}, {KEY_UP, KEY_RIGHT, KEY_F3}},
      {"Del of a cell", {KEY_F1, key_of_char('z'), key_of_char('x'), KEY_UP, KEY_UP}, {KEY_DEL}, {KEY_DOWN, KEY_F2}},
      {"a paste of a whole voice", {KEY_F1, key_of_char('z'), key_of_char('x'), KEY_ALT_L, KEY_ALT_C, KEY_RIGHT}, {KEY_ALT_O}, {KEY_RIGHT, KEY_F3}},
      {"a pattern cleared", {KEY_F1, key_of_char('z'), KEY_PGUP, key_of_char('x'), KEY_PGDN}, {KEY_F8, key_of_char('y')}, {KEY_PGUP, KEY_DOWN}},
      {"an order entry", {KEY_DOWN}, {KEY_ENTER, key_of_char('0'), key_of_char('5')}, {KEY_DOWN, KEY_DOWN, KEY_F1}},
      {"an instrument field", {KEY_F2, KEY_DOWN, KEY_ENTER, KEY_RIGHT, KEY_RIGHT}, {KEY_UP}, {KEY_RIGHT, KEY_F3}},
      {"an instrument named", {KEY_F2, KEY_DOWN}, std::vector<uint16_t>{KEY_SPACE} + text("Ba") + std::vector<uint16_t>{KEY_ENTER},
       {KEY_DOWN, KEY_F1}},
      {"an instrument inserted", {KEY_F2, KEY_DOWN, KEY_ENTER, KEY_UP, KEY_ESC, KEY_UP}, {KEY_INS}, {KEY_DOWN, KEY_DOWN}},
      {"the tempo", {KEY_F1, KEY_DOWN}, text("*"), {KEY_F3}},
      {"a note-off", {KEY_F1, KEY_DOWN}, text("`"), {KEY_UP, KEY_F3}},
      {"an effect", {KEY_F1, KEY_DOWN}, text("\\A21"), {KEY_UP, KEY_F3}},
      {"an effect cleared", std::vector<uint16_t>{KEY_F1} + text("\\301"), text("|"), {KEY_DOWN, KEY_F3}},
      {"Ins before an effect", std::vector<uint16_t>{KEY_F1, KEY_DOWN} + text("\\C10") + std::vector<uint16_t>{KEY_UP}, {KEY_INS},
       {KEY_DOWN, KEY_F2}},
      {"the tempo in beats a minute", {KEY_F1}, std::vector<uint16_t>{KEY_CTRL_T} + text("120"), {KEY_F3}},
      {"the whole song cleared", {KEY_F1, key_of_char('z'), KEY_F3, KEY_ENTER, key_of_char('0'), key_of_char('1')}, {KEY_ALT_N, key_of_char('y')}, {KEY_F2}},
      {"a bank instrument stored", std::vector<uint16_t>{KEY_F2, KEY_DOWN, KEY_SPACE} + text("Ba") + std::vector<uint16_t>{KEY_ENTER},
       {KEY_F4}, {KEY_F1}},
      // The browser is left with the change: these keys end where a test can look.
      {"a bank instrument deleted", piano, {KEY_BACKSPACE, KEY_DOWN, KEY_DEL, KEY_ESC}, {KEY_F1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    v = std::make_unique<Vordane>();
    pc = std::make_unique<Pc>();
    SetUp();
    keys(c.setup);
    Image before = image();
    Where at = where();
    size_t steps = v->undo.size();
    keys(c.change);
    Image after = image();
    Where left = where();
    ASSERT_FALSE(same(before, after)) << "the keys change something";
    EXPECT_EQ(v->undo.size(), steps + 1) << "one step";
    keys(c.away);
    keys({KEY_CTRL_Z});
    EXPECT_TRUE(same(image(), before));
    EXPECT_EQ(where(), at);
    keys({KEY_CTRL_Y});
    EXPECT_TRUE(same(image(), after));
    EXPECT_EQ(where(), left);
  }
}

// Moves, plays, a copy, the octave and the voice, a save that writes
// nothing: no step.
TEST_F(History, KeysThatChangeNothingRecordNothing) {
  keys({KEY_F1, key_of_char('z'), key_of_char('x')});
  size_t steps = v->undo.size();
  Image img = image();
  keys({KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_PGUP, KEY_PGDN, key_of_char('+'), key_of_char('<'), key_of_char('>'), KEY_ALT_L, KEY_ALT_C, KEY_F6, KEY_ESC, KEY_F10,
        KEY_F3, KEY_DOWN, KEY_F2, KEY_DOWN, KEY_ENTER, KEY_RIGHT, KEY_ESC, KEY_F1});
  EXPECT_EQ(v->undo.size(), steps);
  EXPECT_TRUE(same(image(), img));
  keys({KEY_CTRL_Z, KEY_CTRL_Z});
  EXPECT_EQ(v->pat[0], 0xFF) << "both notes undone, in the order typed back";
  EXPECT_EQ(v->pat[3], 0xFF);
  keys({KEY_CTRL_Z});
  EXPECT_TRUE(v->undo.empty()) << "nothing more to undo, and nothing happens";
}

// Undoing into a pattern that is not the current one brings it back; a new
// change after an undo clears what could be redone.
TEST_F(History, UndoGoesBackToThePatternOfTheChangeAndANewChangeEndsTheRedo) {
  keys({KEY_F1, key_of_char('z'), KEY_PGUP, key_of_char('x')});
  keys({KEY_CTRL_Z});
  EXPECT_EQ(v->PAT, 1);
  EXPECT_EQ(v->pat[3], 0xFF);
  keys({KEY_CTRL_Z});
  EXPECT_EQ(v->PAT, 0) << "back to the pattern of the first note";
  EXPECT_EQ(v->pat[0], 0xFF);
  keys({KEY_CTRL_Y});
  EXPECT_EQ(v->pat[0], 0x40);
  keys({key_of_char('c'), KEY_CTRL_Y});
  EXPECT_TRUE(v->redo.empty());
  v->PAT = 1;
  getpattern(*v);
  EXPECT_EQ(v->pat[3], 0xFF) << "the note of pattern 1 stays undone";
}

// In the bank browser only bank steps are undone; a song step waits until
// the browser is left.
TEST_F(History, TheBrowserUndoesOnlyBankSteps) {
  keys({KEY_F2, KEY_F4});  // the bank: "        " and "Piano   "
  keys(std::vector<uint16_t>{KEY_SPACE} + text("Ba") + std::vector<uint16_t>{KEY_ENTER});
  keys({KEY_BACKSPACE, KEY_CTRL_Z, KEY_CTRL_Z, KEY_ESC});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v->insn[0]), 8), "Ba      ") << "the song step waits";
  EXPECT_EQ(v->NOIS, 2);
  keys({KEY_CTRL_Z});
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v->insn[0]), 8), "        ");
  keys({KEY_BACKSPACE, KEY_DOWN, KEY_CTRL_Z, KEY_ESC});
  EXPECT_EQ(v->NOIS, 1) << "the store undone in the browser";
  EXPECT_EQ(v->BPLACE, 0) << "on a record that is there";
}

// A thousand steps and more come back; a note in a big song is a step of a
// few bytes, not a copy; memory stays within its bound, the oldest steps
// going first.
TEST_F(History, DepthAndMemory) {
  keys({KEY_F2, KEY_ENTER});
  for (int i = 0; i < 1100; i++) keys({i % 2 ? KEY_UP : KEY_RIGHT});
  EXPECT_EQ(v->undo.size(), 550u);
  for (int i = 0; i < 500; i++) keys({KEY_F3, KEY_F1, KEY_F2, KEY_ENTER, KEY_UP});  // 500 more, with mode changes between
  Image full = image();
  for (int i = 0; i < 1050; i++) keys({KEY_CTRL_Z});
  EXPECT_TRUE(v->undo.empty());
  for (uint8_t b : v->ins[0]) EXPECT_EQ(b, 0) << "every field step undone";
  for (int i = 0; i < 1050; i++) keys({KEY_CTRL_Y});
  EXPECT_TRUE(same(image(), full));

  // Patterns 1 to 13 full (61 KB); a note in pattern 0 moves all of them.
  TearDown();
  v = std::make_unique<Vordane>();
  pc = std::make_unique<Pc>();
  SetUp();
  for (int p = 13; p >= 1; p--) {
    v->PAT = uint8_t(p);
    for (int c = 0; c < 18 * 32; c++) std::memcpy(&v->pat[c * 3], "\x30\x01\x02", 3);
    ASSERT_TRUE(putpattern(*v));
  }
  v->PAT = 0;
  getpattern(*v);
  keepstart(*v);
  keys({KEY_F1, KEY_DOWN, key_of_char('z')});
  ASSERT_EQ(v->undo.size(), 1u);
  EXPECT_LT(v->undo.back().bytes, 1200u);

  v->HISTORYMAX = 20000;
  keys({KEY_F2, KEY_ENTER});
  std::vector<std::vector<uint8_t>> heads = {image().head};
  for (int i = 0; i < 300; i++) {
    keys({KEY_RIGHT, KEY_UP});
    heads.push_back(image().head);
  }
  EXPECT_LE(v->historybytes, v->HISTORYMAX);
  size_t kept = v->undo.size();
  EXPECT_LT(kept, 300u);
  EXPECT_GT(kept, 50u);
  for (size_t i = 0; i < kept; i++) keys({KEY_CTRL_Z});
  EXPECT_TRUE(image().head == heads[300 - kept]) << "the oldest steps were dropped, the newest undone";
}

// The bound holds for the memory the history really takes, the allocator's
// share included: many small steps cost more than their bytes.
TEST_F(History, BoundCountsWhatTheStepsTakeFromTheHeap) {
  v->HISTORYMAX = 1 << 20;
  keys({KEY_F2, KEY_ENTER});
  size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 12000; i++) keys({KEY_RIGHT, KEY_UP});
  ASSERT_GT(v->undo.size(), 1000u);
  EXPECT_LT(v->undo.size(), 12000u) << "the bound was reached";
  size_t used = mallinfo2().uordblks - before;
  EXPECT_LE(used, v->HISTORYMAX + v->HISTORYMAX / 10) << "counted " << v->historybytes;
}

}  // namespace
