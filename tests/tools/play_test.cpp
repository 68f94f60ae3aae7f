// vordane-play rendering: the length of a song and its loops, both speakers,
// an image played from its file, and files it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "songs.h"
#include "sound.h"

namespace {

// 40 patterns, notes on voices 0 and 1 every 4 rows. With `jumpback`, the
// last pattern jumps to entry 10, so the first loop has 40 patterns and the
// later ones 30.
SongParts fortypatterns(bool jumpback) {
  SongParts s;
  s.tempo = 2;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  for (int p = 0; p < 40; p++) s.pats[p] = steppattern(uint8_t(0x40 + p % 8), 4);
  if (jumpback) s.pats[39] = steppattern(0x47, 4, 0xFC, 10);
  for (int i = 0; i < 40; i++) s.order.push_back(uint8_t(i));
  return s;
}

TEST(Play, RenderedLengthFollowsLoopsAndFade) {
  const double row = 2 * FRAMES_A_TICK;
  struct Case {
    bool jumpback;
    const char* options;
    double frames;  // without the fade
    int fade;       // ticks a fade step
  } cases[] = {
      {false, "", 40 * 32 * row, 0},
      {false, "--loops 3", 3 * 40 * 32 * row, 0},
      {true, "", 40 * 32 * row, 0},
      {true, "--loops=2", (40 + 30) * 32 * row, 0},
      {false, "--fade 3", 40 * 32 * row, 3},
      {true, "--loops 2 --fade=1", (40 + 30) * 32 * row, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jumpback ? "jump back, " : "") + c.options);
    TempDir t;
    writebytes(t / "S.QRX", songfile(fortypatterns(c.jumpback)));
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(c.options) + " -o " + t / "S.wav " + t / "S.QRX"), 0);
    Sound s = readsound(t / "S.wav");
    EXPECT_EQ(s.rate, 49716);
    // The loudest voice is at level 0: 63 steps to silence, one more to see it.
    double fade = 64.0 * c.fade * FRAMES_A_TICK;
    EXPECT_NEAR(double(s.count()), c.frames + fade, FRAMES_A_TICK);
    // Voice 0 sounds on the left chip, voice 1 on the right.
    EXPECT_GT(s.energy(0), 1e9);
    EXPECT_GT(s.energy(1), 1e9);
    if (c.fade) {
      // The last tick of a faded song is more than 40 dB below the song.
      Sound tail;
      tail.frames.assign(s.frames.end() - 2 * 800, s.frames.end());
      EXPECT_LT(tail.energy(0) / 800, s.energy(0) / double(s.count()) / 1e4);
    }
  }
}

TEST(Play, AnImageFromItsFileSoundsAsTheSong) {
  TempDir t;
  SongParts s = fortypatterns(true);
  s.pats[5] = steppattern(0x52, 1);  // a row at every tick pair
  writebytes(t / "S.QRX", songfile(s));
  ASSERT_EQ(runtool(t.dir, "vordane-compile", t / "S.QRX " + t / "S.IMG"), 0);
  for (const char* options : {"", "--loops 2 --fade 2 --card adlib", "--rate 44100 --card sbpro240"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(options) + " -o " + t / "song.wav " + t / "S.QRX"), 0);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(options) + " -o " + t / "image.wav " + t / "S.IMG"), 0);
    Sound a = readsound(t / "song.wav"), b = readsound(t / "image.wav");
    ASSERT_GT(a.count(), 1000000u);
    EXPECT_EQ(a.rate, b.rate);
    EXPECT_TRUE(a.frames == b.frames);
  }
}

TEST(Play, ResamplesAndWritesFlac) {
  TempDir t;
  writebytes(t / "S.QRX", songfile(fortypatterns(false)));
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--rate 44100 -o " + t / "S.flac " + t / "S.QRX"), 0);
  Sound s = readsound(t / "S.flac");
  EXPECT_EQ(s.rate, 44100);
  double seconds = 40 * 32 * 2 * 20480.0 / 1193182.0;
  EXPECT_NEAR(double(s.count()), seconds * 44100, 44100 * 0.02);
  EXPECT_GT(s.energy(0), 1e9);
  EXPECT_GT(s.energy(1), 1e9);
}

TEST(Play, RefusesBadFilesAndOptionsWithoutATrace) {
  SongParts empty;
  // One order entry whose pattern is an end event alone: the stream never
  // comes to a skip.
  const Bytes kEmptyImage = {0x07, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0xFB};
  Bytes image = expectedimage(fortypatterns(false));
  Bytes badimage = image;
  badimage[4 + 2 * 0] = 0xFF;  // pattern 0 starts past the end of the image
  badimage[5 + 2 * 0] = 0xFF;
  struct Case {
    const char* name;
    Bytes content;  // empty: no file
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"missing", {}, "-o OUT.wav IN", 1, "No such file"},
      {"directory", {}, "-o OUT.wav .", 1, "directory"},
      {"garbage", Bytes(100, 0x33), "-o OUT.wav IN", 1, "not a song file or a play image"},
      {"empty", Bytes{}, "-o OUT.wav EMPTY", 1, "not a song file or a play image"},
      {"no order", songfile(empty), "-o OUT.wav IN", 1, "order list is empty"},
      {"bad image", badimage, "-o OUT.wav IN", 1, "not a song file or a play image"},
      {"no card", image, "--card none -o OUT.wav IN", 1, "no sound card"},
      {"output dir", image, "-o nodir/OUT.wav IN", 1, "nodir/OUT.wav"},
      {"nothing in the image", kEmptyImage, "-o OUT.wav IN", 1, "nothing to play"},
      {"nothing in the image, to a log", kEmptyImage, "-o OUT.vgm IN", 1, "nothing to play"},
      {"extension", image, "-o OUT.mp3 IN", 2, ".wav, .flac"},
      {"loops", image, "--loops 0 -o OUT.wav IN", 2, "--loops"},
      {"card", image, "--card gus -o OUT.wav IN", 2, "unknown card"},
      {"two files", image, "-o OUT.wav IN IN", 2, "one FILE"},
      {"voice past 17", image, "--mute 18 -o OUT.wav IN", 2, "--mute takes"},
      {"empty voice", image, "--solo 1,,2 -o OUT.wav IN", 2, "--solo takes"},
      {"no voices", image, "--solo= -o OUT.wav IN", 2, "--solo takes"},
      {"not a number", image, "--mute 0x3 -o OUT.wav IN", 2, "--mute takes"},
      {"mute to a log", image, "--mute 1 -o OUT.vgm IN", 2, "not register logs"},
      {"stems to a log", image, "--stems -o OUT.dro IN", 2, "--stems is for"},
      {"stems played", image, "--stems IN", 2, "--stems is for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    if (!c.content.empty()) writebytes(t / "IN", c.content);
    writebytes(t / "EMPTY", {});
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-play", c.args, &err), c.status);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    for (const std::string& name : listdir(t.dir)) EXPECT_TRUE(name == "IN" || name == "EMPTY") << name;
  }
}

// A song is named as the editor names it: a typed extension cut, ".QRX"
// added; a file of the exact name (a play image, a song named whole) is
// taken as it is.
TEST(Play, SongNamesAsTheEditorTakesThem) {
  SongParts s = fortypatterns(false);
  struct Case {
    const char* on_disk;
    const char* typed;
  } cases[] = {
      {"S.QRX", "S"},           {"S.QRX", "S.TXT"},     {"S.QRX", "S.qrx"},    {"S.QRX", "S.QRX"},
      {"sub/S.QRX", "sub/S.x"}, {"a.b/S.QRX", "a.b/S"}, {".s.QRX", ".s"},      {"S.IMG", "S.IMG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " for " + c.on_disk);
    TempDir t;
    std::filesystem::create_directories(std::filesystem::path(t / c.on_disk).parent_path());
    writebytes(t / c.on_disk, std::string(c.on_disk) == "S.IMG" ? expectedimage(s) : songfile(s));
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-play", std::string("-o OUT.wav ") + c.typed, &err), 0) << err;
    EXPECT_GT(readsound(t / "OUT.wav").count(), 1000000u);
    if (std::string(c.on_disk) != "S.IMG") {
      EXPECT_EQ(runtool(t.dir, "vordane-compile", std::string(c.typed) + " IMG", &err), 0) << err;
    }
  }
  TempDir t;
  std::string err;
  EXPECT_EQ(runtool(t.dir, "vordane-play", "-o OUT.wav S.TXT", &err), 1);
  EXPECT_EQ(err, "vordane-play: S.TXT: No such file or directory, nor S.QRX\n");
  EXPECT_EQ(runtool(t.dir, "vordane-compile", "S IMG", &err), 1);
  EXPECT_EQ(err, "vordane-compile: S: No such file or directory, nor S.QRX\n");
}

// Messages of the player's own begin with its name, those of the audio
// device too.
TEST(Play, SaysItsOwnName) {
  SongParts s;
  s.tempo = 1;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  s.pats[0] = steppattern(0x40, 8);
  s.order = {0};
  TempDir t;
  writebytes(t / "S.QRX", songfile(s));
  setenv("SDL_AUDIODRIVER", "none-such", 1);
  std::string err;
  int status = runtool(t.dir, "vordane-play", "S", &err);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.rfind("vordane-play: no sound: ", 0), 0u) << err;
}

TEST(Play, HelpAndVersion) {
  TempDir t;
  EXPECT_EQ(runtool(t.dir, "vordane-play", "--help"), 0);
  EXPECT_EQ(runtool(t.dir, "vordane-play", "--version"), 0);
  EXPECT_EQ(runtool(t.dir, "vordane-compile", "--help"), 0);
  EXPECT_EQ(runtool(t.dir, "vordane-compile", "--version"), 0);
}

}  // namespace
