// The pattern and order editors through the headless host: key scripts in,
// screen dumps out.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::run;

// The characters of one dump line as code points, one per screen column.
std::u32string cells(const std::string& line) {
  std::u32string out;
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < line.size(); k++) cp = cp << 6 | (line[i + k] & 0x3F);
    out += cp;
    i += size_t(n);
  }
  return out;
}

std::u32string at(const headless::Result& r, int row, int column, int n) {
  return cells(r.row(row)).substr(size_t(column), size_t(n));
}

TEST(EditingE2E, PatternEditor) {
  Dir dir("pattern");
  // "e" on row 31 at octave 4, then instrument 0x45 on row 0; a first dump;
  // then the pattern ends at row 15 and goes to pattern 1 and back.
  const std::string keys =
      "F1 Up \"e\" \"[45\" screen first.txt "
      "Down Down Down Down Down Down Down Down Down Down Down Down Down Down Down "
      "\";\" PgUp PgDn";
  auto last = run(dir, keys, {"SONG"});
  headless::Result first;
  first.dump = headless::slurp(dir.path / "first.txt");
  ASSERT_FALSE(first.dump.empty());

  EXPECT_EQ(at(first, 47, 13, 3), U"E 5") << "note 0x54 in voice 0, row 31";
  EXPECT_EQ(at(first, 47, 9, 3), U"E 5") << "and in the detail column";
  EXPECT_EQ(first.attr(47, 13), 0x0A);
  EXPECT_EQ(first.attr(16, 13), 0x12) << "the cursor moved to row 0";
  EXPECT_EQ(at(first, 16, 5, 4), U"05··") << "instrument 05, no volume";
  EXPECT_EQ(at(first, 16, 13, 3), U"···") << "the cell has no note";

  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(at(last, 31, 1, 3), U"-B-") << "the pattern ends at row 15";
  EXPECT_EQ(at(last, 47, 1, 3), U"   ");
  EXPECT_EQ(at(last, 47, 13, 3), U"···") << "rows after 15 came back empty";
  EXPECT_EQ(at(last, 16, 5, 2), U"05") << "the rows kept came back";
  EXPECT_EQ(last.attr(31, 13), 0x12) << "the cursor stays on row 15";
  EXPECT_NE(last.row(49).find("Pattern: 00"), std::string::npos) << last.row(49);
}

TEST(EditingE2E, OrderEditor) {
  Dir dir("order");
  // 0x85 folds to pattern 5, then "3" Enter; "." ends the list; back to
  // entry 0 and Ins puts an end marker before both.
  auto r = run(dir, "Enter \"85\" Space \"3\" Enter \".\" Up Up Up Ins", {"SONG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(at(r, 16, 68, 2), U"··");
  EXPECT_EQ(at(r, 17, 68, 2), U"05");
  EXPECT_EQ(at(r, 18, 68, 2), U"03");
  EXPECT_EQ(at(r, 19, 68, 2), U"··");
  EXPECT_EQ(r.attr(16, 68), 0x1F) << "the cursor is on entry 0";
  EXPECT_EQ(r.attr(17, 68), 0x07);
  EXPECT_NE(r.row(49).find("Order: 00"), std::string::npos) << r.row(49);
}

}  // namespace

namespace {

using headless::expect_row0;
using headless::Result;
using headless::screen;
using headless::text_at;

// Values typed rather than stepped: a field's value in hex (Ins in field
// mode), hex fields taking A-F and saying so of other keys, and a name found
// in the bank browser by its first letters.
TEST(EditingE2E, TypedValuesAndNamesFound) {
  Dir dir("typed");
  headless::fs::copy_file(VORDANE_SOURCE_DIR "/data/VORDANE.DAT", dir.path / "VORDANE.DAT");
  // Modulator TL is field 6; 0x7F is past its six bits and is kept at 0x3F.
  auto r = run(dir,
               "F2 Enter Right Right Right Right Right Right Ins \"1A\" screen tl.txt "
               "Right Ins \"x\" screen notice.txt Esc "
               "Left Ins \"7F\" screen clamped.txt "
               "Esc Backspace \"KI\" Enter screen found.txt",
               {"SONG"});
  EXPECT_EQ(r.status, 0) << r.out;
  Result tl = screen(dir, "tl.txt");
  EXPECT_EQ(text_at(tl, 3, 31, 2), "1A");
  expect_row0(screen(dir, "notice.txt"), "  A hex field takes 0-9 and A-F; Enter or Esc leaves it", true, "notice");
  EXPECT_EQ(text_at(screen(dir, "clamped.txt"), 3, 31, 2), "3F");
  EXPECT_EQ(text_at(screen(dir, "found.txt"), 3, 4, 8), "Kick    ") << "the record found by its letters";
}

}  // namespace

namespace {

// --note-instrument=current writes the instrument a note is heard with into
// its cell; an options file sets it as the command line does, the command
// line winning, and a bad line is said at start. The headless host reads a
// user's own file never, only one it is given.
TEST(EditingE2E, NoteInstrumentAndTheOptionsFile) {
  Dir dir("noteins");
  std::ofstream(dir.path / "opts.conf") << "# mine\nnote-instrument = current\nbogus = 1\n";
  std::string keys = "screen start.txt F2 Down Down Down F1 \"z\" screen note.txt";  // instrument 03
  auto cell = [&](const std::vector<std::string>& args) {
    run(dir, keys, args);
    return text_at(screen(dir, "note.txt"), 16, 1, 7);  // the detail column's row 0
  };
  const std::string with = cell({"--config=opts.conf", "SONG"});
  EXPECT_NE(with.find("03"), std::string::npos) << with;
  expect_row0(screen(dir, "start.txt"), "  opts.conf:3: unknown option 'bogus'", false, "the bad line");
  EXPECT_EQ(cell({"--config=opts.conf", "--note-instrument=keep", "SONG"}).find("03"), std::string::npos);
  EXPECT_EQ(cell({"--note-instrument=current", "SONG"}), with);
  // A user's own file: not for the headless host.
  headless::fs::create_directories(dir.path / "cfg" / "vordane");
  headless::fs::copy_file(dir.path / "opts.conf", dir.path / "cfg" / "vordane" / "vordane.conf");
  setenv("XDG_CONFIG_HOME", (dir.path / "cfg").c_str(), 1);
  EXPECT_EQ(cell({"SONG"}).find("03"), std::string::npos);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

namespace {

// Choices set once: the wide view, follow and record from the options file
// (or the command line) are on from the start, as their keys would be.
TEST(EditingE2E, WideViewFollowAndRecordFromTheStart) {
  Dir dir("startchoices");
  std::ofstream(dir.path / "opts.conf") << "wide-view\nfollow = yes\nrecord = no\n";
  run(dir, "F1 screen set.txt", {"--config=opts.conf", "SONG"});
  run(dir, "F1 Alt-V Alt-F screen keyed.txt", {"SONG"});
  Result set = screen(dir, "set.txt"), keyed = screen(dir, "keyed.txt");
  EXPECT_EQ(set.dump, keyed.dump) << "the options give what the keys give";
  EXPECT_EQ(text_at(set, 0, 75, 4), "F   ");
  run(dir, "F1 screen plain.txt", {"SONG"});
  EXPECT_EQ(text_at(screen(dir, "plain.txt"), 0, 75, 4), "    ") << "without them, as described";
}

}  // namespace
