// Keeping work safe, through the headless host: undo and redo in each mode,
// the unsaved mark and the quit question, the recovery copy and recovery
// after a killed run, the bank on disk at every change and its lock, the
// notices of work not kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "headless_run.h"
#include "pc/filelock.h"

namespace {

using headless::text_at;
using headless::cells;
using headless::Dir;
using headless::expect_row0;
using headless::prompt;
using headless::Result;
using headless::run;
using headless::screen;
using headless::slurp;
namespace fs = std::filesystem;

// The recovery copies written whole (a run killed halfway may leave its
// temporary file).
std::vector<fs::path> copies(const Dir& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir.path / "autosave", ec))
    if (e.path().filename().string().find(".tmp-") == std::string::npos) out.push_back(e.path());
  return out;
}

// The song file of the empty song with the given order list, whose pattern 0
// holds the bytes given.
std::string songfile(const std::string& order, const std::string& pattern0 = "\xFF\x20\xFB") {
  std::string b = "QR" + std::string(512, ' ') + "\x07" + char(order.size());
  int off = 0;
  for (int p = 0; p < 128; p++) {
    b += char(off & 0xFF);
    b += char(off >> 8);
    off += p == 0 ? int(pattern0.size()) : 3;
  }
  b += order + std::string(704, '\0') + pattern0;
  for (int p = 1; p < 128; p++) b += "\xFF\x20\xFB";
  return b;
}

// Each mode's change, undone and redone: what the screen shows there, and
// where the cursor stands (the cell that carries it).
TEST(UndoE2E, EachModeUndoesAndRedoes) {
  const struct Case {
    const char* what;
    const char* keys;  // the change, then moves away from it
    int row, column, n;
    const char* before;
    const char* after;
    int cursor_row, cursor_column, cursor_bit;
  } cases[] = {
      {"pattern mode", "F1 Down \"z\" Down Down F3", 17, 13, 3, "...", "C 4", 17, 13, 0x10},
      {"order mode", "Down Enter \"05\" Down F2", 17, 68, 2, "..", "05", 17, 68, 0x10},
      {"instrument mode", "F2 Down Space \"Bass\" Enter Down F1", 4, 4, 8, "        ", "Bass    ", 4, 13, 0x0F},
      {"field mode", "F2 Enter Right Up Right Right F3", 3, 16, 2, "00", "01", 3, 16, 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dir dir("undo");
    run(dir, std::string(c.keys) + " Ctrl-Z screen undone.txt Ctrl-Y screen redone.txt", {"SONG"});
    Result undone = screen(dir, "undone.txt"), redone = screen(dir, "redone.txt");
    EXPECT_EQ(text_at(undone, c.row, c.column, c.n), c.before);
    EXPECT_EQ(text_at(redone, c.row, c.column, c.n), c.after);
    EXPECT_EQ(undone.attr(c.cursor_row, c.cursor_column) & c.cursor_bit, c.cursor_bit) << "the cursor is back";
  }
}

// In the browser: the store of an instrument undone and redone, the bank on
// disk each time; a song step waits until the browser is left.
TEST(UndoE2E, BankBrowserUndoesBankStepsOnly) {
  Dir dir("browser");
  run(dir,
      "F2 Space \"Bass\" Enter F4 Backspace screen stored.txt Ctrl-Z screen undone.txt Ctrl-Y Ctrl-Z Ctrl-Z "
      "screen waits.txt Esc Ctrl-Z screen left.txt",
      {"SONG"});
  EXPECT_EQ(text_at(screen(dir, "stored.txt"), 6, 6, 8), "Bass    ");
  EXPECT_EQ(text_at(screen(dir, "undone.txt"), 6, 6, 8), "Piano   ");
  EXPECT_EQ(text_at(screen(dir, "undone.txt"), 7, 6, 8), "        ");
  EXPECT_EQ(text_at(screen(dir, "waits.txt"), 6, 6, 8), "Piano   ") << "the store undone again";
  EXPECT_EQ(text_at(screen(dir, "left.txt"), 3, 4, 8), "        ") << "the name, once the browser is left";
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT").size(), 21u) << "the bank on disk as undone";
}

TEST(UndoE2E, KeyScriptCtrlTokens) {
  for (const char* keys : {"Ctrl-a", "Ctrl-1", "Ctrl-", "Ctrl-AB"}) {
    Dir dir("ctrl");
    auto r = run(dir, keys, {"SONG"});
    EXPECT_EQ(r.status, 2) << keys;
    EXPECT_NE(r.out.find("line 1: unknown token"), std::string::npos) << r.out;
  }
}

// The mark at column 74 follows the song: on a change, under the quit
// question (another one with unsaved changes), gone after a save or an
// undo back to the saved song.
TEST(MarkE2E, MarkAndQuitQuestion) {
  Dir dir("mark");
  run(dir,
      "screen new.txt F1 \"z\" screen changed.txt Alt-X screen asked.txt \"n\" Ctrl-Z screen undone.txt "
      "Alt-X screen usual.txt \"n\" Ctrl-Y F3 Enter \"00\" F10 screen saved.txt F1 \"x\" F10 Ctrl-Z screen "
      "before.txt F10",
      {"SONG"});
  Result r = screen(dir, "new.txt");
  EXPECT_EQ(text_at(r, 0, 74, 1), " ");
  r = screen(dir, "changed.txt");
  EXPECT_EQ(text_at(r, 0, 74, 1), "*");
  EXPECT_EQ(r.attr(0, 74), 0x1E);
  expect_row0(screen(dir, "asked.txt"), "  Song has unsaved changes. Quit anyway?", true, "asked");
  EXPECT_EQ(text_at(screen(dir, "undone.txt"), 0, 74, 1), " ") << "undone back to the empty song";
  expect_row0(screen(dir, "usual.txt"), "  Are you sure you want to quit?", false, "usual");
  EXPECT_EQ(text_at(screen(dir, "saved.txt"), 0, 74, 1), " ");
  EXPECT_EQ(text_at(screen(dir, "before.txt"), 0, 74, 1), "*") << "undone to before the last save";
  EXPECT_EQ(slurp(dir.path / "SONG.QRX"), songfile(std::string(1, '\0'), std::string("\x00\x40\xFF\x20\xFB", 5)))
      << "F10 after an undo writes the song as it now is";
}

// The mark stays under a notice; with the song unsaved, Alt-X "y" ends the
// program all the same.
TEST(MarkE2E, MarkUnderANoticeAndQuitAnyway) {
  Dir dir("marknotice");
  auto r = run(dir, "F1 \"z\" F10 screen notice.txt Alt-X \"y\"", {"SONG"});
  expect_row0(screen(dir, "notice.txt"), "  Song not saved: the order list is empty", true, "notice");
  EXPECT_EQ(r.out, "\nBye\n");
  EXPECT_FALSE(fs::exists(dir.path / "SONG.QRX"));
}

// Every 30 seconds of machine time while the song has unsaved changes, also
// while a script waits: none before; the song file's bytes and the trailer.
TEST(RecoveryE2E, CopyAfterThirtySecondsOfChanges) {
  {
    Dir dir("early");
    run(dir, "F1 \"z\" wait 1740", {"SONG"});  // 29.9 s
    EXPECT_TRUE(copies(dir).empty());
  }
  Dir dir("copy");
  run(dir, "F1 \"z\" wait 1760", {"SONG"});  // 30.2 s
  std::vector<fs::path> c = copies(dir);
  ASSERT_EQ(c.size(), 1u);
  std::string name = c[0].filename().string();
  EXPECT_EQ(name.substr(0, 9), "SONG.QRX-");
  EXPECT_EQ(name.size(), 9u + 12);
  std::string b = slurp(c[0]);
  std::string song = songfile("", std::string("\x00\x40\xFF\x20\xFB", 5));
  ASSERT_EQ(b.size(), song.size() + 8);
  EXPECT_EQ(b.substr(0, song.size()), song);
  uint32_t length = 0, crc = 0;
  std::memcpy(&length, &b[song.size()], 4);
  std::memcpy(&crc, &b[song.size() + 4], 4);
  EXPECT_EQ(length, song.size());
  EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(song.data()), uInt(song.size())));

  // Another song of the same name elsewhere has a copy of its own.
  fs::create_directory(dir.path / "sub");
  run(dir, "F1 \"x\" wait 1760", {"sub/SONG"});
  EXPECT_EQ(copies(dir).size(), 2u);

  // Nothing new to keep: a saved song has no copy, and none is written.
  Dir saved("saved");
  run(saved, "Enter \"00\" F1 \"z\" F10 wait 2000", {"SONG"});
  EXPECT_TRUE(copies(saved).empty());
}

// A save or a confirmed quit removes the copy; a refused quit and the end
// of the script do not.
TEST(RecoveryE2E, SaveAndQuitRemoveTheCopy) {
  const struct {
    const char* keys;
    size_t left;
  } cases[] = {{"F3 Enter \"00\" F10", 0}, {"Alt-X \"y\"", 0}, {"Alt-X \"n\"", 1}, {"", 1}};
  for (const auto& c : cases) {
    Dir dir("remove");
    run(dir, std::string("F1 \"z\" wait 1800 ") + c.keys, {"SONG"});
    EXPECT_EQ(copies(dir).size(), c.left) << c.keys;
  }
}

// Killed after the copy was written: the next start asks, "y" gives the
// song back with the mark, "n" removes the copy; a damaged copy is kept
// aside and never loaded; a copy older than the song file is left alone.
TEST(RecoveryE2E, RecoveryAfterAKilledRun) {
  Dir dir("killed");
  std::ofstream(dir.path / "keys.txt") << "F1 \"z\" wait 1800 wait 100000000";
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(2);
    setenv("VORDANE_DIR", dir.path.c_str(), 1);
    execl(VORDANE_BUILD_DIR "/vordane", "vordane", "--ui=headless", "--card=none", "--keys=keys.txt", "SONG",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && copies(dir).empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_EQ(copies(dir).size(), 1u);
  fs::path copy = copies(dir)[0];
  std::string kept = slurp(copy);

  auto r = run(dir, "screen asked.txt \"y\" screen back.txt", {"SONG"});
  expect_row0(screen(dir, "asked.txt"), "  Recover unsaved changes?", false, "asked");
  Result back = screen(dir, "back.txt");
  EXPECT_EQ(text_at(back, 0, 74, 1), "*");
  EXPECT_EQ(text_at(back, 16, 13, 3), "C 4");
  EXPECT_FALSE(fs::exists(dir.path / "SONG.QRX")) << "nothing is saved by a recovery";

  run(dir, "\"n\" screen refused.txt", {"SONG"});
  EXPECT_EQ(text_at(screen(dir, "refused.txt"), 16, 13, 3), "...");
  EXPECT_TRUE(copies(dir).empty());

  std::string damaged = kept;
  damaged[600] ^= 1;
  std::ofstream(copy, std::ios::binary) << damaged;
  run(dir, "screen damaged.txt", {"SONG"});
  expect_row0(screen(dir, "damaged.txt"), "  Recovery copy damaged: kept as " + copy.filename().string() + ".damaged",
              false, "damaged");
  EXPECT_EQ(slurp(copy.string() + ".damaged"), damaged);
  EXPECT_FALSE(fs::exists(copy));

  std::ofstream(copy, std::ios::binary) << kept;
  std::ofstream(dir.path / "SONG.QRX", std::ios::binary) << songfile("");
  fs::last_write_time(copy, fs::last_write_time(dir.path / "SONG.QRX") - std::chrono::seconds(5));
  run(dir, "screen older.txt", {"SONG"});
  EXPECT_EQ(cells(screen(dir, "older.txt"), 0).substr(0, 20), "    Vordane QRX: By ") << "no question";
  EXPECT_TRUE(fs::exists(copy));
}

// The bank is on disk after F4 and after Del in the browser, and after an
// undo of either, with no quit; a bank whose count was wrong is kept as
// VORDANE.DAT.bak before its first write.
TEST(BankE2E, WrittenAtEveryChange) {
  Dir dir("bankchange");
  run(dir, "F2 Space \"Bass\" Enter F4", {"SONG"});
  std::string bank = slurp(dir.path / "VORDANE.DAT");
  ASSERT_EQ(bank.size(), 2u + 2 * 19);
  EXPECT_EQ(bank.substr(2, 8), "Bass    ");
  run(dir, "F2 Backspace Del", {"SONG"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT").substr(0, 10), std::string("\x01\x00Piano   ", 10));
  std::ofstream(dir.path / "VORDANE.DAT", std::ios::binary) << bank;
  run(dir, "F2 Backspace Del Esc Ctrl-Z", {"SONG"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), bank) << "the undo of the Del";
  EXPECT_FALSE(fs::exists(dir.path / "VORDANE.DAT.bak"));

  std::string wrong = std::string("\x05\x00", 2) + bank.substr(2);
  std::ofstream(dir.path / "VORDANE.DAT", std::ios::binary) << wrong;
  run(dir, "F2", {"SONG"});
  EXPECT_FALSE(fs::exists(dir.path / "VORDANE.DAT.bak")) << "no write, no copy";
  run(dir, "F2 Backspace Del", {"SONG"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT.bak"), wrong);
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT").size(), 2u + 19);
}

// While one editor runs, a second on the same bank says so and never writes
// it; the lock ends with the first. vordane-bank takes the same lock.
TEST(BankE2E, TheLockKeepsASecondEditorOff) {
  Dir dir("lock");
  std::ofstream(dir.path / "keys.txt") << "wait 100000000";
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(2);
    setenv("VORDANE_DIR", dir.path.c_str(), 1);
    execl(VORDANE_BUILD_DIR "/vordane", "vordane", "--ui=headless", "--card=none", "--keys=keys.txt", "ONE",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 500 && !(fs::exists(dir.path / "VORDANE.DAT.lock") && fs::exists(dir.path / "VORDANE.DAT"));
       i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string bank = slurp(dir.path / "VORDANE.DAT");
  auto r = run(dir, "F2 Space \"Bass\" Enter F4 screen busy.txt Alt-X \"y\"", {"TWO"});
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  expect_row0(screen(dir, "busy.txt"), "  Bank in use by another editor: not saved", true, "busy");
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), bank);
  EXPECT_NE(r.out.find("Instrument bank not saved: " + (dir.path / "VORDANE.DAT").string() +
                       ": in use by another editor\nBye\n"),
            std::string::npos)
      << r.out;

  int held = filelock_take((dir.path / "VORDANE.DAT").string());
  ASSERT_GE(held, 0) << "the first editor's lock ended with it";
  run(dir, "F2 F4", {"TWO"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT"), bank) << "another program holds it";
  filelock_give(held);
  run(dir, "F2 F4", {"TWO"});
  EXPECT_EQ(slurp(dir.path / "VORDANE.DAT").size(), 2u + 2 * 19);
}

// A recovery copy that cannot be written says so, and the editor goes on;
// a song file's name of any length has a copy of its own.
TEST(RecoveryE2E, CopyThatCannotBeWrittenIsSaidAndLongNamesFit) {
  Dir dir("nocopy");
  std::ofstream(dir.path / "autosave") << "a file where the folder would be";
  run(dir, "F1 \"z\" wait 1800 screen said.txt Down \"x\"", {"SONG"});
  expect_row0(screen(dir, "said.txt"), "  Recovery copy not written: Not a directory", true, "said");

  Dir longer("longname");
  std::string a(240, 'a'), b = a;
  b[239] = 'b';
  for (const std::string& name : {a, b}) run(longer, "F1 \"z\" wait 1800", {name});
  EXPECT_EQ(copies(longer).size(), 2u);
}

// Row 0 says so, until the next key, whenever work is not kept.
TEST(NoticeE2E, WorkNotKept) {
  // A store too full for more: 13 full patterns and one of 14 full rows.
  auto rows = [](int n) {
    std::string p;
    for (int r = 0; r < n; r++) {
      if (r) p += "\xFF\x01";
      for (int v = 0; v < 18; v++) p += std::string("\xFE") + char(v) + "\x01\xFD" + char(v) + "\x02" + char(v) + "\x30";
    }
    return p + "\xFF" + char(33 - n) + "\xFB";
  };
  std::string big = "QR" + std::string(512, ' ') + "\x07\x01";
  std::string data;
  for (int p = 0; p < 128; p++) {
    big += char(data.size() & 0xFF);
    big += char(data.size() >> 8);
    data += p == 0 ? std::string("\xFF\x20\xFB") : p <= 13 ? rows(32) : p == 14 ? rows(14) : "\xFF\x20\xFB";
  }
  big += std::string(1, '\0') + std::string(704, '\0') + data;
  std::string seventy;
  for (int i = 0; i < 70; i++) seventy += char(i % 4);

  const struct Case {
    const char* what;
    std::string file;
    const char* keys;
    const char* text;
  } cases[] = {
      {"an empty order list", "", "F10", "  Song not saved: the order list is empty"},
      {"more than 64 entries", songfile(seventy), "F10", "  Saved: only the first 64 order entries are kept"},
      {"a full store, PgUp", big, "F1 \"z\" PgUp", "  Pattern 00 not stored: the pattern store is full"},
      {"a full store, F10", big, "F1 \"z\" F10", "  Pattern 00 not stored: the pattern store is full"},
      {"an entry after the end", songfile(std::string("\x00\x01", 2)),
       "F3 Down Down Down Down Down Down Down Down Down Down Enter \"02\" F10",
       "  Saved: the order entries after the list's end are not kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dir dir("notice");
    if (!c.file.empty()) std::ofstream(dir.path / "SONG.QRX", std::ios::binary) << c.file;
    run(dir, std::string(c.keys) + " screen said.txt Down screen next.txt", {"SONG"});
    Result said = screen(dir, "said.txt");
    EXPECT_EQ(cells(said, 0).substr(0, 74), prompt(c.text).substr(0, 74));
    EXPECT_EQ(said.attr(0, 0), 0x5F);
    EXPECT_EQ(screen(dir, "next.txt").attr(0, 0), 0x1E) << "gone with the next key";
  }
}

}  // namespace
