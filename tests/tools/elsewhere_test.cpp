// vordane-play on logs made elsewhere, as their published layouts allow
// them: other chip clocks, a tag to keep, a wrong end offset, an OPL3 that
// stays an OPL2, the DRO versions DOSBox wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "songs.h"
#include "sound.h"

namespace {

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint32_t le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

// A VGM 1.51 file: the clock of the chip at `clockat`, the commands and an
// end command, then `tail` (a GD3 tag) after it.
Bytes vgmfile(const Bytes& data, uint32_t clock, size_t clockat = 0x50, const Bytes& tail = {}) {
  Bytes b(0x80, 0);
  std::memcpy(b.data(), "Vgm ", 4);
  put32(b, 0x08, 0x151);
  put32(b, 0x34, 0x80 - 0x34);
  put32(b, clockat, clock);
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0x66);
  if (!tail.empty()) put32(b, 0x14, uint32_t(b.size() - 0x14));
  b.insert(b.end(), tail.begin(), tail.end());
  put32(b, 0x04, uint32_t(b.size() - 4));
  return b;
}

// A held tone on channel 0 of the chip whose write command is `cmd`: a
// modulator too quiet to be heard and a carrier at full level, F-number
// 0x200 in block 4, then two seconds (88,200 samples).
Bytes tone(uint8_t cmd = 0x5A) {
  const Bytes regs = {0x20, 0x01, 0x40, 0x3F, 0x60, 0xF0, 0x80, 0x00, 0x23, 0x01, 0x43, 0x00,
                      0x63, 0xF0, 0x83, 0x00, 0xC0, 0x00, 0xA0, 0x00, 0xB0, 0x32};
  Bytes d;
  for (size_t i = 0; i < regs.size(); i += 2) d.insert(d.end(), {cmd, regs[i], regs[i + 1]});
  d.insert(d.end(), {0x61, 0x44, 0xAC, 0x61, 0x44, 0xAC});
  return d;
}

// The pitch of a speaker from its rising zero crossings over the middle
// second.
double pitch(const Sound& s, int channel) {
  size_t from = s.count() / 4, to = from + size_t(s.rate);
  int rises = 0;
  size_t first = 0, last = 0;
  for (size_t i = from; i + 1 < to && i + 1 < s.count(); i++)
    if (s.frames[2 * i + size_t(channel)] < 0 && s.frames[2 * (i + 1) + size_t(channel)] >= 0) {
      if (!rises) first = i;
      last = i;
      rises++;
    }
  return rises > 1 ? (rises - 1) * double(s.rate) / double(last - first) : 0;
}

TEST(LogsFromElsewhere, AChipClockOfItsOwnGivesThePitchAndLengthOfTheLog) {
  // F-number 0x200 in block 4: 0x200 << 4 of 2^20 of the chip's rate.
  struct Case {
    uint32_t clock;
    size_t at;   // a YM3812's clock, or a YMF262's (four times as many)
    int rate;
  } cases[] = {{3579545, 0x50, 0}, {3000000, 0x50, 0}, {4000000, 0x50, 44100}, {12000000, 0x5C, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    TempDir t;
    writebytes(t / "IN.vgm", vgmfile(tone(c.at == 0x5C ? 0x5E : 0x5A), c.clock, c.at));
    std::string err;
    std::string rate = c.rate ? "--rate " + std::to_string(c.rate) + " " : "";
    ASSERT_EQ(runtool(t.dir, "vordane-play", rate + "-o OUT.wav IN.vgm", &err), 0) << err;
    Sound s = readsound(t / "OUT.wav");
    double ym3812 = c.at == 0x5C ? c.clock / 4.0 : c.clock;
    double want = 0x200 * 16 * (ym3812 / 72) / (1 << 20);
    for (int ch = 0; ch < 2; ch++) EXPECT_NEAR(pitch(s, ch), want, want * 0.002) << ch;
    int out = c.rate ? c.rate : 49716;
    // The card's own clock plays on the PC, a tick after the machine starts.
    if (c.clock == 3579545)
      EXPECT_NEAR(double(s.count()), 2 * out, 0.02 * out);
    else
      EXPECT_EQ(s.count(), size_t(2 * out));
    EXPECT_EQ(err.find("3579545"), std::string::npos) << err;
  }
}

TEST(LogsFromElsewhere, AChipClockOfItsOwnGoesWhereItCanBeKept) {
  TempDir t;
  writebytes(t / "IN.vgm", vgmfile(tone(), 3000000));
  std::string err;
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o OUT.vgm IN.vgm", &err), 0) << err;
  Bytes out = readbytes(t / "OUT.vgm");
  ASSERT_GT(out.size(), 0x80u);
  EXPECT_EQ(le32(out, 0x50), 3000000u);
  EXPECT_EQ(le32(out, 0x18), 88200u);
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"-o OUT.dro IN.vgm", "no place in a DRO"},
      {"-o OUT.imf IN.vgm", "no place in a DRO or IMF"},
      {"--stems -o OUT.wav IN.vgm", "without stems"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir u;
    writebytes(u / "IN.vgm", vgmfile(tone(), 3000000));
    EXPECT_EQ(runtool(u.dir, "vordane-play", c.args, &err), 1);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(listdir(u.dir), std::vector<std::string>{"IN.vgm"});
  }
}

// Played, the chip alone gives the audio device the frames a render makes,
// then silence. SDL's disk driver keeps what the device was given and asks
// for it as fast as it is made, so the play's length is the machine's.
TEST(LogsFromElsewhere, AChipClockOfItsOwnPlaysLiveAsItRenders) {
  Bytes once = vgmfile(tone(), 3000000), looped = once;
  put32(looped, 0x1C, 0x80 + 36 - 0x1C);  // the loop: the second wait, one second
  put32(looped, 0x20, 44100);
  struct Case {
    const char* args;
    const Bytes& in;
    size_t seconds;
  } cases[] = {{"", once, 2}, {"--loops 3 ", looped, 4}, {"--mute 0 ", once, 2}, {"--card adlib ", looped, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir t;
    writebytes(t / "IN.vgm", c.in);
    std::string err;
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string(c.args) + "-o OUT.wav IN.vgm", &err), 0) << err;
    Sound render = readsound(t / "OUT.wav");
    ASSERT_EQ(render.count(), c.seconds * 49716);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (t / "DEVICE.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    int status = runtool(t.dir, "vordane-play", std::string(c.args) + "IN.vgm", &err);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_EQ(status, 0) << err;
    EXPECT_NE(err.find("through the chip alone"), std::string::npos) << err;
    Bytes raw = readbytes(t / "DEVICE.raw");
    std::vector<int16_t> device(raw.size() / 2);
    std::memcpy(device.data(), raw.data(), 2 * device.size());
    // SDL gives a paused device silence: the sound starts where the frames
    // stop being silent, as the render's does.
    auto sounding = [](const std::vector<int16_t>& f) {
      size_t i = 0;
      while (i + 1 < f.size() && f[i] == 0 && f[i + 1] == 0) i += 2;
      return i;
    };
    size_t from = sounding(render.frames), at = sounding(device), heard = render.frames.size() - from;
    ASSERT_GE(device.size() - at, heard);
    EXPECT_TRUE(std::equal(render.frames.begin() + long(from), render.frames.end(), device.begin() + long(at)));
    EXPECT_EQ(size_t(std::count(device.begin() + long(at + heard), device.end(), 0)), device.size() - at - heard);
  }
}

// A GD3 tag of the 11 fields, each "F<n>" (the fourth with a character
// beyond the BMP, a surrogate pair).
Bytes gd3() {
  Bytes s;
  for (int f = 0; f < 11; f++) {
    s.insert(s.end(), {'F', 0, uint8_t('0' + f % 10), 0});
    if (f == 3) s.insert(s.end(), {0x3C, 0xD8, 0xB5, 0xDF});  // U+1F3B5
    s.insert(s.end(), {0, 0});
  }
  Bytes b(12 + s.size(), 0);
  std::memcpy(b.data(), "Gd3 ", 4);
  put32(b, 4, 0x100);
  put32(b, 8, uint32_t(s.size()));
  std::copy(s.begin(), s.end(), b.begin() + 12);
  return b;
}

TEST(LogsFromElsewhere, ALogWrittenAsALogKeepsItsTagAndItsChips) {
  // One chip: a tone and four key-offs and -ons, 19 writes; the play's end
  // keys the held note off.
  Bytes d = tone();
  for (int i = 0; i < 4; i++) d.insert(d.end(), {0x5A, 0xB0, 0x12, 0x70, 0x5A, 0xB0, 0x32, 0x7F});
  for (const char* card : {"sbpro", "adlib"}) {
    SCOPED_TRACE(card);
    TempDir t;
    Bytes in = vgmfile(d, 3579545, 0x50, gd3());
    writebytes(t / "IN.vgm", in);
    std::string err;
    ASSERT_EQ(runtool(t.dir, "vordane-play", std::string("--card ") + card + " -o OUT.vgm IN.vgm", &err), 0) << err;
    Bytes out = readbytes(t / "OUT.vgm");
    ASSERT_GT(out.size(), 0x80u);
    EXPECT_EQ(le32(out, 0x50), 3579545u) << "one chip";
    size_t gd3at = 0x14 + le32(out, 0x14);
    ASSERT_LE(gd3at, out.size());
    EXPECT_EQ(Bytes(out.begin() + long(gd3at), out.end()), gd3());
    int writes = 0;
    for (size_t p = 0x80; p < gd3at && out[p] != 0x66;) {
      uint8_t c = out[p];
      EXPECT_NE(c, 0xAA);
      writes += c == 0x5A;
      p += c == 0x5A ? 3 : c == 0x61 ? 3 : 1;
    }
    EXPECT_EQ(writes, 11 + 8 + 1);
  }
}

TEST(LogsFromElsewhere, AnEndOffsetPastTheFileIsSaidOnceWhenTheCommandsAreWhole) {
  TempDir t;
  Bytes b = vgmfile(tone(), 3579545);
  put32(b, 0x04, uint32_t(b.size() + 1000));
  writebytes(t / "IN.vgm", b);
  std::string err;
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o OUT.wav IN.vgm", &err), 0) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("header is wrong"), std::string::npos) << err;
  EXPECT_NEAR(double(readsound(t / "OUT.wav").count()), 2 * 49716, 0.02 * 49716);
}

TEST(LogsFromElsewhere, AnOpl3InOpl2ModePlaysOnTheFirstChip) {
  // Its mode register set to OPL2 mode and no four-operator voices, as
  // players write them, then the tone on the first register set.
  Bytes d = {0x5F, 0x05, 0x00, 0x5F, 0x04, 0x00};
  Bytes t0 = tone(0x5E);
  d.insert(d.end(), t0.begin(), t0.end());
  TempDir t;
  writebytes(t / "IN.vgm", vgmfile(d, 14318180, 0x5C));
  std::string err;
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o OUT.wav IN.vgm", &err), 0) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("plays on the first chip"), std::string::npos) << err;
  Sound s = readsound(t / "OUT.wav");
  EXPECT_NEAR(pitch(s, 0), 0x200 * 16 * 49715.9 / (1 << 20), 1);
}

}  // namespace
