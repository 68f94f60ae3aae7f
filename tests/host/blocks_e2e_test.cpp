// Blocks stretched over voices and the block commands beside the described
// ones, through the headless host: key scripts in, screen dumps out. The
// wide view (Alt-V) shows every byte of voices 0 to 3 as "NNN II VV EPP".
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "headless_run.h"

namespace {

using headless::Dir;
using headless::Result;
using headless::run;
using headless::screen;
using headless::text_at;

// A cell of the wide view, voices 0 to 3.
std::string wide(const Result& r, int voice, int row) { return text_at(r, 16 + row, 13 + 13 * voice, 13); }
// A cell's note in the described view, any voice ("C 4").
std::string note(const Result& r, int voice, int row) { return text_at(r, 16 + row, 13 + 3 * voice, 3); }

// Rows 0 and 1 of voices 0 to 3: C-4 with instrument, volume and effect, D-4;
// E-4, a note-off; F-4 with a volume, G-4; A-4, B-4 (outside the block).
// The block is rows 0 and 1 stretched from voice 0 to voice 2, the cursor on
// voice 2, row 1.
const std::string THREE =
    "F1 Alt-V \"[05]10\\\\1FF\" \"zx\" Up Up Right \"c`\" Up Up Right \"]20\" \"vb\" Up Up Right \"nm\" Up Up "
    "Left Left Left Alt-B Down Shift-Right Shift-Right Alt-E ";

TEST(BlocksE2E, StretchedBlockCommandsWorkOnEveryVoice) {
  struct Case {
    const char* what;
    const char* keys;  // after THREE
    std::vector<std::array<const char*, 4>> rows;  // voices 0 to 3 of rows 0, 1, ...
  };
  const Case cases[] = {
      {"the block as typed", "",
       {{"C-4 05 10 1FF", "E-4 .. .. ...", "F-4 .. 20 ...", "A-4 .. .. ..."},
        {"D-4 .. .. ...", "=== .. .. ...", "G-4 .. .. ...", "B-4 .. .. ..."}}},
      {"copied, pasted from voice 1 row 4", "Alt-C Down Down Down Left Alt-O",
       {{"C-4 05 10 1FF", "E-4 .. .. ...", "F-4 .. 20 ...", "A-4 .. .. ..."},
        {"D-4 .. .. ...", "=== .. .. ...", "G-4 .. .. ...", "B-4 .. .. ..."},
        {"... .. .. ...", "... .. .. ...", "... .. .. ...", "... .. .. ..."},
        {"... .. .. ...", "... .. .. ...", "... .. .. ...", "... .. .. ..."},
        {"... .. .. ...", "C-4 05 10 1FF", "E-4 .. .. ...", "F-4 .. 20 ..."},
        {"... .. .. ...", "D-4 .. .. ...", "=== .. .. ...", "G-4 .. .. ..."}}},
      {"cleared over its voices", "Alt-Z",
       {{"... .. .. ...", "... .. .. ...", "... .. .. ...", "A-4 .. .. ..."},
        {"... .. .. ...", "... .. .. ...", "... .. .. ...", "B-4 .. .. ..."}}},
      {"an octave up, the note-off left", "Alt-Q",
       {{"C-5 05 10 1FF", "E-5 .. .. ...", "F-5 .. 20 ...", "A-4 .. .. ..."},
        {"D-5 .. .. ...", "=== .. .. ...", "G-5 .. .. ...", "B-4 .. .. ..."}}},
      {"a semitone down", "Alt-S",
       {{"B-3 05 10 1FF", "D#4 .. .. ...", "E-4 .. 20 ...", "A-4 .. .. ..."},
        {"C#4 .. .. ...", "=== .. .. ...", "F#4 .. .. ...", "B-4 .. .. ..."}}},
  };
  for (const Case& c : cases) {
    Dir dir("blocks");
    Result r = run(dir, THREE + c.keys, {"SONG"});
    ASSERT_EQ(r.status, 0) << r.out;
    for (size_t row = 0; row < c.rows.size(); row++)
      for (int voice = 0; voice < 4; voice++)
        EXPECT_EQ(wide(r, voice, int(row)), c.rows[row][voice]) << c.what << ": voice " << voice << ", row " << row;
  }
}

TEST(BlocksE2E, APasteOfSeveralVoicesIsCutAtVoice17) {
  Dir dir("blockcut");
  // The three voices' rows from voice 16 on: voices 16 and 17, none wrapped
  // round to voice 0.
  Result r = run(dir, THREE + "Alt-C Down Down Left Left Left Left Alt-V Alt-O", {"SONG"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(note(r, 16, 3), "C 4");
  EXPECT_EQ(note(r, 16, 4), "D 4");
  EXPECT_EQ(note(r, 17, 3), "E 4");
  EXPECT_EQ(note(r, 17, 4), "===");
  EXPECT_EQ(note(r, 0, 3), "...");
  EXPECT_EQ(note(r, 15, 3), "...");
}

TEST(BlocksE2E, PasteMixFillsOnlyTheEmptyBytes) {
  Dir dir("blockmix");
  // Voice 0: C-4 with instrument 05 only; a note-off with effect 2AB. Voice
  // 1, copied as a one-voice block: E-4 07 10 1FF; F-4 08 11 3CC.
  Result r = run(dir,
                 "F1 Alt-V \"[05z\\\\2AB`\" Up Up Right \"[07]10\\\\1FFc[08]11\\\\3CCv\" Up Up "
                 "Alt-B Down Alt-E Alt-C Up Left Alt-P",
                 {"SONG"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(wide(r, 0, 0), "C-4 05 10 1FF");
  EXPECT_EQ(wide(r, 0, 1), "=== 08 11 2AB");
  EXPECT_EQ(wide(r, 0, 2), "... .. .. ...");
}

TEST(BlocksE2E, InterpolatesTheVolumesOnEachVoice) {
  Dir dir("blockline");
  // Rows 0 to 4: 00 to 3F on voice 0, 10 down to 03 on voice 1; voice 2
  // has no last volume and keeps its own.
  Result r = run(dir,
                 "F1 Alt-V \"]00\" Down Down Down Down \"]3F\" Up Up Up Up Right "
                 "\"]10\" Down Down Down Down \"]03\" Up Up Up Up Right \"]05\" Down Down \"]22\" Up Up Left Left "
                 "Alt-B Down Down Down Down Shift-Right Shift-Right Alt-E Alt-K",
                 {"SONG"});
  ASSERT_EQ(r.status, 0) << r.out;
  // 63 k / 4: 15.75, 31.5, 47.25; 16 - 13 k / 4: 12.75, 9.5, 6.25.
  const char* want[3][5] = {{"00", "10", "20", "2F", "3F"}, {"10", "0D", "0A", "06", "03"}, {"05", "..", "22", "..", ".."}};
  for (int voice = 0; voice < 3; voice++)
    for (int row = 0; row < 5; row++)
      EXPECT_EQ(text_at(r, 16 + row, 13 + 13 * voice + 7, 2), want[voice][row]) << "voice " << voice << ", row " << row;
}

TEST(BlocksE2E, DoublesAndHalvesTheBlocksLength) {
  struct Case {
    const char* what;
    std::string keys;
    const char* voice0;  // notes of rows first.., one character a row ('.' empty)
    const char* voice1;
    int first;
    int stripe;  // rows of the stripe from `first` after the command
  };
  // Voice 0: C D E F on rows 0 to 3, A on 5, B on 8; voice 1: c d e f an
  // octave up on rows 0 to 3; the block rows 0 to 3 over both.
  const std::string two =
      "F1 \"zxcv\" Down \"n\" Down Down \"m\" Up Up Up Up Up Up Up Up Up Right \"qwer\" Up Up Up Up Left "
      "Alt-B Down Down Down Shift-Right Alt-E ";
  const Case cases[] = {
      {"doubled", two + "Alt-G", "C.D.E.F.B", "c.d.e.f..", 0, 8},
      {"doubled and halved", two + "Alt-G Alt-H", "CDEF....B", "cdef.....", 0, 4},
      {"halved", two + "Alt-H", "CE...A..B", "ce.......", 0, 2},
      {"one voice doubled past row 31", "F1 Up Up Up Up \"zxcv\" Up Up Up Up Alt-B Down Down Down Alt-E Alt-G", "C.D.", "....", 28, 4},
  };
  for (const Case& c : cases) {
    Dir dir("blocklength");
    Result r = run(dir, c.keys, {"SONG"});
    ASSERT_EQ(r.status, 0) << r.out;
    auto letters = [&](int voice) {
      std::string s;
      for (size_t i = 0; i < std::strlen(c.voice0); i++) {
        std::string n = note(r, voice, c.first + int(i));
        s += n == "..." ? '.' : voice == 1 && n[0] != '=' ? char(n[0] | 0x20) : n[0];
      }
      return s;
    };
    EXPECT_EQ(letters(0), c.voice0) << c.what;
    EXPECT_EQ(letters(1), std::string(c.voice1).substr(0, std::strlen(c.voice0))) << c.what;
    // Rows 32 and 34 would be voice 1's rows 0 and 2.
    if (c.first == 28) {
      for (int t : {0, 2}) EXPECT_EQ(note(r, 1, t), "...") << c.what << ": nothing spills into the next voice";
    }
    for (int t = 0; t < 32; t++)
      EXPECT_EQ(r.attr(16 + t, 1), t >= c.first && t < c.first + c.stripe ? 0x3E : 0x1E) << c.what << ": row " << t;
  }
}

TEST(BlocksE2E, EachCommandIsOneUndoStep) {
  for (const char* command : {"Alt-O", "Alt-P", "Alt-Z", "Alt-Q", "Alt-W", "Alt-K", "Alt-G", "Alt-H"}) {
    Dir dir("blockundo");
    // The block and the clipboard: rows 0 to 2 of the three voices, voice 2
    // with volumes 20 and 3F at its ends; the paste goes to row 1.
    std::string keys = THREE + "Down \"]3F\" Alt-E Alt-C Up Left Left screen before.txt " + command +
                       " screen after.txt Ctrl-Z";
    Result r = run(dir, keys, {"SONG"});
    ASSERT_EQ(r.status, 0) << r.out;
    Result before = screen(dir, "before.txt"), after = screen(dir, "after.txt");
    bool changed = false;
    for (int row = 16; row < 48; row++) {
      changed |= text_at(after, row, 13, 52) != text_at(before, row, 13, 52);
      EXPECT_EQ(text_at(r, row, 13, 52), text_at(before, row, 13, 52)) << command << ": row " << row - 16;
    }
    EXPECT_TRUE(changed) << command;
  }
}

TEST(BlocksE2E, OnlyAStretchedBlockIsDrawnOverTheVoices) {
  struct Case {
    const char* what;
    const char* keys;
    int back;  // the background over voices 0 to 2 of the block's rows
  };
  const Case cases[] = {
      {"stretched", "", 0x60},
      {"back to one voice", "Shift-Left Shift-Left", 0x00},
      {"unmarked", "Alt-U", 0x00},
  };
  for (const Case& c : cases) {
    Dir dir("blockdraw");
    Result r = run(dir, THREE + "Alt-V Up " + c.keys + " Down Down Down Down", {"SONG"});
    ASSERT_EQ(r.status, 0) << r.out;
    bool marked = std::string(c.keys) != "Alt-U";
    for (int row = 0; row < 3; row++) {
      EXPECT_EQ(r.attr(16 + row, 1), marked && row < 2 ? 0x3E : 0x1E) << c.what << ": the stripe, row " << row;
      for (int voice = 0; voice < 4; voice++) {
        int want = row < 2 && voice < 3 ? c.back : 0x00;
        EXPECT_EQ(r.attr(16 + row, 13 + 3 * voice) & 0xF0, want) << c.what << ": voice " << voice << ", row " << row;
      }
    }
    // The detail column of the described view is never the block's.
    EXPECT_EQ(r.attr(16, 9) & 0xF0, 0x00) << c.what;
  }
  // The wide view draws the stretch over the cells' every field.
  Dir dir("blockwide");
  Result r = run(dir, THREE + "Down", {"SONG"});
  for (int col : {13, 20, 23, 26 + 13, 13 + 26 + 12}) EXPECT_EQ(r.attr(16, col) & 0xF0, 0x60) << "column " << col;
  EXPECT_EQ(r.attr(16, 13 + 39) & 0xF0, 0x00) << "voice 3 is not the block's";
}

}  // namespace
