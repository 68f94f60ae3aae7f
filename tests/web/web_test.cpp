// The browser host's threads, run natively: the keys of the test interface
// give the screens the headless host gives, and a render plays the song once
// through, as the player does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "../tools/songs.h"
#include "host/web/web.h"

namespace {

// Waits until the host has read every key and waits for the next.
bool settle(Web& w) {
  for (int i = 0; i < 20000; i++) {
    if (!web_busy(w)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::unique_ptr<Web> start(const std::string& dir, const std::string& song) {
  setenv("VORDANE_DIR", dir.c_str(), 1);
  auto w = std::make_unique<Web>();
  web_init(*w);
  web_start(*w, dir + "/" + song, CARD_SBPRO);
  return w;
}

void stop(Web& w) {
  web_switch_off(w);
  while (!web_ended(w)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  web_finish(w);
}

std::string headless_dump(const TempDir& t, const std::vector<uint16_t>& codes, const std::string& song) {
  std::string script;
  char token[16];
  for (uint16_t c : codes) {
    std::snprintf(token, sizeof token, "0x%04X\n", c);
    script += token;
  }
  writebytes(t / "keys.txt", Bytes(script.begin(), script.end()));
  std::string cmd = "cd " + t.dir + " && VORDANE_DIR=" + t.dir + " " VORDANE_BUILD_DIR +
                    "/vordane --ui=headless --card=sbpro --keys=keys.txt --screen=dump.txt " + song + " >/dev/null";
  if (std::system(cmd.c_str()) != 0) return "(the headless host failed)";
  Bytes d = readbytes(t / "dump.txt");
  return std::string(d.begin(), d.end());
}

std::vector<uint16_t> repeat(uint16_t code, int n) { return std::vector<uint16_t>(size_t(n), code); }

std::vector<uint16_t> join(std::initializer_list<std::vector<uint16_t>> parts) {
  std::vector<uint16_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(WebHost, TestKeysGiveTheHeadlessScreens) {
  const Bytes demo = readbytes(VORDANE_SOURCE_DIR "/songs/DEMO.QRX");
  const Bytes bank = readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT");
  struct Case {
    const char* what;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"the first screen", {}},
      {"notes typed in pattern mode", {0x3B00, 0x2C7A, 0x1F73, 0x2D78, 0x5000, 0x342E, 0x4D00, 0x2C7A}},
      {"a field edited", {0x3C00, 0x5000, 0x1C0D, 0x4D00, 0x4800, 0x4800, 0x011B}},
      // More keys than the BIOS buffer holds: each waits for its read.
      {"many keys", join({{0x3C00}, repeat(0x5000, 45), {0x3B00}, repeat(0x4D00, 40), repeat(0x4800, 7)})},
      {"play stopped by a key that does nothing else", {0x3F00, 0x2C7A, 0x3B00}},
      {"the quit question answered no", {0x2D00, 0x316E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    writebytes(t / "DEMO.QRX", demo);
    writebytes(t / "VORDANE.DAT", bank);
    auto w = start(t.dir, "DEMO");
    web_script(*w, c.codes.data(), c.codes.size());
    ASSERT_TRUE(settle(*w));
    std::string web = web_dump(*w);
    stop(*w);
    EXPECT_EQ(web, headless_dump(t, c.codes, "DEMO"));
  }
}

TEST(WebHost, QuitEndsWithTheLastWordsAndKeepsTheFiles) {
  TempDir t;
  writebytes(t / "VORDANE.DAT", readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT"));
  auto w = start(t.dir, "NEW");
  // Order entry 00, a note in it, F10, Alt-X, y.
  std::vector<uint16_t> codes = {0x1C0D, 0x0B30, 0x0B30, 0x3B00, 0x2C7A, 0x4400, 0x2D00, 0x1579};
  web_script(*w, codes.data(), codes.size());
  ASSERT_TRUE(settle(*w));
  EXPECT_TRUE(web_ended(*w));
  web_finish(*w);
  EXPECT_EQ(w->last_words, "\nBye\n");
  EXPECT_GT(readbytes(t / "NEW.QRX").size(), 600u);
}

// The page's asks: F10's bytes now and the recovery copy, without saving;
// nothing for an empty order list or no unsaved work.
PcAnswer asked(Web& w, int what) {
  web_ask(w, what);
  for (int i = 0; i < 5000 && !web_take_answer(w, what); i++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return w.answer;
}

TEST(WebHost, AsksGiveTheSongAsF10WouldWriteItAndTheCopy) {
  TempDir t;
  writebytes(t / "VORDANE.DAT", readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT"));
  auto w = start(t.dir, "NEW");
  ASSERT_TRUE(settle(*w));
  EXPECT_TRUE(asked(*w, PC_ASK_SONG).bytes.empty());
  EXPECT_TRUE(asked(*w, PC_ASK_COPY).bytes.empty());
  // Order entry 00 and notes: nothing saved yet.
  std::vector<uint16_t> edit = {0x1C0D, 0x0B30, 0x0B30, 0x3B00, 0x2C7A, 0x2D78};
  web_script(*w, edit.data(), edit.size());
  ASSERT_TRUE(settle(*w));
  PcAnswer song = asked(*w, PC_ASK_SONG), copy = asked(*w, PC_ASK_COPY);
  EXPECT_EQ(song.path, t / "NEW.QRX");
  EXPECT_NE(copy.path.find("/autosave/NEW.QRX-"), std::string::npos) << copy.path;
  ASSERT_GT(song.bytes.size(), 600u);
  EXPECT_EQ(copy.bytes.size(), song.bytes.size() + 8);
  EXPECT_TRUE(std::equal(song.bytes.begin(), song.bytes.end(), copy.bytes.begin()));
  std::vector<std::string> files = listdir(t.dir);
  EXPECT_EQ(std::count(files.begin(), files.end(), "NEW.QRX"), 0) << "not saved";
  uint16_t f10 = 0x4400;
  web_script(*w, &f10, 1);
  ASSERT_TRUE(settle(*w));
  EXPECT_TRUE(readbytes(t / "NEW.QRX") == song.bytes);
  EXPECT_TRUE(asked(*w, PC_ASK_COPY).bytes.empty());
  // Another tab saves over it: F10 asks first, in the browser's words.
  SongParts other;
  other.tempo = 5;
  writebytes(t / "NEW.QRX", songfile(other));
  std::vector<uint16_t> more = {0x2E63, 0x4400};
  web_script(*w, more.data(), more.size());
  ASSERT_TRUE(settle(*w));
  EXPECT_NE(web_dump(*w).find("Song changed in another tab. Save over it?"), std::string::npos);
  stop(*w);
}

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> frames;
};

Wav readwav(const std::string& path) {
  Bytes b = readbytes(path);
  Wav w;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 36, "data", 4) != 0) return w;
  auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
  w.channels = b[22];
  w.rate = int(u32(24));
  w.bits = b[34];
  if (u32(4) != b.size() - 8 || u32(40) != b.size() - 44) return Wav{};
  w.frames.resize((b.size() - 44) / 2);
  std::memcpy(w.frames.data(), b.data() + 44, w.frames.size() * 2);
  return w;
}

int render(Web& w, const std::string& song, const std::string& wav) {
  if (!web_render_start(w, song, wav, CARD_SBPRO)) return -1;
  int state;
  while ((state = web_render_poll(w)) == WEB_RENDER_RUNNING) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return state;
}

// Six patterns of notes every 4 rows, at tempo 2; with `back` the last one
// jumps to entry `back`, so the song repeats from there.
SongParts six(int back) {
  SongParts s;
  s.tempo = 2;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  for (int p = 0; p < 6; p++) s.pats[p] = steppattern(uint8_t(0x40 + p), 4);
  if (back >= 0) s.pats[5] = steppattern(0x47, 4, 0xFC, uint8_t(back));
  for (int i = 0; i < 6; i++) s.order.push_back(uint8_t(i));
  return s;
}

// The page's test renders the demo song too.
TEST(WebHost, RenderPlaysTheSongOnceThroughAsThePlayerDoes) {
  struct Case {
    const char* what;
    Bytes song;
  } cases[] = {
      {"back to the start by its end", songfile(six(-1))},
      {"back to the start by a jump", songfile(six(0))},
      {"back to the second entry", songfile(six(1))},
      {"back to the fourth entry", songfile(six(3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    writebytes(t / "VORDANE.DAT", readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT"));
    writebytes(t / "S.QRX", c.song);
    ASSERT_EQ(runtool(t.dir, "vordane-play", "-o " + t / "player.wav " + t / "S.QRX"), 0);
    setenv("VORDANE_DIR", t.dir.c_str(), 1);
    Web w;
    web_init(w);
    ASSERT_EQ(render(w, t / "S.QRX", t / "page.wav"), WEB_RENDER_DONE) << w.render.why;
    Wav page = readwav(t / "page.wav"), player = readwav(t / "player.wav");
    EXPECT_EQ(page.rate, 49716);
    EXPECT_EQ(page.channels, 2);
    EXPECT_EQ(page.bits, 16);
    EXPECT_EQ(w.render.frames, page.frames.size() / 2);
    ASSERT_GT(player.frames.size(), 0u);
    EXPECT_EQ(page.frames.size(), player.frames.size());
    EXPECT_TRUE(page.frames == player.frames);
  }
}

TEST(WebHost, RenderOfNothingToPlayFailsAndLeavesNoFile) {
  TempDir t;
  writebytes(t / "VORDANE.DAT", readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT"));
  writebytes(t / "S.QRX", songfile(SongParts{}));
  setenv("VORDANE_DIR", t.dir.c_str(), 1);
  Web w;
  web_init(w);
  EXPECT_EQ(render(w, t / "S.QRX", t / "page.wav"), WEB_RENDER_FAILED);
  EXPECT_EQ(w.render.why, "nothing plays: the order list is empty");
  EXPECT_EQ(listdir(t.dir), (std::vector<std::string>{"S.QRX", "VORDANE.DAT"}));
}

}  // namespace
