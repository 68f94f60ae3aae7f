// Songs with note-offs, effects and a tempo, written as a song file with its
// trailer and rendered by vordane-play: what the chip is told, at which
// sample, read back from the VGM; sound files of them as of other songs.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "songs.h"
#include "sound.h"

namespace {

struct Write {
  uint64_t at;  // VGM sample
  int chip;
  uint8_t reg, value;
};

std::vector<Write> vgmwrites(const Bytes& v) {
  std::vector<Write> w;
  if (v.size() < 0x40) return w;
  size_t i = 0x34 + (v[0x34] | v[0x35] << 8 | v[0x36] << 16 | size_t(v[0x37]) << 24);
  uint64_t now = 0;
  while (i < v.size()) {
    uint8_t c = v[i];
    if ((c == 0x5A || c == 0xAA) && i + 2 < v.size()) {
      w.push_back({now, c == 0xAA, v[i + 1], v[i + 2]});
      i += 3;
    } else if (c == 0x61 && i + 2 < v.size()) {
      now += v[i + 1] | v[i + 2] << 8;
      i += 3;
    } else if (c == 0x62 || c == 0x63) {
      now += c == 0x62 ? 735 : 882;
      i++;
    } else if (c >= 0x70 && c <= 0x7F) {
      now += c - 0x6F;
      i++;
    } else {
      break;  // 0x66, the end
    }
  }
  return w;
}

// A cell: voice, note (0xFF none), instrument 0 at `level` with a note, and
// an effect (command, parameter; command 0xFF none).
struct Cell {
  int row;
  uint8_t voice, note, level = 0, cmd = 0xFF, par = 0;
};

// One pattern of `rows` rows, ending (0xFB) or jumping (0xFC) to `target`;
// its effects for the trailer, by pattern number p.
Bytes pattern(const std::vector<Cell>& cells, int rows, int p, Bytes* fx, uint8_t closing = 0xFB,
              uint8_t target = 0) {
  Bytes s;
  int row = 0;
  for (const Cell& c : cells) {
    if (c.row > row) s.insert(s.end(), {0xFF, uint8_t(c.row - row)});
    row = c.row;
    if (c.note != 0xFF) {
      if (c.note != 0x0C) s.insert(s.end(), {0xFE, c.voice, 0, 0xFD, c.voice, c.level});
      s.insert(s.end(), {c.voice, c.note});
    }
    if (c.cmd != 0xFF) fx->insert(fx->end(), {uint8_t(p), c.voice, uint8_t(c.row), c.cmd, c.par});
  }
  s.insert(s.end(), {0xFF, uint8_t(rows - row), closing});
  if (closing == 0xFC) s.push_back(target);
  return s;
}

void chunk(Bytes& b, const char* tag, const Bytes& data) {
  b.insert(b.end(), tag, tag + 4);
  uint32_t n = uint32_t(data.size());
  b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
  b.insert(b.end(), data.begin(), data.end());
}

// The song file with its trailer: effects, and beats a minute unless 0.
Bytes fxsong(const SongParts& s, const Bytes& fx, unsigned bpm) {
  Bytes b = songfile(s);
  if (fx.empty() && !bpm) return b;
  b.insert(b.end(), {'V', 'D', 'X', '1'});
  if (!fx.empty()) chunk(b, "EFCT", fx);
  if (bpm) chunk(b, "TMPO", {uint8_t(bpm), uint8_t(bpm >> 8)});
  return b;
}

SongParts organsong(uint8_t tempo) {
  SongParts s;
  s.tempo = tempo;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  s.order = {0};
  return s;
}

// Voice 0's channel (chip 0, channel 0) as the VGM leaves it at a sample.
struct Channel {
  int fnum = 0, block = 0, key = 0, level = -1;
};

Channel channel0(const std::vector<Write>& w, uint64_t at) {
  Channel c;
  uint8_t a0 = 0, b0 = 0;
  for (const Write& x : w) {
    if (x.at > at) break;
    if (x.chip) continue;
    if (x.reg == 0xA0) a0 = x.value;
    if (x.reg == 0xB0) b0 = x.value;
    if (x.reg == 0x43) c.level = x.value & 0x3F;
  }
  c.fnum = (b0 & 3) << 8 | a0;
  c.block = b0 >> 2 & 7;
  c.key = b0 >> 5 & 1;
  return c;
}

// The samples of voice 0's key-ons (B0 written with bit 5 set) and key-offs
// from a sample on (the card's detection and reset come before the song).
std::vector<uint64_t> b0writes(const std::vector<Write>& w, bool on, uint64_t from = 0) {
  std::vector<uint64_t> t;
  for (const Write& x : w)
    if (!x.chip && x.reg == 0xB0 && x.at >= from && bool(x.value & 0x20) == on) t.push_back(x.at);
  return t;
}

// VGM samples a tick at the timer's divisor.
double ticksamples(double divisor) { return divisor * 44100 / 1193182; }

struct Rendered {
  std::vector<Write> w;
  uint64_t t0;  // row 0's first tick: its first write, voice 0's instrument
  double tick;
  uint64_t at(int row, int tick, int tempo) const {
    return t0 + uint64_t(std::llround((row * tempo + tick) * this->tick));
  }
};

Rendered render(const Bytes& song, double divisor = 0x5000) {
  Rendered r;
  TempDir t;
  writebytes(t / "S.QRX", song);
  EXPECT_EQ(runtool(t.dir, "vordane-play", "-o S.vgm S.QRX"), 0);
  r.w = vgmwrites(readbytes(t / "S.vgm"));
  r.t0 = 0;
  for (const Write& x : r.w)
    if (!x.chip && x.reg == 0xC0) {
      r.t0 = x.at;
      break;
    }
  r.tick = ticksamples(divisor);
  return r;
}

TEST(EffectsRendered, ANoteOffIsAKeyOffAtItsRowsFirstTick) {
  SongParts s = organsong(4);
  Bytes fx;
  s.pats[0] = pattern({{0, 0, 0x4B}, {5, 0, 0x0C}}, 16, 0, &fx);
  Rendered r = render(fxsong(s, fx, 0));
  auto on = b0writes(r.w, true, r.t0);
  ASSERT_EQ(on.size(), 1u);
  auto off = b0writes(r.w, false, on[0] + 1);
  ASSERT_GE(off.size(), 1u);
  EXPECT_NEAR(double(off[0]), double(r.at(5, 0, 4)), 1);
  Channel c = channel0(r.w, off[0]);
  EXPECT_EQ(c.key, 0);
  EXPECT_EQ(c.block, 4);
  EXPECT_EQ(c.fnum, 0x28A);  // B's F-number: the release at the note's pitch
}

TEST(EffectsRendered, EachFamilyTickByTick) {
  // Ticks a row 6: ticks 0 to 5 of row 4, where every case has its effect
  // after plain notes C-4, E-4, G-4 at rows 0, 1, 2 that show their
  // F-numbers.
  struct Tick {
    int fnum, block, key, level;  // -1: not looked at
  };
  struct Case {
    const char* name;
    Cell cell;
    Tick ticks[6];
  };
  const int C = 0x157, E = 0x1B1, G = 0x203;
  const Case cases[] = {
      {"arpeggio 047", {4, 0, 0x40, 0, 0x0, 0x47},
       {{C, 4, 1, -1}, {E, 4, 1, -1}, {G, 4, 1, -1}, {C, 4, 1, -1}, {E, 4, 1, -1}, {G, 4, 1, -1}}},
      // B-4 (0x28A = 650) up by 0x80: 778, 906, then 1034 carries into
      // block 5 as 517, then 645, 773.
      {"slide up 180", {4, 0, 0x4B, 0, 0x1, 0x80},
       {{650, 4, 1, -1}, {778, 4, 1, -1}, {906, 4, 1, -1}, {517, 5, 1, -1}, {645, 5, 1, -1}, {773, 5, 1, -1}}},
      // C-4 (343) down by 0x60: 247 is below 512 in block 4: block 3, 494;
      // then 398 → block 2, 796; 700; 604; 508 → block 1, 1016.
      {"slide down 260", {4, 0, 0x40, 0, 0x2, 0x60},
       {{343, 4, 1, -1}, {494, 3, 1, -1}, {796, 2, 1, -1}, {700, 2, 1, -1}, {604, 2, 1, -1}, {1016, 1, 1, -1}}},
      {"volume slide A03 from 10", {4, 0, 0x40, 0x10, 0xA, 0x03},
       {{-1, -1, 1, 0x10}, {-1, -1, 1, 0x13}, {-1, -1, 1, 0x16}, {-1, -1, 1, 0x19}, {-1, -1, 1, 0x1C},
        {-1, -1, 1, 0x1F}}},
      {"volume slide A50 from 0C", {4, 0, 0x40, 0x0C, 0xA, 0x50},
       {{-1, -1, 1, 0x0C}, {-1, -1, 1, 0x07}, {-1, -1, 1, 0x02}, {-1, -1, 1, 0}, {-1, -1, 1, 0}, {-1, -1, 1, 0}}},
      {"level C25 over the cell's 10", {4, 0, 0x40, 0x10, 0xC, 0x25},
       {{-1, -1, 1, 0x25}, {-1, -1, 1, 0x25}, {-1, -1, 1, 0x25}, {-1, -1, 1, 0x25}, {-1, -1, 1, 0x25},
        {-1, -1, 1, 0x25}}},
      {"cut EC3", {4, 0, 0x47, 0, 0xE, 0xC3},
       {{G, 4, 1, -1}, {G, 4, 1, -1}, {G, 4, 1, -1}, {G, 4, 0, -1}, {G, 4, 0, -1}, {G, 4, 0, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongParts s = organsong(6);
    Bytes fx;
    s.pats[0] = pattern({{0, 0, 0x40}, {1, 0, 0x44}, {2, 0, 0x47}, c.cell}, 8, 0, &fx);
    Rendered r = render(fxsong(s, fx, 0));
    EXPECT_EQ(channel0(r.w, r.at(1, 1, 6)).fnum, E);
    EXPECT_EQ(channel0(r.w, r.at(2, 1, 6)).fnum, G);
    for (int k = 0; k < 6; k++) {
      SCOPED_TRACE("tick " + std::to_string(k));
      // Well past the tick's writes, well before the next tick's.
      Channel ch = channel0(r.w, r.at(4, k, 6) + 50);
      const Tick& want = c.ticks[k];
      EXPECT_EQ(ch.key, want.key);
      if (want.fnum >= 0) {
        EXPECT_EQ(ch.fnum, want.fnum);
        EXPECT_EQ(ch.block, want.block);
      }
      if (want.level >= 0) {
        EXPECT_EQ(ch.level, want.level);
      }
    }
  }
}

TEST(EffectsRendered, ARetriggerKeysOffAndOnEveryXTicks) {
  SongParts s = organsong(6);
  Bytes fx;
  s.pats[0] = pattern({{0, 0, 0x44, 0, 0xE, 0x92}}, 4, 0, &fx);
  Rendered r = render(fxsong(s, fx, 0));
  // Row 0: the note at tick 0, again at ticks 2 and 4 (the key-off the
  // tick's first write), the pitch kept.
  auto on = b0writes(r.w, true, r.t0), off = b0writes(r.w, false, r.t0);
  ASSERT_GE(on.size(), 3u);
  ASSERT_GE(off.size(), 3u);
  for (int i = 1; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(off[size_t(i)]), double(r.at(0, 2 * i, 6)), 1);
    // The key-on three writes on (key-off, F-number, key-on), in the tick.
    EXPECT_GT(on[size_t(i)], off[size_t(i)]);
    EXPECT_LT(on[size_t(i)], off[size_t(i)] + 8);
  }
  size_t inrow = 0;
  for (uint64_t x : on) inrow += x < r.at(1, 0, 6) - 2;
  EXPECT_EQ(inrow, 3u);
  EXPECT_EQ(channel0(r.w, on[2]).fnum, 0x1B1);
}

TEST(EffectsRendered, ATempoSpacesTheRowsByItsDivisor) {
  struct Case {
    uint8_t ticks;
    unsigned bpm;
  } cases[] = {{6, 120}, {3, 120}, {4, 95}, {2, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ticks) + " ticks a row, " + std::to_string(c.bpm) + " beats");
    SongParts s = organsong(c.ticks);
    std::vector<Cell> cells;
    for (int row = 0; row < 16; row += 2) cells.push_back({row, 0, uint8_t(0x40 + row % 12)});
    Bytes fx;
    s.pats[0] = pattern(cells, 16, 0, &fx);
    double divisor = std::round(1193182.0 * 60 / (c.bpm * 4 * c.ticks));
    Rendered r = render(fxsong(s, fx, c.bpm), divisor);
    auto on = b0writes(r.w, true, r.t0);
    ASSERT_EQ(on.size(), 8u);
    // Every row's key-on as long after its tick's first write (the cell's
    // instrument) as the first.
    r.t0 = on[0];
    for (int i = 0; i < 8; i++) EXPECT_NEAR(double(on[size_t(i)]), double(r.at(2 * i, 0, c.ticks)), 1) << i;
    // A beat is four rows, whatever the ticks a row.
    EXPECT_NEAR(double(on[2] - on[0]), 44100.0 * 60 / c.bpm, 2.5);
  }
}

TEST(EffectsRendered, ASoundFileSoundsAndItsStemsAddUpToIt) {
  SongParts s = organsong(3);
  Bytes fx;
  s.pats[0] = pattern({{0, 0, 0x40, 4, 0x0, 0x37},
                       {0, 1, 0x50, 6, 0x4, 0x48},
                       {0, 4, 0x34, 8, 0x1, 0x10},
                       {8, 0, 0x0C},
                       {8, 1, 0x52, 6, 0xE, 0x92},
                       {8, 4, 0xFF, 0, 0xA, 0x02},
                       {16, 0, 0x47, 4, 0xF, 0x05}},
                      32, 0, &fx);
  TempDir t;
  writebytes(t / "S.QRX", fxsong(s, fx, 140));
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--stems -o OUT.wav S.QRX"), 0);
  Sound mix = readsound(t / "OUT.wav");
  ASSERT_GT(mix.count(), 40000u);
  EXPECT_GT(mix.energy(0), 1e9);
  EXPECT_GT(mix.energy(1), 1e9);
  int worst = 0, stems = 0;
  std::vector<int> sum(mix.frames.size(), 0);
  for (int v = 0; v < 18; v++) {
    char name[16];
    std::snprintf(name, sizeof name, "OUT.v%02d.wav", v);
    Sound st = readsound(t / name);
    if (!st.count()) continue;
    stems++;
    EXPECT_EQ(st.count(), mix.count());
    for (size_t i = 0; i < sum.size() && i < st.frames.size(); i++) sum[i] += st.frames[i];
  }
  EXPECT_EQ(stems, 3);
  for (size_t i = 0; i < sum.size(); i++)
    if (std::abs(mix.frames[i]) < 32767) worst = std::max(worst, std::abs(sum[i] - mix.frames[i]));
  EXPECT_EQ(worst, 0);
}

uint32_t le32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

// Entry 0 plays pattern 0 at the song's 3 ticks a row; entry 1's first row
// changes the tempo and its pattern jumps back to entry 0. Entry 0 plays at
// the new tempo from its second time on, so the song repeats from entry 1:
// its first pass is entries 0, 1, 0, its loop entries 1, 0.
TEST(EffectsRendered, ALoopPastATempoChangeIsTheRepeatAtTheSameTempo) {
  struct Case {
    const char* name;
    uint8_t par;
    double first, loop;  // the timer's divisor in entry 0 the first time, then
  } cases[] = {
      {"F06: 6 ticks a row", 0x06, 0x5000, 0x5000},
      {"F78: 120 beats a minute", 0x78, 0x5000, 49716},  // 1193182 × 60 / (120 × 4 × 3)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SongParts s = organsong(3);
    s.order = {0, 1};
    Bytes fx;
    s.pats[0] = pattern({{0, 0, 0x40}, {4, 0, 0x44}}, 8, 0, &fx);
    s.pats[1] = pattern({{0, 0, 0x47, 0, 0xF, c.par}, {4, 0, 0x0C}}, 8, 1, &fx, 0xFC, 0);
    TempDir t;
    writebytes(t / "S.QRX", fxsong(s, fx, 0));
    ASSERT_EQ(runtool(t.dir, "vordane-play", "--loops 1 -o S.vgm S.QRX"), 0);
    Bytes v = readbytes(t / "S.vgm");
    ASSERT_GT(v.size(), 0x40u);
    int rowticks = c.par < 0x20 ? c.par : 3;
    double entry = 8 * rowticks * ticksamples(c.loop);
    // One 0x5000 tick before the first: the card's detection.
    EXPECT_NEAR(le32(v, 0x18), ticksamples(0x5000) + 8 * 3 * ticksamples(c.first) + 2 * entry, 3);
    ASSERT_NE(le32(v, 0x1C), 0u) << "a loop marked";
    EXPECT_NEAR(le32(v, 0x20), 2 * entry, 3);
  }
}

}  // namespace
