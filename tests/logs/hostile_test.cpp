// Logs made by hand to break the readers: each is refused with a line that
// says why, or read as far as it is sound, never past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "formats/dro.h"
#include "formats/imf.h"
#include "formats/vgm.h"
#include "tools/gzip.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A VGM file of version 1.51 with one YM3812 and `data` as its commands;
// `fields` (offset, value) are set after the others.
Bytes vgm(const Bytes& data, std::vector<std::pair<size_t, uint32_t>> fields = {}) {
  Bytes b(0x80 + data.size(), 0);
  std::memcpy(b.data(), "Vgm ", 4);
  put32(b, 0x08, 0x151);
  put32(b, 0x34, 0x80 - 0x34);
  put32(b, 0x50, 3579545);
  std::copy(data.begin(), data.end(), b.begin() + 0x80);
  put32(b, 0x04, uint32_t(b.size() - 4));
  for (auto [at, v] : fields) put32(b, at, v);
  return b;
}

Bytes repeat(const Bytes& unit, size_t n, const Bytes& tail = {}) {
  Bytes b;
  for (size_t i = 0; i < n; i++) b.insert(b.end(), unit.begin(), unit.end());
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// A DRO 2.0 file: dual OPL2 unless said, short delay code 0x7E, long 0x7F,
// the map of registers 0xA0 and 0xB0, and the pairs.
Bytes dro2(const Bytes& pairs, uint8_t hardware = 1, uint8_t compression = 0, int count = -1) {
  Bytes b = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 2, 0, 0, 0};
  uint32_t n = count < 0 ? uint32_t(pairs.size() / 2) : uint32_t(count);
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(n >> (8 * i)));
  b.insert(b.end(), {0, 0, 0, 0, hardware, 0, compression, 0x7E, 0x7F, 2, 0xA0, 0xB0});
  b.insert(b.end(), pairs.begin(), pairs.end());
  return b;
}

// A DRO 1.0 file with a four-byte hardware type.
Bytes dro1(const Bytes& data, uint8_t hardware = 0, int bytes = -1) {
  Bytes b = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 0, 0, 1, 0, 0, 0, 0, 0};
  uint32_t n = bytes < 0 ? uint32_t(data.size()) : uint32_t(bytes);
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(n >> (8 * i)));
  b.insert(b.end(), {hardware, 0, 0, 0});
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

using Reader = std::function<bool(const Bytes&, OplLog*, std::string*)>;
const Reader VGM = [](const Bytes& b, OplLog* l, std::string* w) { return vgm_read(b.data(), b.size(), l, w); };
const Reader DRO = [](const Bytes& b, OplLog* l, std::string* w) { return dro_read(b.data(), b.size(), l, w); };
const Reader IMF = [](const Bytes& b, OplLog* l, std::string* w) { return imf_read(b.data(), b.size(), 560, l, w); };

TEST(HostileLogs, AreRefusedWithTheirReason) {
  const Bytes day_of_waits = repeat({0x61, 0xFF, 0xFF}, 86400ull * 44100 / 65535 + 1, {0x66});
  Bytes v150 = vgm({0x5A, 0xB0, 0x20, 0x66}, {{0x08, 0x150}, {0x34, 0x0C}});
  struct Case {
    const char* name;
    const Reader& read;
    Bytes file;
    const char* says;
  } cases[] = {
      {"VGM: another signature", VGM, Bytes{'V', 'g', 'x', ' ', 0, 0, 0, 0}, "not a VGM file"},
      {"VGM: shorter than a header", VGM, Bytes{'V', 'g', 'm', ' ', 0, 0}, "not a VGM file"},
      {"VGM: cut short of its EoF, no end command", VGM, vgm({0x70}, {{0x04, 5000}}), "cut short"},
      {"VGM: data offset past the end", VGM, vgm({0x66}, {{0x34, 0x10000}}), "data offset"},
      {"VGM: data offset inside the header", VGM, vgm({0x66}, {{0x34, 0x04}}), "data offset"},
      {"VGM: GD3 past the end", VGM, vgm({0x66}, {{0x14, 0x1000}}), "GD3 offset"},
      {"VGM: loop before the data", VGM, vgm({0x70, 0x66}, {{0x1C, 0x10}}), "loop offset"},
      {"VGM: loop inside a command", VGM, vgm({0x5A, 0xB0, 0x20, 0x70, 0x66}, {{0x1C, 0x81 - 0x1C}}),
       "not at a command"},
      {"VGM: loop past the end command", VGM, vgm({0x70, 0x66, 0, 0}, {{0x1C, 0x82 - 0x1C}}), "past its end"},
      {"VGM: a command of unknown length", VGM, vgm({0x70, 0x20, 0x66}), "unknown command 0x20"},
      {"VGM: cut inside a write", VGM, vgm({0x70, 0x5A, 0xB0}), "cut short inside a command"},
      {"VGM: a data block past the end", VGM, vgm({0x67, 0x66, 0x00, 0xFF, 0xFF, 0, 0, 0x66}), "cut short"},
      {"VGM: a day of waits", VGM, vgm(day_of_waits), "more than a day"},
      {"VGM: an OPL3 in OPL3 mode", VGM, vgm({0x5F, 0x05, 0x01, 0x66}, {{0x50, 0}, {0x5C, 14318180}}),
       "OPL3 mode at offset 0x00000080"},
      {"VGM: an OPL3's second register set", VGM,
       vgm({0x5E, 0xB0, 0x20, 0x5F, 0xB0, 0x20, 0x66}, {{0x50, 0}, {0x5C, 14318180}}),
       "second register set is written at offset 0x00000083"},
      {"VGM: two OPL3", VGM, vgm({0x66}, {{0x50, 0}, {0x5C, 14318180 | VGM_DUAL}}), "two YMF262"},
      {"VGM: an OPL2 family chip nowhere", VGM, vgm({0x66}, {{0x50, 0}, {0x2C, 7670453}}), "(it is for YM2612)"},
      {"VGM: no chip", VGM, vgm({0x66}, {{0x50, 0}}), "drives no YM3812"},
      // Header fields the data overlaps count as zero: a 1.50 header ends at
      // 0x40, before the YM3812 clock.
      {"VGM: a 1.50 header", VGM, v150, "drives no YM3812"},
      {"DRO: another signature", DRO, Bytes{'D', 'B', 'R', 'A', 'W', 'O', 'P', 'X', 2, 0, 0, 0}, "not a DRO file"},
      {"DRO: version 3.0", DRO, Bytes{'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 3, 0, 0, 0}, "version 3.0"},
      {"DRO 2.0: cut inside the header", DRO, Bytes{'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 2, 0, 0, 0, 1}, "cut short"},
      {"DRO 2.0: an OPL3", DRO, dro2({0x00, 0x20}, DRO_OPL3), "OPL3"},
      {"DRO 2.0: compressed", DRO, dro2({0x00, 0x20}, 1, 1), "packed in a way"},
      {"DRO 2.0: more pairs than the file", DRO, dro2({0x00, 0x20}, 1, 0, 2), "cut short"},
      {"DRO 2.0: a code past the map", DRO, dro2({0x00, 0x20, 0x85, 0x01}), "past its register map at pair 1"},
      {"DRO 2.0: a day of delays", DRO, dro2(repeat({0x7F, 0xFF}, 86400000 / 65536 + 1)), "more than a day"},
      {"DRO 1.0: an OPL3", DRO, dro1({0xB0, 0x20}, 1), "OPL3"},
      {"DRO 1.0: more data than the file", DRO, dro1({0xB0, 0x20}, 0, 3), "cut short"},
      {"DRO 1.0: cut inside a delay", DRO, dro1({0xB0, 0x20, 0x01, 0x05}), "cut short inside its data"},
      {"IMF: type 0 cut inside a record", IMF, Bytes{0, 0, 0, 0, 0xB0, 0x20}, "cut short inside a record"},
      {"IMF: a day of waits", IMF, repeat({0x00, 0x00, 0xFF, 0xFF}, 86400 * 560 / 65535 + 1), "more than a day"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OplLog log;
    std::string why;
    EXPECT_FALSE(c.read(c.file, &log, &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  }
}

TEST(HostileLogs, OtherChipsAreSteppedOverAndSaid) {
  // A PSG write, a data block, a YM2612 sample write with a wait of 2, and
  // the YM3812 between them.
  Bytes b = vgm({0x50, 0x9F, 0x67, 0x66, 0x00, 0x02, 0, 0, 0, 0xAB, 0xCD, 0x5A, 0xB0, 0x31, 0x82, 0x5A, 0xB0, 0x11,
                 0x5E, 0xB0, 0x20, 0x66},
                {{0x0C, 3579545}, {0x5C, 14318180}});
  OplLog log;
  std::string why;
  ASSERT_TRUE(vgm_read(b.data(), b.size(), &log, &why)) << why;
  ASSERT_EQ(log.writes.size(), 2u);
  EXPECT_EQ(log.writes[1].time, 2u);
  EXPECT_EQ(log.length, 2u);
  ASSERT_EQ(log.notes.size(), 1u);
  EXPECT_EQ(log.notes[0], "its SN76489, YMF262 part is left out");
}

TEST(HostileLogs, WhatTheVgmHeaderSaysOfClockTagAndEnd) {
  // The GD3 tag's 11 strings, the fourth with a pair of surrogates, the
  // last cut by the end of the file.
  Bytes tag = {'G', 'd', '3', ' ', 0, 1, 0, 0, 0, 0, 0, 0};
  for (int f = 0; f < 10; f++) {
    tag.insert(tag.end(), {uint8_t('a' + f), 0});
    if (f == 3) tag.insert(tag.end(), {0x3C, 0xD8, 0xB5, 0xDF, 0x00, 0xD8});  // U+1F3B5, a lone surrogate
    tag.insert(tag.end(), {0, 0});
  }
  tag.insert(tag.end(), {'z', 0});
  put32(tag, 8, 1000);
  Bytes tagged = vgm({0x5A, 0xB0, 0x20, 0x66});
  put32(tagged, 0x14, uint32_t(tagged.size() - 0x14));
  tagged.insert(tagged.end(), tag.begin(), tag.end());
  put32(tagged, 0x04, uint32_t(tagged.size() - 4));
  OplLog log;
  std::string why;
  ASSERT_TRUE(vgm_read(tagged.data(), tagged.size(), &log, &why)) << why;
  EXPECT_EQ(log.tag, (std::vector<std::string>{"a", "b", "c", "d\xF0\x9F\x8E\xB5\xEF\xBF\xBD", "e", "f", "g", "h",
                                               "i", "j", "z"}));
  EXPECT_EQ(log.clock, 0u);
  // Written again, the tag is the one read.
  Bytes again = vgm_write(log, VgmTags{"other", "P"});
  OplLog back;
  ASSERT_TRUE(vgm_read(again.data(), again.size(), &back, &why)) << why;
  EXPECT_EQ(back.tag, log.tag);

  struct Case {
    const char* name;
    Bytes file;
    uint32_t clock;
    const char* note;
  } cases[] = {
      {"the card's clock within a thousandth", vgm({0x5A, 0xB0, 0x20, 0x66}, {{0x50, 3581000}}), 0, nullptr},
      {"an arcade board's 3 MHz", vgm({0x5A, 0xB0, 0x20, 0x66}, {{0x50, 3000000}}), 3000000, nullptr},
      {"an OPL3 at four times 3 MHz", vgm({0x5E, 0xB0, 0x20, 0x66}, {{0x50, 0}, {0x5C, 12000000}}), 3000000,
       "plays on the first chip"},
      {"an end offset past the file", vgm({0x5A, 0xB0, 0x20, 0x66}, {{0x04, 0x1000}}), 0, "header is wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vgm_read(c.file.data(), c.file.size(), &log, &why)) << why;
    EXPECT_EQ(log.clock, c.clock);
    EXPECT_EQ(log.notes.size(), c.note ? 1u : 0u);
    if (c.note) {
      EXPECT_NE(log.notes[0].find(c.note), std::string::npos) << log.notes[0];
    }
  }
}

TEST(HostileLogs, AnOpl3InOpl2ModeIsAYm3812) {
  // OPL2 mode said on the second register set; the waveform select that an
  // OPL3 does without; 0x08's CSM, which it lacks.
  Bytes b = vgm({0x5F, 0x05, 0x00, 0x5F, 0x04, 0x00, 0x5E, 0x01, 0x00, 0x5E, 0x08, 0xC0, 0x5E, 0xE0, 0x02, 0x66},
                {{0x50, 0}, {0x5C, 14318180}});
  OplLog log;
  std::string why;
  ASSERT_TRUE(vgm_read(b.data(), b.size(), &log, &why)) << why;
  EXPECT_EQ(log.chips, 1);
  std::vector<std::pair<int, int>> got;
  for (const OplWrite& w : log.writes) got.emplace_back(w.reg, w.value);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0x01, 0x20}, {0x01, 0x20}, {0x08, 0x40}, {0xE0, 0x02}}));
  // The loop stays at its write, after the one that turns the waveforms on,
  // and a log of no write gains none.
  Bytes looped = vgm({0x5E, 0xB0, 0x20, 0x70, 0x5E, 0xB0, 0x00, 0x70, 0x66}, {{0x50, 0}, {0x5C, 14318180}, {0x1C, 0x83 - 0x1C}});
  ASSERT_TRUE(vgm_read(looped.data(), looped.size(), &log, &why)) << why;
  EXPECT_TRUE(log.looped);
  EXPECT_EQ(log.loopwrite, 2u);
  Bytes silent = vgm({0x70, 0x70, 0x66}, {{0x50, 0}, {0x5C, 14318180}, {0x1C, 0x81 - 0x1C}});
  ASSERT_TRUE(vgm_read(silent.data(), silent.size(), &log, &why)) << why;
  EXPECT_TRUE(log.writes.empty());
  EXPECT_EQ(log.loopwrite, 0u);
}

TEST(HostileLogs, KindredChipsPlayOnTheRegistersTheyShare) {
  // A dual YM3526 and a Y8950: the test register, the waveform selects and
  // the sample registers go; 0x08 keeps its CSM and note-select bits.
  Bytes writes = {0x01, 0x20, 0xE0, 0x01, 0x0F, 0x55, 0x08, 0xCF, 0x20, 0x21, 0xBD, 0x20};
  struct Case {
    uint8_t command;
    size_t clock;
    const char* name;
  } cases[] = {{0x5B, 0x54, "YM3526"}, {0x5C, 0x58, "Y8950"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data;
    for (size_t i = 0; i < writes.size(); i += 2) data.insert(data.end(), {c.command, writes[i], writes[i + 1]});
    data.insert(data.end(), {uint8_t(c.command + 0x50), 0x20, 0x01, 0x66});
    Bytes b = vgm(data, {{0x50, 0}, {c.clock, 3579545 | VGM_DUAL}});
    OplLog log;
    std::string why;
    ASSERT_TRUE(vgm_read(b.data(), b.size(), &log, &why)) << why;
    EXPECT_EQ(log.chips, 2);
    std::vector<std::tuple<int, int, int>> got;
    for (const OplWrite& w : log.writes) got.emplace_back(w.chip, w.reg, w.value);
    EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{0, 0x08, 0xC0}, {0, 0x20, 0x21}, {0, 0xBD, 0x20},
                                                            {1, 0x20, 0x01}}));
    ASSERT_EQ(log.notes.size(), 1u);
    EXPECT_NE(log.notes[0].find(c.name), std::string::npos);
  }
}

TEST(HostileLogs, DroOneAndImfTypesAreTold) {
  // DRO 1.0 with a one-byte hardware type: its data begins at 21. Codes:
  // a write, a delay of 5, chip two, a write, a 16-bit delay of 300, the
  // first chip, an escaped write to register 0x02.
  Bytes early = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L', 0, 0, 1, 0, 0, 0, 0, 0, 14, 0, 0, 0, 2};
  early.insert(early.end(), {0xB0, 0x20, 0x00, 0x04, 0x03, 0xA0, 0x11, 0x01, 0x2B, 0x01, 0x02, 0x04, 0x02, 0x80});
  OplLog log;
  std::string why;
  ASSERT_TRUE(dro_read(early.data(), early.size(), &log, &why)) << why;
  EXPECT_EQ(log.chips, 2);
  std::vector<std::tuple<uint64_t, int, int, int>> got;
  for (const OplWrite& w : log.writes) got.emplace_back(w.time, w.chip, w.reg, w.value);
  EXPECT_EQ(got, (std::vector<std::tuple<uint64_t, int, int, int>>{{0, 0, 0xB0, 0x20}, {5, 1, 0xA0, 0x11},
                                                                     {305, 0, 0x02, 0x80}}));
  EXPECT_EQ(log.length, 305u);

  // IMF: a type 1 length that fits, with a tag after the records; a type 0
  // file whose first bytes give no such length. Writes to register 0 are
  // padding.
  struct Case {
    const char* name;
    Bytes file;
    size_t writes;
    uint64_t length;
  } cases[] = {
      {"type 1 and a tag", {8, 0, 0, 0, 3, 0, 0xB0, 0x20, 9, 0, 0x1A, 'T', 0}, 1, 12},
      {"type 0", {0, 0, 3, 0, 0xB0, 0x20, 9, 0, 0xB0, 0x00, 0, 0}, 2, 12},
      {"type 0, a length that is not of whole records", {6, 0, 3, 0, 0xB0, 0x20, 9, 0}, 2, 9 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(imf_read(c.file.data(), c.file.size(), 560, &log, &why)) << why;
    EXPECT_EQ(log.writes.size(), c.writes);
    EXPECT_EQ(log.length, c.length);
  }
}

TEST(HostileLogs, DroOfEachVersionDosboxWrote) {
  using Writes = std::vector<std::tuple<uint64_t, int, int, int>>;
  const Bytes sig = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L'};
  // The length in milliseconds, the bytes of data, a hardware type (one
  // byte, or four with `wide`) and the data, after the version when given.
  auto file = [&](const Bytes& version, uint32_t ms, const Bytes& data, bool wide) {
    Bytes b = sig;
    b.insert(b.end(), version.begin(), version.end());
    for (uint32_t v : {ms, uint32_t(data.size())})
      for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
    b.push_back(0);
    if (wide) b.insert(b.end(), {0, 0, 0});
    b.insert(b.end(), data.begin(), data.end());
    return b;
  };
  const Bytes v1 = {0, 0, 1, 0};
  // A capture that begins with the register dump, 0x01 unescaped; a delay
  // of 5,000 ms, a key-off, 10 ms more: 5,010 ms as the header says.
  const Bytes dumped = {0x01, 0x20, 0x20, 0x01, 0x40, 0x10, 0xB0, 0x31, 0x01, 0x87, 0x13, 0xB0, 0x11, 0x00, 0x09};
  struct Case {
    const char* name;
    Bytes file;
    Writes writes;
    uint64_t length;
  } cases[] = {
      {"1.0 with the register dump of 0.63 to 0.72", file(v1, 5010, dumped, true),
       {{0, 0, 0x01, 0x20}, {0, 0, 0x20, 0x01}, {0, 0, 0x40, 0x10}, {0, 0, 0xB0, 0x31}, {5000, 0, 0xB0, 0x11}},
       5010},
      {"1.0 beginning with a delay, as its length says", file(v1, 10, {0x00, 0x09, 0xB0, 0x20}, true),
       {{10, 0, 0xB0, 0x20}},
       10},
      {"1.0 of no length: as described", file(v1, 0, {0x01, 0x20, 0x20, 0xB0, 0x20}, true),
       {{8225, 0, 0xB0, 0x20}},
       8225},
      {"no version, the oldest", file({}, 5010, dumped, false),
       {{0, 0, 0x01, 0x20}, {0, 0, 0x20, 0x01}, {0, 0, 0x40, 0x10}, {0, 0, 0xB0, 0x31}, {5000, 0, 0xB0, 0x11}},
       5010},
      {"no version, its delays as described", file({}, 6, {0xB0, 0x20, 0x00, 0x05, 0x04, 0x01, 0x20}, false),
       {{0, 0, 0xB0, 0x20}, {6, 0, 0x01, 0x20}},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OplLog log;
    std::string why;
    ASSERT_TRUE(dro_read(c.file.data(), c.file.size(), &log, &why)) << why;
    Writes got;
    for (const OplWrite& w : log.writes) got.emplace_back(w.time, w.chip, w.reg, w.value);
    EXPECT_EQ(got, c.writes);
    EXPECT_EQ(log.length, c.length);
  }
  // No version and data past the end is no DRO that can be read.
  Bytes broken = file({}, 10, {0xB0, 0x20}, false);
  broken.resize(broken.size() - 1);
  OplLog log;
  std::string why;
  EXPECT_FALSE(dro_read(broken.data(), broken.size(), &log, &why));
  EXPECT_NE(why.find("a DRO version 10.0"), std::string::npos) << why;
}

TEST(HostileLogs, GzipIsUnpackedWithinItsCap) {
  Bytes plain = vgm({0x5A, 0xB0, 0x20, 0x66});
  Bytes packed, twice, out;
  ASSERT_TRUE(gzip(plain, &packed));
  ASSERT_TRUE(isgzip(packed.data(), packed.size()));
  std::string why;
  ASSERT_TRUE(gunzip(packed.data(), packed.size(), 1 << 20, &out, &why)) << why;
  EXPECT_EQ(out, plain);
  // Two members one after the other are one stream.
  twice = packed;
  twice.insert(twice.end(), packed.begin(), packed.end());
  ASSERT_TRUE(gunzip(twice.data(), twice.size(), 1 << 20, &out, &why)) << why;
  EXPECT_EQ(out.size(), 2 * plain.size());

  Bytes broken = packed;
  broken[packed.size() / 2] ^= 0xFF;
  struct Case {
    const char* name;
    Bytes file;
    size_t most;
    const char* says;
  } cases[] = {
      {"cut short", Bytes(packed.begin(), packed.end() - 10), 1 << 20, "cut short"},
      {"broken", broken, 1 << 20, "broken"},
      {"over the cap", packed, 100, "more than 100 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(gunzip(c.file.data(), c.file.size(), c.most, &out, &why));
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
