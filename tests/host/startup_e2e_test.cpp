// Start-up, the mode changes and quitting, through the headless host.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::run;
using headless::slurp;

const uint8_t NEWBANK[21] = {0x01, 0x00, 'P',  'i',  'a',  'n',  'o',  ' ',  ' ',  ' ',  0x00,
                             0x91, 0x10, 0xF0, 0x01, 0x00, 0x11, 0x00, 0xF0, 0x03, 0x00};

std::string dots(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += "\u00B7";
  return s;
}

TEST(Startup, DrawsTheWholeScreen) {
  Dir dir("startup");
  auto r = run(dir, "", {"SONG"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "") << "the PC is switched off at the end of the script: nothing is printed";
  EXPECT_EQ(r.row(0), "    Vordane QRX: By Zerv          Soundcard: None           File: SONG          ");
  EXPECT_EQ(r.row(1), std::string(80, ' '));
  EXPECT_EQ(r.row(2), "             AR DR SL RR ML KS TL WS AVEK   AR DR SL RR ML KS TL WS AVEK   FB C ");
  EXPECT_EQ(r.row(3), " 00          00 00 00 00 00 00 00 00 0000   00 00 00 00 00 00 00 00 0000   00 0 ");
  EXPECT_EQ(r.row(14), " 0B          00 00 00 00 00 00 00 00 0000   00 00 00 00 00 00 00 00 0000   00 0 ");
  std::string empty = "     " + dots(7) + " " + dots(54) + " " + dots(2) + " " + dots(2) + " " + dots(2) + " " +
                      dots(2) + " ";
  EXPECT_EQ(r.row(16), empty);
  std::string beat = "    \u2500" + dots(7) + "\u2500" + dots(54) + "\u2500" + dots(2) + "\u2500" + dots(2) +
                     "\u2500" + dots(2) + "\u2500" + dots(2) + " ";
  EXPECT_EQ(r.row(19), beat);
  std::string last = " -B-\u2550" + dots(7) + "\u2550" + dots(54) + "\u2550" + dots(2) + "\u2550" + dots(2) +
                     "\u2550" + dots(2) + "\u2550" + dots(2) + " ";
  EXPECT_EQ(r.row(47), last);
  EXPECT_EQ(r.row(49), "  Tempo: 7    Octave: 4    Voice: 00    Pattern: 00    Order: 00    Size: 05C4  ");

  struct Cell {
    int row, column, attr;
  };
  const Cell cells[] = {
      {0, 0, 0x1E},  {0, 79, 0x1E},  {1, 0, 0x80},   {2, 13, 0x8B},  {3, 1, 0x07},  {3, 4, 0x0F},
      {3, 13, 0x07}, {19, 4, 0x87},  {31, 12, 0x87}, {16, 1, 0x1E},  {16, 5, 0x07}, {16, 13, 0x02},
      {16, 16, 0x04}, {16, 66, 0x04}, {16, 68, 0x1F}, {16, 69, 0x1F}, {17, 68, 0x07}, {16, 71, 0x07},
      {48, 0, 0x80}, {49, 0, 0x4E},  {49, 79, 0x4E},
  };
  for (const Cell& c : cells) EXPECT_EQ(r.attr(c.row, c.column), c.attr) << c.row << "," << c.column;
}

TEST(Startup, EachModeDrawsItsCursor) {
  struct Case {
    const char* keys;
    int row, first, last, attr;  // cells that carry the cursor
    int outside_row, outside_column, outside_attr;
  };
  const Case cases[] = {
      {"", 16, 68, 69, 0x1F, 16, 5, 0x07},                   // order mode after start-up
      {"F1", 16, 5, 11, 0x17, 16, 68, 0x07},                 // pattern mode: detail column on blue
      {"F1", 16, 13, 15, 0x12, 16, 16, 0x04},                // and the current voice's cell
      {"F2", 3, 13, 14, 0x0F, 4, 13, 0x07},                  // instrument mode: row values white
      {"F2 Enter", 3, 13, 14, 0x1F, 3, 16, 0x07},            // field mode: the field on blue
      {"F2 Enter Esc", 3, 13, 14, 0x0F, 16, 68, 0x07},       // back to instrument mode
      {"F1 F3", 16, 68, 69, 0x1F, 16, 5, 0x07},              // pattern mode to order mode
      {"F2 Enter F1", 16, 5, 11, 0x17, 3, 13, 0x07},         // field mode to pattern mode
      {"F3 F3", 16, 68, 69, 0x1F, 16, 5, 0x07},              // the running mode's key does nothing
      {"F1 F1", 16, 5, 11, 0x17, 16, 68, 0x07},
      {"F2 F2", 3, 72, 74, 0x8F, 16, 68, 0x07},  // the gaps between fields too
  };
  for (const Case& c : cases) {
    Dir dir("modes");
    auto r = run(dir, c.keys, {"SONG"});
    ASSERT_EQ(r.status, 0);
    for (int col = c.first; col <= c.last; col++) EXPECT_EQ(r.attr(c.row, col), c.attr) << c.keys << " col " << col;
    EXPECT_EQ(r.attr(c.outside_row, c.outside_column), c.outside_attr) << c.keys;
  }
}

TEST(Startup, WrongArgumentsGiveTheSyntaxMessage) {
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"ONE", "TWO"}}) {
    Dir dir("syntax");
    auto r = run(dir, "", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nSYNTAX: VORDANE <filename without extention>\n");
    EXPECT_FALSE(headless::fs::exists(dir.path / "VORDANE.DAT")) << "the bank is neither read nor created";
  }
}

// Names that would make a song file with an empty name, or that name a
// directory, are refused before the program starts; a folder named like
// the song is no obstacle.
TEST(Startup, SongNamesThatMakeNoSongFileAreRefused) {
  struct Case {
    const char* name;
    int status;
  };
  const Case cases[] = {{"sub/", 2}, {".", 2}, {"..", 2}, {"sub/.", 2}, {"sub/..", 2}, {"dir.txt", 2},
                        {"sub", 0},  {"sub/SONG", 0}, {".song", 0}};
  for (const Case& c : cases) {
    Dir dir("names");
    headless::fs::create_directories(dir.path / "sub");
    headless::fs::create_directories(dir.path / "dir.QRX");
    auto r = run(dir, "F10", {c.name});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.out;
    if (c.status == 2) {
      EXPECT_NE(r.out.find("vordane: "), std::string::npos) << c.name;
      EXPECT_FALSE(headless::fs::exists(dir.path / "VORDANE.DAT")) << c.name << ": nothing is read or written";
      EXPECT_FALSE(headless::fs::exists(dir.path / "sub" / ".QRX")) << c.name;
      EXPECT_FALSE(headless::fs::exists(dir.path / ".QRX")) << c.name;
      EXPECT_FALSE(headless::fs::exists(dir.path / "..QRX")) << c.name;
    }
  }
}

TEST(Startup, FirstStartCreatesTheBank) {
  Dir dir("bank");
  run(dir, "", {"SONG"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), std::string(reinterpret_cast<const char*>(NEWBANK), 21));
}

TEST(Quit, OnlyLowerCaseYesOrNoAnswers) {
  Dir dir("quit");
  auto r = run(dir, "Alt-X \"YN\" Esc Enter screen asked.txt \"n\" screen after.txt F2", {"SONG"});
  std::string asked = slurp(dir.path / "asked.txt");
  EXPECT_EQ(asked.substr(0, asked.find('\n')), "  Are you sure you want to quit?" + std::string(48, ' '));
  EXPECT_EQ(asked.substr(asked.find("\n\n") + 2, 2), "5F");
  std::string after = slurp(dir.path / "after.txt");
  EXPECT_EQ(after.substr(0, 30), "    Vordane QRX: By Zerv      ");
  EXPECT_EQ(r.out, "") << "the editor went on after \"n\"";
  EXPECT_EQ(r.attr(3, 13), 0x0F) << "and the keys after it still act";
}

TEST(Quit, YesWritesTheBankAndSaysBye) {
  Dir dir("bye");
  auto r = run(dir, "Alt-X \"y\" F2", {"SONG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\nBye\n");
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT").size(), 21u);
}

TEST(KeyScript, BadScriptsAreRefused) {
  for (const char* keys : {"Bogus", "wait", "wait x", "\"open", "Alt-1", "0x12", "midi", "midi 128", "midi -1", "midi C4",
                           "wait 4294967296", "wait 99999999999999999999999"}) {
    Dir dir("script");
    auto r = run(dir, keys, {"SONG"});
    EXPECT_EQ(r.status, 2) << keys;
    EXPECT_NE(r.out.find("line 1"), std::string::npos) << keys << ": " << r.out;
    EXPECT_FALSE(headless::fs::exists(dir.path / "VORDANE.DAT")) << keys;
  }
}

// A directory is no script, and no script is longer than 16 MiB (a device
// of zeros would otherwise grow the editor without end).
TEST(KeyScript, ScriptsThatAreNoScriptsAreRefused) {
  Dir dir("noscript");
  headless::fs::create_directory(dir.path / "dir");
  {
    std::ofstream big(dir.path / "big");
  }
  headless::fs::resize_file(dir.path / "big", (16u << 20) + 1);
  for (const char* script : {"dir", "big"}) {
    std::string cmd = "cd '" + dir.path.string() + "' && '" VORDANE_BUILD_DIR "/vordane' --ui=headless --card=none --keys=" +
                      script + " SONG > out.txt 2>&1";
    int raw = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2) << script;
    EXPECT_NE(slurp(dir.path / "out.txt").find("cannot read the key script"), std::string::npos) << script;
  }
}

TEST(Quit, ABankThatCannotBeWrittenIsSaid) {
  Dir dir("nobank");
  // A directory where the bank file should be: it can be neither read nor
  // replaced.
  headless::fs::create_directory(dir.path / "VORDANE.DAT");
  auto r = run(dir, "Alt-X \"y\"", {"SONG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nInstrument bank not saved: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 5), "\nBye\n") << "the farewell stays the last line";
  EXPECT_TRUE(headless::fs::is_directory(dir.path / "VORDANE.DAT"));
  EXPECT_EQ(std::distance(headless::fs::directory_iterator(dir.path), {}), 4) << "no temporary file is left";
}

// A bank whose count does not match its records: what it really holds is
// taken, and the old file is kept as a backup before the quit rewrites it.
TEST(Bank, MalformedCountsKeepABackup) {
  auto record = [](char c) {
    std::string r(19, '\0');
    r.replace(0, 8, std::string(8, c));
    return r;
  };
  struct Case {
    const char* what;
    std::string file;
    size_t records_after;  // 0: the file is left as it is
  };
  const Case cases[] = {
      {"count 0", std::string("\x00\x00", 2) + record('A') + record('B'), 2},
      {"count above 1666", std::string("\xFF\xFF", 2) + record('A'), 1},
      {"count beyond the file", std::string("\x05\x00", 2) + record('A') + record('B') + "xx", 2},
      {"count below the file", std::string("\x01\x00", 2) + record('A') + record('B') + record('C'), 3},
      {"nothing whole", std::string("\x03\x00", 2) + "short", 0},
      {"empty file", "", 1},  // the default record
  };
  for (const Case& c : cases) {
    Dir dir("badbank");
    std::ofstream(dir.path / "VORDANE.DAT", std::ios::binary) << c.file;
    auto r = run(dir, "Alt-X \"y\"", {"SONG"});
    if (c.records_after == 0) {
      EXPECT_EQ(r.out, "\nInstrument bank not saved: " + (dir.path / "VORDANE.DAT").string() +
                           ": it could not be read at start\nBye\n")
          << c.what;
      EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), c.file) << c.what;
      EXPECT_FALSE(headless::fs::exists(dir.path / "VORDANE.DAT.bak")) << c.what;
      continue;
    }
    EXPECT_EQ(r.out, "\nBye\n") << c.what;
    EXPECT_EQ(slurp(dir.path / "VORDANE.DAT.bak"), c.file) << c.what;
    std::string now = slurp(dir.path / "VORDANE.DAT");
    ASSERT_EQ(now.size(), 2 + 19 * c.records_after) << c.what;
    EXPECT_EQ(uint8_t(now[0]), c.records_after) << c.what;
  }
}

TEST(Bank, WellFormedBankIsReadAsItIs) {
  Dir dir("goodbank");
  std::string file = std::string("\x02\x00", 2) + std::string(38, 'x');
  std::ofstream(dir.path / "VORDANE.DAT", std::ios::binary) << file;
  run(dir, "Alt-X \"y\"", {"SONG"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), file);
  EXPECT_FALSE(headless::fs::exists(dir.path / "VORDANE.DAT.bak"));
}

}  // namespace
