#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "files.h"

namespace {

namespace fs = std::filesystem;

// The song file's sections, by the offsets of its layout.
struct Song {
  std::string file;
  unsigned L = 0;
  unsigned tempo = 0;
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(file.data()); }
  std::string name(unsigned i) const { return file.substr(2 + 8 * i, 8); }
  std::string record(unsigned i) const { return file.substr(772 + L + 11 * i, 11); }
  unsigned patoff(unsigned p) const { return bytes()[516 + 2 * p] | bytes()[517 + 2 * p] << 8; }
  unsigned data() const { return 1476 + L; }
};

Song demo() {
  Song s;
  s.file = data::source("songs/DEMO.QRX");
  if (s.file.size() >= 516) {
    s.tempo = s.bytes()[514];
    s.L = s.bytes()[515];
  }
  return s;
}

// Walks packed pattern p: its rows and the instrument numbers it names.
// Returns false on a stream that leaves the file or never closes.
bool walk(const Song& s, unsigned p, unsigned& rows, std::set<unsigned>& instruments) {
  size_t pos = s.data() + s.patoff(p), n = s.file.size();
  rows = 0;
  while (pos < n) {
    uint8_t c = s.bytes()[pos];
    if (c == 0xFB || c == 0xFC) return true;
    size_t len = c < 18 || c == 0xFF ? 2 : c == 0xFD || c == 0xFE ? 3 : 0;
    if (len == 0 || pos + len > n) return false;
    if (c == 0xFF) rows += s.bytes()[pos + 1];
    if (c == 0xFE) instruments.insert(s.bytes()[pos + 2]);
    pos += len;
  }
  return false;
}

TEST(DemoSong, KeyScriptMakesTheCommittedSong) {
  fs::path dir = fs::temp_directory_path() / ("vordane_demo_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(VORDANE_SOURCE_DIR "/data/VORDANE.DAT", dir / "VORDANE.DAT");
  std::string cmd = "VORDANE_DIR='" + dir.string() + "' '" VORDANE_BUILD_DIR
                    "/vordane' --ui=headless --card=none --keys='" VORDANE_SOURCE_DIR "/songs/demo.keys' '" +
                    (dir / "DEMO").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int raw = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::string made = data::slurp((dir / "DEMO.QRX").string());
  std::string out = data::slurp((dir / "out.txt").string());
  fs::remove_all(dir);
  EXPECT_NE(out.find("Bye"), std::string::npos) << "the script should end with the quit: " << out;
  ASSERT_FALSE(made.empty());
  EXPECT_TRUE(made == data::source("songs/DEMO.QRX")) << "run scripts/make-demo.sh";
}

TEST(DemoSong, PlaysAMinuteThroughEightPatternsOrMore) {
  Song s = demo();
  ASSERT_GE(s.file.size(), 1476u + s.L);
  ASSERT_EQ(s.file.substr(0, 2), "QR");
  EXPECT_GE(s.L, 8u);
  std::set<unsigned> patterns, instruments;
  unsigned rows = 0;
  for (unsigned k = 0; k < s.L; k++) {
    unsigned p = s.bytes()[772 + k], r = 0;
    ASSERT_LT(p, 128u);
    ASSERT_TRUE(walk(s, p, r, instruments)) << "pattern " << p;
    patterns.insert(p);
    rows += r;
  }
  EXPECT_GE(patterns.size(), 8u);
  // A tick is 0x5000 periods of the 1,193,182 Hz timer clock.
  double seconds = rows * s.tempo * 0x5000 / 1193182.0;
  EXPECT_GE(seconds, 60.0);
}

TEST(DemoSong, InstrumentsComeFromTheStarterBank) {
  Song s = demo();
  ASSERT_GE(s.file.size(), 1476u + s.L);
  std::string bank = data::source("data/VORDANE.DAT");
  ASSERT_GE(bank.size(), 2u);
  unsigned nois = uint8_t(bank[0]) | uint8_t(bank[1]) << 8;
  ASSERT_EQ(bank.size(), 2 + 19 * nois);
  std::set<unsigned> used;
  for (unsigned k = 0; k < s.L; k++) {
    unsigned r = 0;
    ASSERT_TRUE(walk(s, s.bytes()[772 + k], r, used));
  }
  EXPECT_GE(used.size(), 6u);
  for (unsigned i : used) {
    ASSERT_LT(i, 64u);
    bool found = false;
    for (unsigned b = 0; b < nois && !found; b++)
      found = bank.compare(2 + 19 * b, 8, s.name(i)) == 0 && bank.compare(10 + 19 * b, 11, s.record(i)) == 0;
    EXPECT_TRUE(found) << "instrument " << i << " '" << s.name(i) << "'";
  }
}

}  // namespace
