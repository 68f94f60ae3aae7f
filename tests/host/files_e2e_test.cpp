// The song file and the bank through the program itself: a song loaded,
// shown, edited and saved; an instrument stored into the bank and taken
// back, and the bank written at quit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readfile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// A song of one order entry whose pattern 0 holds note 0x43 on voice 0 in
// row 0, and whose instrument 0 is named "Lead".
Bytes songfile() {
  Bytes b = {0x51, 0x52, 'L', 'e', 'a', 'd', ' ', ' ', ' ', ' '};
  b.insert(b.end(), 504, ' ');
  b.insert(b.end(), {7, 1, 0, 0});
  for (int p = 1; p < 128; p++) b.insert(b.end(), {uint8_t(2 + 3 * p), uint8_t((2 + 3 * p) >> 8)});
  b.push_back(0);
  b.insert(b.end(), 704, 0);
  b.insert(b.end(), {0x00, 0x43, 0xFF, 0x20, 0xFB});
  for (int p = 1; p < 128; p++) b.insert(b.end(), {0xFF, 0x20, 0xFB});
  return b;
}

struct Files : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char temp[] = "/tmp/vordane-e2e-files-XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    dir = temp;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  // Runs the editor in the test's directory on the key script; the screen
  // dump's lines.
  std::vector<std::string> run(const std::string& song, const std::string& keys) {
    writefile(dir + "/keys", keys);
    std::string cmd = "cd " + dir + " && VORDANE_DIR=" + dir + " " VORDANE_BUILD_DIR
                      "/vordane --ui=headless --card=none --keys=keys --screen=dump " + song + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(dir + "/dump");
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(Files, SongLoadsShowsAndSavesUnderItsOwnName) {
  Bytes song = songfile();
  std::ofstream(dir + "/SONG.QRX", std::ios::binary).write(reinterpret_cast<const char*>(song.data()),
                                                            std::streamsize(song.size()));
  // Instrument 1 is named, then F10; the typed extension is cut off.
  auto screen = run("SONG.TXT", "F2 Down Space \"Bass\" Enter F10\n");
  ASSERT_GE(screen.size(), 5u);
  EXPECT_EQ(screen[0].substr(66, 8), "SONG    ");
  EXPECT_EQ(screen[3].substr(0, 12), " 00 Lead    ");
  EXPECT_EQ(screen[4].substr(0, 12), " 01 Bass    ");
  Bytes want = song;
  std::string bass = "Bass    ";
  std::copy(bass.begin(), bass.end(), want.begin() + 10);
  EXPECT_EQ(readfile(dir + "/SONG.QRX"), want);
  EXPECT_TRUE(readfile(dir + "/SONG.TXT").empty());
}

TEST_F(Files, BankKeepsStoredInstrumentsInNameOrder) {
  // Name instrument 0 "Bass" and store it; take "Piano" into instrument 1;
  // quit.
  run("SONG", "F2 Space \"Bass\" Enter F4 Down Backspace Down Enter screen mid Alt-X \"y\"\n");
  std::ifstream mid(dir + "/mid");
  std::vector<std::string> screen;
  for (std::string line; std::getline(mid, line);) screen.push_back(line);
  ASSERT_GE(screen.size(), 5u);
  EXPECT_EQ(screen[4].substr(0, 12), " 01 Piano   ");
  Bytes bank = readfile(dir + "/VORDANE.DAT");
  ASSERT_EQ(bank.size(), 2u + 2 * 19);
  EXPECT_EQ(bank[0], 2);
  EXPECT_EQ(std::string(bank.begin() + 2, bank.begin() + 10), "Bass    ");
  EXPECT_EQ(std::string(bank.begin() + 21, bank.begin() + 29), "Piano   ");
  // No song was saved.
  EXPECT_TRUE(readfile(dir + "/SONG.QRX").empty());
}

}  // namespace
