// The user's files are never damaged, through the program itself: a song or
// a bank that cannot be read is said at start and kept; a second editor on
// one song; links planted beside the bank; FIFOs where files should be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "headless_run.h"
#include "pc/filelock.h"

namespace {

using headless::Dir;
using headless::expect_row0;
using headless::Result;
using headless::run;
using headless::screen;
using headless::slurp;
namespace fs = std::filesystem;

std::string demosong() { return slurp(VORDANE_SOURCE_DIR "/songs/DEMO.QRX"); }

// The temporary stream closes at the end of the statement, so the bytes are on disk before a test
// starts the editor. An existing file is cut to nothing first.
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(Damage, SongThatDidNotLoadIsSaidAndKeptAtTheFirstSave) {
  std::string bad = demosong();
  // The order length follows the two magic bytes, 512 bytes of names and one more byte: 2 + 512 +
  // 1 = 515.
  bad[515] = char(129);  // an order length no song file has
  struct Case {
    const char* what;
    std::string file;
    std::string notice;
  };
  const Case cases[] = {
      {"header", bad, "  Song not loaded: not a song file; F10 keeps the file as SONG.QRX.bak"},
      {"magic", "QX" + bad.substr(2), "  Song not loaded: not a song file; F10 keeps the file as SONG.QRX.bak"},
  };
  for (const Case& c : cases) {
    Dir dir("notsong");
    put(dir.path / "SONG.QRX", c.file);
    // Both saves happen in one run, so the second F10 meets a song whose old file has already been
    // put aside.
    run(dir, "screen start.txt F3 Enter \"00\" F10 screen saved.txt F10 screen again.txt", {"SONG"});
    expect_row0(screen(dir, "start.txt"), c.notice, false, c.what);
    expect_row0(screen(dir, "saved.txt"), "  Saved: the old file is kept as SONG.QRX.bak", false, c.what);
    EXPECT_TRUE(slurp(dir.path / "SONG.QRX.bak") == c.file) << c.what;
    // In the magic case the file began with "QX", so "QR" here shows that F10 wrote a new song
    // under the name.
    EXPECT_EQ(slurp(dir.path / "SONG.QRX").substr(0, 2), "QR") << c.what;
    // Once kept, the copy stays as it is: the next save makes none.
    EXPECT_EQ(screen(dir, "again.txt").attr(0, 0), 0x1E) << c.what;
    // A second copy would put the song just saved over the user's only original.
    EXPECT_TRUE(slurp(dir.path / "SONG.QRX.bak") == c.file) << c.what;
  }
}

TEST(Damage, BankThatCannotBeReadIsNeverWrittenOver) {
  struct Case {
    const char* what;
    // ASSERT_EQ inside one of these needs a function returning void, and on failure it leaves only
    // that function, not the test.
    void (*make)(const fs::path&);
    std::string notice;
  };
  const Case cases[] = {
      {"directory", [](const fs::path& p) { fs::create_directory(p); },
       "  Bank not read: Is a directory; changes to it are not saved"},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "  Bank not read: not a regular file; changes to it are not saved"},
  };
  for (const Case& c : cases) {
    Dir dir("badbank2");
    fs::path bank = dir.path / "VORDANE.DAT";
    c.make(bank);
    // Taken before the run, so that a bank replaced by a regular file shows up as a changed type.
    fs::file_type type = fs::status(bank).type();
    // F4 stores an instrument: a change to the bank, written at once.
    auto r = run(dir, "screen start.txt F2 F4 screen stored.txt Alt-X \"y\"", {"SONG"});
    expect_row0(screen(dir, "start.txt"), c.notice, false, c.what);
    expect_row0(screen(dir, "stored.txt"), "  Bank not saved: it could not be read at start", false, c.what);
    EXPECT_NE(r.out.find("Instrument bank not saved: " + bank.string() + ": it could not be read at start"),
              std::string::npos)
        << c.what << ": " << r.out;
    // Only the type is compared: opening the FIFO to read it would block, as it has no writer.
    EXPECT_EQ(fs::status(bank).type(), type) << c.what;
    EXPECT_FALSE(fs::exists(dir.path / "VORDANE.DAT.bak")) << c.what;
  }
}

// The editor as an ordinary user, for faults that root does not meet: as
// root, through setpriv to nobody; "" when that cannot be had.
std::string unprivileged(const Dir& dir) {
  // One space, not "": the caller skips the test on an empty string, and a space is a command
  // prefix that changes nothing.
  if (geteuid() != 0) return " ";
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return "";
  // The user nobody must be able to create and rename files in a directory that root made.
  fs::permissions(dir.path, fs::perms::all);
  return "setpriv --reuid=nobody --regid=nogroup --clear-groups";
}

TEST(Damage, UnreadableFilesAreSaidAndNeverWrittenOver) {
  Dir dir("unreadable");
  std::string as = unprivileged(dir);
  if (as.empty()) GTEST_SKIP() << "no way to run as an ordinary user (setpriv is missing)";
  // The length 2 is given because the literal holds a NUL. The count 1 is followed by one record
  // of 8 + 11 = 19 bytes, so this bank is well formed and only its mode stands in the way.
  std::string bank = std::string("\x01\x00", 2) + "Piano   " + std::string(11, '\0');
  put(dir.path / "VORDANE.DAT", bank);
  put(dir.path / "SONG.QRX", demosong());
  chmod((dir.path / "VORDANE.DAT").c_str(), 0);
  // Mode 0 stops reading, but a rename needs rights on the directory only, so the song can still
  // become the .bak file.
  chmod((dir.path / "SONG.QRX").c_str(), 0);
  auto r = run(dir, "screen first.txt F2 F4 F3 Enter \"00\" F10 screen saved.txt Alt-X \"y\"", {"SONG"}, "none", as);
  Result first = screen(dir, "first.txt");
  expect_row0(first, "  Song not loaded: Permission denied; F10 keeps the file as SONG.QRX.bak", false, "song");
  // An ordinary user could not read the files back for the comparison without this. The song is
  // looked for under its .bak name.
  chmod((dir.path / "VORDANE.DAT").c_str(), 0600);
  chmod((dir.path / "SONG.QRX.bak").c_str(), 0600);
  EXPECT_TRUE(slurp(dir.path / "VORDANE.DAT") == bank) << "the bank as it was";
  EXPECT_TRUE(slurp(dir.path / "SONG.QRX.bak") == demosong()) << "the song kept whole";
  EXPECT_NE(r.out.find("it could not be read at start"), std::string::npos) << r.out;
}

TEST(Damage, CompiledOntoADeviceNodeLeavesTheNode) {
  Dir dir("node");
  // Major 1, minor 3 is the null device on Linux. The test makes its own node, so the system's
  // /dev/null is never the target.
  if (mknod((dir.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs root)";
  fs::create_symlink("null", dir.path / "link");
  for (const char* out : {"null", "link"}) {
    std::string cmd = "'" VORDANE_BUILD_DIR "/vordane-compile' '" VORDANE_SOURCE_DIR "/songs/DEMO.QRX' '" +
                      (dir.path / out).string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << out;
    EXPECT_TRUE(fs::is_character_file(dir.path / "null")) << out;
  }
  // The loop proves that the node survived; this proves that the link was not replaced by an
  // output file.
  EXPECT_TRUE(fs::is_symlink(dir.path / "link"));
}

TEST(Damage, SongAsAFifoDoesNotHang) {
  Dir dir("fifosong");
  // With no writer on the FIFO, a plain blocking open for reading would never return.
  ASSERT_EQ(mkfifo((dir.path / "SONG.QRX").c_str(), 0600), 0);
  auto r = run(dir, "screen start.txt", {"SONG"});
  EXPECT_EQ(r.status, 0);
  expect_row0(screen(dir, "start.txt"), "  Song not loaded: not a regular file; F10 keeps the file as SONG.QRX.bak",
              false, "fifo");
}

TEST(Damage, SecondEditorOnOneSongIsToldAndKeepsNoCopy) {
  Dir dir("twosong");
  put(dir.path / "SONG.QRX", demosong());
  // The test itself plays the first editor by holding the lock while the other process runs.
  int held = filelock_take((dir.path / "SONG.QRX").string());
  ASSERT_GE(held, 0);
  // Changes, then more than 30 seconds of machine time: a first editor would
  // have written its recovery copy by then.
  run(dir, "screen start.txt F1 \"z\" wait 1800 screen later.txt", {"SONG"});
  // Must come before the last run, which has to find the song free.
  filelock_give(held);
  expect_row0(screen(dir, "start.txt"), "  Song open in another editor: F10 asks first; no recovery copy is kept",
              false, "second");
  EXPECT_FALSE(fs::exists(dir.path / "autosave")) << "no recovery copy";
  // Alone, the editor keeps one.
  run(dir, "F1 \"z\" wait 1800", {"SONG"});
  // The control for the check above: the same edit and wait with the lock free do leave a copy, so
  // its absence there is due to the lock.
  EXPECT_FALSE(fs::is_empty(dir.path / "autosave"));
}

TEST(Damage, LinksPlantedBesideTheBankAreNotFollowed) {
  Dir dir("planted");
  fs::path victim = dir.path / "victim";
  put(victim, "precious");
  // A bank whose count is wrong is kept as .bak before its first write.
  std::string bank = std::string("\x05\x00", 2) + "Piano   " + std::string(11, '\0');
  put(dir.path / "VORDANE.DAT", bank);
  fs::create_symlink(victim, dir.path / "VORDANE.DAT.bak");
  // The target does not exist, so a lock file opened through the link would create it.
  fs::create_symlink(dir.path / "made-by-lock", dir.path / "VORDANE.DAT.lock");
  run(dir, "F2 F4 Alt-X \"y\"", {"SONG"});
  EXPECT_EQ(slurp(victim), "precious");
  EXPECT_FALSE(fs::exists(dir.path / "made-by-lock"));
  // The backup must take the link's place as a file of its own, with the old bank's bytes in it.
  EXPECT_FALSE(fs::is_symlink(dir.path / "VORDANE.DAT.bak"));
  EXPECT_TRUE(slurp(dir.path / "VORDANE.DAT.bak") == bank);
}

TEST(Damage, SaveKeepsTheModeAndWritesThroughALink) {
  Dir dir("mode");
  fs::create_directory(dir.path / "real");
  put(dir.path / "real" / "SONG.QRX", demosong());
  // A mode narrower than the usual default for new files, so a save that forgot to carry it over
  // would show.
  chmod((dir.path / "real" / "SONG.QRX").c_str(), 0600);
  fs::create_symlink("real/SONG.QRX", dir.path / "SONG.QRX");
  run(dir, "F3 Enter \"7f\" F10", {"SONG"});
  EXPECT_TRUE(fs::is_symlink(dir.path / "SONG.QRX")) << "the link stays a link";
  struct stat st;
  ASSERT_EQ(stat((dir.path / "real" / "SONG.QRX").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Without this the link and mode checks would also pass if nothing had been saved.
  EXPECT_FALSE(slurp(dir.path / "real" / "SONG.QRX") == demosong()) << "saved through the link";
}

}  // namespace
