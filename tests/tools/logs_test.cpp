// vordane-play and register logs: songs written as VGM, DRO and IMF sound as
// the song does when the logs are played back; the loop point and the loops;
// logs from elsewhere, sound or hostile; notes that a same-moment retrigger
// plays as a card plays it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include <cstring>

#include "songs.h"
#include "sound.h"

namespace {

const Bytes PLUCK = {0x0A, 0x11, 0x12, 0xD5, 0x16, 0x00, 0x02, 0x02, 0xC6, 0x17, 0x03};

// Every fourth row, three of voices 0 to 3 (two on each chip, an octave and
// more apart) take the pluck at a level of their own and a note, so that
// the song grows loud and quiet from row to row; a voice's note stays for
// sixteen rows, so it is keyed again while it still sounds.
Bytes plucks(int p, uint8_t closing = 0xFB, uint8_t target = 0) {
  Bytes s;
  for (int r = 0; r < 32; r += 4) {
    if (r) s.insert(s.end(), {0xFF, 4});
    for (uint8_t v = 0; v < 4; v++) {
      if ((r / 4 + v) % 4 == 3) continue;
      static const int octave[4] = {3, 4, 5, 2};
      uint8_t note = uint8_t(octave[v] << 4 | (p * 5 + v * 3 + r / 16) % 12);
      uint8_t level = uint8_t((r + 5 * v + 3 * p) % 24);
      s.insert(s.end(), {0xFE, v, 1, 0xFD, v, level, v, note});
    }
  }
  s.insert(s.end(), {0xFF, 4, closing});
  if (closing == 0xFC) s.push_back(target);
  return s;
}

// Eight patterns at tempo 3 (about 13 seconds). With `jumpback` the last
// jumps to entry 2: the song repeats its last six patterns.
Bytes logsong(bool jumpback) {
  SongParts s;
  s.tempo = 3;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  std::copy(PLUCK.begin(), PLUCK.end(), s.ins.begin() + 11);
  for (int p = 0; p < 8; p++) s.pats[p] = plucks(p);
  if (jumpback) s.pats[7] = plucks(7, 0xFC, 2);
  for (int i = 0; i < 8; i++) s.order.push_back(uint8_t(i));
  return songfile(s);
}

uint32_t le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

// How closely a render of a log follows the song's own render, one speaker:
// the log's sound begins later (it holds the card's detection before the
// first tick), so both are taken from where each first sounds.
struct Likeness {
  double loudness, wave;
};

Likeness likeness(const Sound& song, const Sound& log, int channel) {
  size_t a = onset(song, channel), b = onset(log, channel);
  size_t n = std::min(song.count() - a, log.count() - b) - 8;
  size_t windows = n / 4972;
  Likeness l{correlation(loudness(song, channel, a, windows), loudness(log, channel, b, windows)), -1};
  // The first writes may have moved by a sample as the others: the
  // waveforms are lined up where they match best.
  std::vector<double> want = samples(song, channel, a + 4, n);
  for (size_t lag = 0; lag <= 8; lag++) l.wave = std::max(l.wave, correlation(want, samples(log, channel, b + lag, n)));
  return l;
}

TEST(Logs, ASongWrittenAsEachFormatSoundsAsTheSong) {
  TempDir t;
  writebytes(t / "S.QRX", logsong(true));
  for (const char* card : {"sbpro", "adlib"}) {
    std::string opts = std::string("--card ") + card + " ";
    ASSERT_EQ(runtool(t.dir, "vordane-play", opts + "-o song.wav S.QRX"), 0);
    Sound song = readsound(t / "song.wav");
    ASSERT_GT(song.count(), 400000u);
    for (const char* ext : {"vgm", "vgz", "dro", "imf"}) {
      SCOPED_TRACE(std::string(card) + " " + ext);
      std::string log = std::string("S.") + ext;
      ASSERT_EQ(runtool(t.dir, "vordane-play", opts + "-o " + log + " S.QRX"), 0);
      ASSERT_EQ(runtool(t.dir, "vordane-play", opts + "-o back.wav " + log), 0);
      Sound back = readsound(t / "back.wav");
      // The two-chip card's right speaker is the second chip, which IMF
      // does not hold.
      bool imf = std::strcmp(ext, "imf") == 0;
      for (int ch = 0; ch < (imf ? 1 : 2); ch++) {
        SCOPED_TRACE(ch ? "right" : "left");
        Likeness l = likeness(song, back, ch);
        EXPECT_GE(l.loudness, 0.99);
        if (ext[0] == 'v') {
          EXPECT_GE(l.wave, 0.9);
        }
      }
      // The first tick and the sound begin about 17 ms into a log.
      EXPECT_NEAR(double(back.count()) - double(song.count()), FRAMES_A_TICK, 0.01 * 49716);
    }
  }
}

TEST(Logs, TheLoopPointIsWhereTheSongLoopsBack) {
  TempDir t;
  writebytes(t / "S.QRX", logsong(true));
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o S.vgm S.QRX"), 0);
  Bytes v = readbytes(t / "S.vgm");
  ASSERT_GT(v.size(), 0x80u);
  const double row = 3 * FRAMES_A_TICK * 44100 / 49716;  // in VGM samples
  uint32_t total = le32(v, 0x18), loop = le32(v, 0x1C), loopsamples = le32(v, 0x20);
  EXPECT_NEAR(loopsamples, 6 * 32 * row, 1);
  EXPECT_NEAR(total, 8 * 32 * row + FRAMES_A_TICK * 44100 / 49716, 2);
  // The loop begins at the tick of the first row of entry 2: its first
  // write, or the sample's wait before it.
  size_t at = loop + 0x1C;
  ASSERT_LT(at + 1, v.size());
  if (v[at] == 0x70) at++;
  EXPECT_EQ(v[at], 0x5A);

  // A log written again from the log is the same file: no write moved, the
  // loop where it was.
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o again.vgm S.vgm"), 0);
  EXPECT_TRUE(readbytes(t / "again.vgm") == v);

  // Played with loops, the log follows its loop as the song does.
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--loops 3 -o song.wav S.QRX"), 0);
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--loops 3 -o log.wav S.vgm"), 0);
  Sound song = readsound(t / "song.wav"), log = readsound(t / "log.wav");
  EXPECT_NEAR(double(song.count()), (8 + 2 * 6) * 32 * 3 * FRAMES_A_TICK, FRAMES_A_TICK);
  EXPECT_NEAR(double(log.count()) - double(song.count()), FRAMES_A_TICK, 50);
  for (int ch = 0; ch < 2; ch++) EXPECT_GE(likeness(song, log, ch).loudness, 0.99);

  // A log of a play with loops or a fade holds what that play wrote, and no
  // loop.
  struct Case {
    const char* options;
    const char* log;
  } cases[] = {{"--loops 2", "L.vgm"}, {"--fade 1", "F.vgm"}, {"--loops 2 --fade 1", "LF.dro"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(c.options) + " -o song.wav S.QRX"), 0);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(c.options) + " -o " + c.log + " S.QRX"), 0);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string("-o log.wav ") + c.log), 0);
    if (c.log[1] == '.') {
      EXPECT_EQ(le32(readbytes(t / c.log), 0x1C), 0u);
    }
    song = readsound(t / "song.wav");
    log = readsound(t / "log.wav");
    // The log ends once the card is silenced, a few milliseconds after.
    double more = double(log.count()) - double(song.count()) - FRAMES_A_TICK;
    EXPECT_GE(more, -50);
    EXPECT_LE(more, 0.01 * 49716);
  }
}

// A VGM file for one YM3812 (or two), waits and writes as given, ended.
Bytes vgmfile(const Bytes& data, uint32_t clock = 3579545, std::vector<std::pair<size_t, uint32_t>> more = {}) {
  Bytes b(0x80, 0);
  std::memcpy(b.data(), "Vgm ", 4);
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(0x08, 0x151);
  put(0x34, 0x80 - 0x34);
  put(0x50, clock);
  for (auto [at, v] : more) put(at, v);
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0x66);
  put(0x04, uint32_t(b.size() - 4));
  return b;
}

// Channel 0 as a plain decaying tone: a silent modulator, a carrier that
// falls away while the key is held.
const Bytes TONE = {0x20, 0x01, 0x40, 0x3F, 0x60, 0xF0, 0x80, 0xF0, 0x23, 0x01, 0x43, 0x00,
                    0x63, 0xF0, 0x83, 0x07, 0xA0, 0x44, 0xC0, 0x00};

// `notes` times: the key on (again at once after a key-off when not the
// first), then half a second.
Bytes vgmnotes(int notes) {
  Bytes d;
  for (size_t i = 0; i < TONE.size(); i += 2) d.insert(d.end(), {0x5A, TONE[i], TONE[i + 1]});
  for (int n = 0; n < notes; n++) {
    if (n) d.insert(d.end(), {0x5A, 0xB0, 0x11});
    d.insert(d.end(), {0x5A, 0xB0, 0x31, 0x61, 0x22, 0x56});  // 22050 samples
  }
  return vgmfile(d);
}

Bytes dronotes(int notes) {
  Bytes map, pairs;
  for (size_t i = 0; i < TONE.size(); i += 2) {
    pairs.insert(pairs.end(), {uint8_t(map.size()), TONE[i + 1]});
    map.push_back(TONE[i]);
  }
  uint8_t key = uint8_t(map.size());
  map.push_back(0xB0);
  for (int n = 0; n < notes; n++) {
    if (n) pairs.insert(pairs.end(), {key, 0x11});
    pairs.insert(pairs.end(), {key, 0x31, 0x7F, 0x00, 0x7F, 0x00, 0x7E, 0xF3});  // 256 + 256 + 244 ms
  }
  Bytes b = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 2, 0, 0, 0};
  uint32_t n = uint32_t(pairs.size() / 2);
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(n >> (8 * i)));
  b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 0x7E, 0x7F, uint8_t(map.size())});
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), pairs.begin(), pairs.end());
  return b;
}

// The loudest sample of the left speaker in [from, from + n).
int peak(const Sound& s, size_t from, size_t n) {
  int most = 0;
  for (double x : samples(s, 0, from, n)) most = std::max(most, std::abs(int(x)));
  return most;
}

TEST(Logs, AKeyOffAndKeyOnAtOneMomentAttackAgain) {
  struct Case {
    const char* name;
    Bytes log;
    double apart;  // seconds from note to note
  } cases[] = {{"S.vgm", vgmnotes(6), 0.5}, {"S.dro", dronotes(6), 0.756}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    writebytes(t / c.name, c.log);
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string("--card adlib -o S.wav ") + c.name), 0);
    Sound s = readsound(t / "S.wav");
    size_t apart = size_t(c.apart * 49716), attack = 49716 / 50;
    int first = peak(s, 0, attack);
    ASSERT_GT(first, 3000);
    for (int n = 1; n < 6; n++) {
      SCOPED_TRACE(n);
      EXPECT_LT(peak(s, n * apart - attack, attack), first / 4) << "the note before has not decayed";
      EXPECT_GT(peak(s, n * apart, attack), first / 2) << "the note did not attack again";
    }
  }
}

TEST(Logs, ARegisterProgramWithCardTimingAttacksAgain) {
  TempDir t;
  std::string program;
  for (size_t i = 0; i < TONE.size(); i += 2) {
    char line[16];
    std::snprintf(line, sizeof line, "w %02X %02X\n", TONE[i], TONE[i + 1]);
    program += line;
  }
  program += "w B0 31\ns 25000\nw B0 11\nw B0 31\ns 2000\n";
  writebytes(t / "P.txt", Bytes(program.begin(), program.end()));
  struct Case {
    const char* options;
    bool attacks;
  } cases[] = {{"", false}, {"--card-timing ", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(runtool(t.dir, "opl2-render", std::string(c.options) + "P.txt P.s16"), 0);
    Bytes raw = readbytes(t / "P.s16");
    ASSERT_EQ(raw.size(), 2u * 27000);
    auto at = [&](size_t i) { return std::abs(int(int16_t(raw[2 * i] | raw[2 * i + 1] << 8))); };
    int first = 0, before = 0, after = 0;
    for (size_t i = 0; i < 1000; i++) first = std::max(first, at(i));
    for (size_t i = 24000; i < 25000; i++) before = std::max(before, at(i));
    for (size_t i = 25000; i < 26000; i++) after = std::max(after, at(i));
    EXPECT_LT(before, first / 4);
    EXPECT_EQ(after > first / 2, c.attacks) << first << " " << before << " " << after;
  }
}

// A register program may come through a pipe, but no program is longer
// than 16 MiB: a device of zeros would grow the reader without end. Here a
// FIFO fed past the bound stands in for it.
TEST(Logs, ARegisterProgramPastItsBoundIsRefused) {
  TempDir t;
  ASSERT_EQ(mkfifo((t / "zeros").c_str(), 0600), 0);
  // The reader goes before the feed ends: its writes then fail, quietly.
  auto was = std::signal(SIGPIPE, SIG_IGN);
  std::thread feed([&] {
    FILE* f = std::fopen((t / "zeros").c_str(), "wb");
    if (!f) return;
    std::string chunk(1 << 16, 's');
    for (int i = 0; i < 300 && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size(); i++) {
    }
    std::fclose(f);
  });
  std::string err;
  EXPECT_EQ(runtool(t.dir, "opl2-render", "zeros out.s16", &err), 1);
  feed.join();
  std::signal(SIGPIPE, was);
  EXPECT_NE(err.find("longer than 16 MiB"), std::string::npos) << err;
}

TEST(Logs, WhatALogOrACardLeavesOutIsSaid) {
  Bytes dual = vgmfile({0x5A, 0xB0, 0x31, 0xAA, 0xB0, 0x31, 0x61, 0x44, 0xAC}, 3579545 | 0x40000000);
  Bytes others = vgmfile({0x50, 0x9F, 0x5A, 0xB0, 0x31, 0x61, 0x44, 0xAC}, 3579545, {{0x0C, 3579545}});
  struct Case {
    const char* name;
    Bytes file;
    std::string args;
    const char* says;
  } cases[] = {
      {"two chips on one", dual, "--card adlib -o OUT.wav IN.vgm", "its second chip is left out"},
      {"another chip", others, "-o OUT.wav IN.vgm", "its SN76489 part is left out"},
      {"IMF of two chips", dual, "-o OUT.imf IN.vgm", "the right chip is left out"},
      {"no loop to follow", dual, "--loops 2 -o OUT.wav IN.vgm", "it has no loop: played once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    writebytes(t / "IN.vgm", c.file);
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-play", c.args, &err), 0);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_FALSE(readbytes(t / c.args.substr(c.args.find("OUT"), 7)).empty());
  }
}

TEST(Logs, LogsItCannotPlayAreRefusedWithoutATrace) {
  Bytes opl3 = vgmfile({0x5F, 0x05, 0x01, 0x5E, 0xB0, 0x31}, 0, {{0x5C, 14318180}});
  Bytes vgm = vgmfile({0x5A, 0xB0, 0x31, 0x61, 0x44, 0xAC});
  Bytes cut(vgm.begin(), vgm.end() - 3);
  Bytes silent = vgmfile({0x61, 0x44, 0xAC});
  Bytes dro = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E, 0x7F, 0};
  struct Case {
    const char* name;
    const char* file;
    Bytes content;
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"an OPL3 log", "IN.vgm", opl3, "-o OUT.wav IN.vgm", 1, "YMF262"},
      {"cut short", "IN.vgm", cut, "-o OUT.vgm IN.vgm", 1, "cut short"},
      {"packed, cut short", "IN.vgz", Bytes{0x1F, 0x8B, 0x08, 0x00}, "-o OUT.wav IN.vgz", 1, "cut short"},
      {"no writes", "IN.vgm", silent, "-o OUT.wav IN.vgm", 1, "nothing to play"},
      {"DRO pairs past the end", "IN.dro", dro, "-o OUT.wav IN.dro", 1, "cut short"},
      {"IMF of a broken record", "IN.imf", Bytes{0, 0, 0, 0, 0xB0}, "-o OUT.dro IN.imf", 1, "cut short"},
      {"a directory", "IN.vgm", {}, "-o OUT.wav .vgm", 1, "directory"},
      {"no card", "IN.vgm", vgm, "--card none -o OUT.wav IN.vgm", 1, "no sound card"},
      {"fade", "IN.vgm", vgm, "--fade 1 -o OUT.wav IN.vgm", 2, "--fade is for songs"},
      {"IMF rate", "IN.vgm", vgm, "--imf-rate 700 -o OUT.wav IN.vgm", 2, "--imf-rate is for IMF"},
      {"IMF rate not known", "IN.imf", vgm, "--imf-rate 600 -o OUT.wav IN.imf", 2, "560 or 700"},
      {"rate of a log", "IN.vgm", vgm, "--rate 44100 -o OUT.dro IN.vgm", 2, "--rate is for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    if (!c.content.empty()) writebytes(t / c.file, c.content);
    mkdir((t / ".vgm").c_str(), 0777);
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-play", c.args, &err), c.status);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    if (c.status == 1) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    for (const std::string& name : listdir(t.dir)) EXPECT_EQ(name, c.file);
  }
}

}  // namespace
