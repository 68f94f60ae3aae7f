// Saves of a large song (F10) and the bank writes at a store and at quit,
// interrupted: the editor killed at every write, sync and rename, killed at
// random moments of slow writes, or out of disk. The file on disk is always
// the old one or the new one, whole.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <random>

#include "robust.h"

namespace {

using namespace robust;

constexpr const char* SONGKEYS = "\"*\" F10\n";  // tempo up, save
constexpr const char* BANKKEYS = "F2 Space \"Zed\" Enter F4 Alt-X \"y\"\n";  // store one, quit

struct Case {
  const char* name;
  const char* file;  // what the keys write
  const char* keys;
};
const Case CASES[] = {{"song", "SONG.QRX", SONGKEYS}, {"bank", "VORDANE.DAT", BANKKEYS}};

// The old files: a song of 40 full patterns (about 50 KB), written by the
// program itself, and a bank of 1500 records (28 KB).
struct Files {
  Bytes song, bank;
};

Files oldfiles() {
  Dir dir("old");
  Program p(CARD_NONE);
  bigsong(*p.v, 40);
  p.v->musf = (dir.path / "SONG.QRX").string();
  savesong(*p.v);
  return {readfile(dir.path / "SONG.QRX"), bigbank(1500)};
}

void restore(const fs::path& dir, const Files& f) {
  // Plain files, whatever stood there (a link of the linked cases).
  fs::remove(dir / "SONG.QRX");
  fs::remove(dir / "VORDANE.DAT");
  writefile(dir / "SONG.QRX", f.song);
  writefile(dir / "VORDANE.DAT", f.bank);
}

// The same files behind symbolic links, in a folder of their own, mode 0600:
// a save goes through the link and keeps the mode.
void restorelinked(const fs::path& dir, const Files& f) {
  fs::remove_all(dir / "real");
  fs::create_directories(dir / "real");
  for (const char* name : {"SONG.QRX", "VORDANE.DAT"}) {
    fs::remove(dir / name);
    writefile(dir / "real" / name, std::string(name) == "SONG.QRX" ? f.song : f.bank);
    chmod((dir / "real" / name).c_str(), 0600);
    fs::create_symlink(fs::path("real") / name, dir / name);
  }
}

// A linked file is still a link, its target of mode 0600.
bool linkkept(const fs::path& dir, const Case& c) {
  struct stat st;
  return fs::is_symlink(dir / c.file) && stat((dir / c.file).c_str(), &st) == 0 && (st.st_mode & 07777) == 0600;
}
const Bytes& of(const Files& f, const Case& c) { return std::string(c.file) == "SONG.QRX" ? f.song : f.bank; }

// Short writes of 4 KB make a kill point every 4 KB of the file.
std::string shim(const Case& c, const std::string& more) {
  return std::string("VORDANE_SHIM_MATCH=") + c.file + " VORDANE_SHIM_CHUNK=4096 " + more;
}

// The run without a kill: the new file and the number of calls it takes.
Bytes newfile(const Dir& dir, const Files& old, const Case& c, long* calls) {
  restore(dir.path, old);
  std::string count = (dir.path / "count.txt").string();
  Outcome r = editor(dir.path, c.keys, shim(c, "VORDANE_SHIM_COUNT=" + count));
  EXPECT_FALSE(r.killed);
  EXPECT_EQ(r.status, 0);
  std::ifstream(count) >> *calls;
  return readfile(dir.path / c.file);
}

TEST(CrashSafe, KilledAtEveryWriteSyncAndRenameLeavesOldOrNewFile) {
  Dir dir("kill");
  Files old = oldfiles();
  for (const Case& c : CASES) {
    long calls = 0;
    Bytes fresh = newfile(dir, old, c, &calls);
    ASSERT_NE(fresh, of(old, c)) << c.name << ": the keys change the file";
    ASSERT_GT(fresh.size(), 20000u) << c.name;
    // The file's own writes, its sync and its rename.
    EXPECT_GE(calls, long(fresh.size() / 4096) + 2) << c.name;
    // Killed before call k, 1 .. calls; and right after the last one. Until
    // a rename has happened the old file stands, whole; after it the new one
    // (the bank is written at the store and again at the quit).
    for (bool linked : {false, true}) {
      bool renamed = false;
      for (long k = 1; k <= calls + 1; k++) {
        linked ? restorelinked(dir.path, old) : restore(dir.path, old);
        Outcome r = editor(dir.path, c.keys, shim(c, "VORDANE_SHIM_KILL_AT=" + std::to_string(k)));
        EXPECT_TRUE(r.killed) << c.name << " k=" << k;
        Bytes now = readfile(dir.path / c.file);
        renamed = renamed || now == fresh;
        EXPECT_TRUE(now == (renamed ? fresh : of(old, c)))
            << c.name << (linked ? " (linked)" : "") << ": killed before call " << k << " of " << calls << ", "
            << now.size() << " bytes on disk";
        if (k == 1 || k == calls + 1) {
          EXPECT_EQ(now == fresh, k > calls) << c.name << " k=" << k;
        }
        if (linked) {
          EXPECT_TRUE(linkkept(dir.path, c)) << c.name << " k=" << k;
        }
      }
      fs::remove_all(dir.path / "real");
      restore(dir.path, old);
    }
  }
}

// The tools write their files the same way: each killed before every write,
// sync and rename of its output, and right after the last, leaves the old
// file or the new one.
TEST(CrashSafe, ToolsKilledAtEveryWriteSyncAndRenameLeaveOldOrNewFile) {
  Dir dir("tools");
  {
    Program p(CARD_NONE);
    bigsong(*p.v, 1);
    p.v->musf = (dir.path / "SONG.QRX").string();
    savesong(*p.v);
  }
  std::ofstream(dir.path / "tone.txt") << "w 20 01\nw A0 44\nw B0 32\ns 60000\n";
  // One instrument file for the bank tool, which adds to the bank in the
  // directory the editor would take (VORDANE_DIR).
  Bytes sbi(52, 0);
  std::memcpy(sbi.data(), "SBI\x1A", 4);
  std::memcpy(sbi.data() + 4, "Newbell", 7);
  writefile(dir.path / "bell.sbi", sbi);
  struct Tool {
    const char* name;
    const char* command;  // the program's name and arguments, quoted as the shell wants them
    const char* out;
    const char* chunk;
    Bytes old;
  };
  const Bytes any(1000, 0xA5);
  const Tool tools[] = {
      {"vordane-compile", "vordane-compile' SONG.QRX OUT.IMG", "OUT.IMG", "4096", any},
      {"vordane-play", "vordane-play' --card=adlib -o OUT.WAV SONG.QRX", "OUT.WAV", "131072", any},
      {"opl2-render", "opl2-render' tone.txt OUT.S16", "OUT.S16", "16384", any},
      {"vordane-bank", "vordane-bank' import bell.sbi", "VORDANE.DAT", "4096", bigbank(1500)},
  };
  for (const Tool& t : tools) {
    const Bytes& old = t.old;
    std::string shim = std::string("VORDANE_SHIM_MATCH=") + t.out + " VORDANE_SHIM_CHUNK=" + t.chunk + " ";
    writefile(dir.path / t.out, old);
    std::string count = (dir.path / "count.txt").string();
    Outcome r = program(dir.path, t.command, shim + "VORDANE_SHIM_COUNT=" + count);
    ASSERT_FALSE(r.killed) << t.name;
    ASSERT_EQ(r.status, 0) << t.name;
    long calls = 0;
    std::ifstream(count) >> calls;
    Bytes fresh = readfile(dir.path / t.out);
    ASSERT_NE(fresh, old) << t.name;
    EXPECT_GE(calls, 3) << t.name << ": a write, the sync and the rename at least";
    for (long k = 1; k <= calls + 1; k++) {
      writefile(dir.path / t.out, old);
      r = program(dir.path, t.command, shim + "VORDANE_SHIM_KILL_AT=" + std::to_string(k));
      EXPECT_TRUE(r.killed) << t.name << " k=" << k;
      EXPECT_TRUE(readfile(dir.path / t.out) == (k <= calls ? old : fresh))
          << t.name << ": killed before call " << k << " of " << calls;
    }
  }
}

// The editor killed from outside at random moments while every write of 2 KB
// takes 2 ms.
TEST(CrashSafe, KilledAtRandomMomentsOfSlowWritesLeavesOldOrNewFile) {
  Dir dir("random");
  Files old = oldfiles();
  std::mt19937 random(20240613);
  for (const Case& c : CASES) {
    long calls = 0;
    Bytes fresh = newfile(dir, old, c, &calls);
    int olds = 0, news = 0;
    for (int i = 0; i < 12; i++) {
      restore(dir.path, old);
      std::ofstream(dir.path / "keys.txt") << c.keys;
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (chdir(dir.path.c_str()) != 0) _exit(2);
        setenv("VORDANE_DIR", dir.path.c_str(), 1);
        setenv("LD_PRELOAD", VORDANE_BUILD_DIR "/libvordane_writeshim.so", 1);
        setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        setenv("VORDANE_SHIM_MATCH", c.file, 1);
        setenv("VORDANE_SHIM_CHUNK", "2048", 1);
        setenv("VORDANE_SHIM_SLEEP_US", "2000", 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(VORDANE_BUILD_DIR "/vordane", "vordane", "--ui=headless", "--card=none", "--keys=keys.txt", "SONG",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      // Start-up takes some milliseconds, the writes about 30 to 60.
      usleep(useconds_t(std::uniform_int_distribution<int>(0, 150000)(random)));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      Bytes now = readfile(dir.path / c.file);
      olds += now == of(old, c);
      news += now == fresh;
      EXPECT_TRUE(now == of(old, c) || now == fresh) << c.name << " run " << i << ": " << now.size() << " bytes";
    }
    std::printf("%s: %d runs left the old file, %d the new one\n", c.name, olds, news);
  }
}

// Writes that fail with ENOSPC after 0, 1000 and 20000 bytes: the old file
// stays whole, no temporary file is left, and a failed song save says so.
TEST(CrashSafe, FullDiskLeavesTheOldFile) {
  Dir dir("enospc");
  Files old = oldfiles();
  for (const Case& c : CASES) {
    for (long room : {0L, 1000L, 20000L}) {
      restore(dir.path, old);
      Outcome r = editor(dir.path, c.keys, shim(c, "VORDANE_SHIM_ENOSPC_AFTER=" + std::to_string(room)));
      EXPECT_FALSE(r.killed);
      EXPECT_EQ(r.status, 0) << c.name;
      EXPECT_EQ(readfile(dir.path / c.file), of(old, c)) << c.name << " room " << room;
      EXPECT_EQ(others(dir.path, {"SONG.QRX", "VORDANE.DAT", "keys.txt", "dump.txt", "out.txt"}),
                std::vector<std::string>{})
          << c.name << " room " << room;
      if (c.file == std::string("SONG.QRX")) {
        Bytes raw = readfile(dir.path / "dump.txt");
        std::string dump(raw.begin(), raw.end());
        EXPECT_NE(dump.find("Song not saved: No space left on device"), std::string::npos) << room;
      }
    }
  }
}

// A real full disk: a tmpfs with room for the old files but not for a second
// copy, in a mount namespace of a child of its own (skipped where mounts are
// not allowed).
TEST(CrashSafe, FullTmpfsLeavesTheOldFile) {
  Dir dir("tmpfs");
  Files old = oldfiles();
  fs::path mnt = dir.path / "mnt";
  fs::create_directories(mnt);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    std::string size = "size=" + std::to_string(old.song.size() + old.bank.size() + 40960);
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, size.c_str()) != 0) _exit(77);
    int bad = 0;
    for (const Case& c : CASES) {
      restore(mnt, old);
      Outcome r = editor(mnt, c.keys, "");
      if (r.killed || r.status != 0 || readfile(mnt / c.file) != of(old, c)) bad |= 1;
      if (!others(mnt, {"SONG.QRX", "VORDANE.DAT", "keys.txt", "dump.txt", "out.txt"}).empty()) bad |= 2;
      Bytes dump = readfile(mnt / "dump.txt");
      dump.push_back(0);
      bool told = std::strstr(reinterpret_cast<const char*>(dump.data()), "Song not saved: No space left") != nullptr;
      if (c.file == std::string("SONG.QRX") && !told) bad |= 4;
    }
    umount(mnt.c_str());
    _exit(bad);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "a file on the full tmpfs changed";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "a temporary file was left on the full tmpfs";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "the failed song save was not reported";
}

}  // namespace
