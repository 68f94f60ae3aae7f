// What an instrument file names by register is what the driver writes to
// that register when it loads the record the file became.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "../driver/rig.h"
#include "fixtures.h"
#include "formats/instrument.h"

namespace {

using namespace fixture;

// The chip's operator offsets: the modulator of channel ch; its carrier is
// 3 further on.
const uint8_t MODULATOR[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

std::vector<Write> sorted(std::vector<Write> w) {
  std::sort(w.begin(), w.end(), [](const Write& a, const Write& b) { return a.reg < b.reg; });
  return w;
}

TEST(InstrumentMap, EachRecordByteReachesItsRegisterOnEveryChannel) {
  Rig r(CARD_SBPRO);
  for (uint8_t ch = 0; ch < 9; ch++) {
    Record rec;
    for (int i = 0; i < 11; i++) rec[i] = uint8_t(0x10 * ch + i + 1);
    set_timbre(r.d, 2 * ch, rec.data());
    std::vector<Write> want;
    for (int i = 0; i < 11; i++) {
      const InsReg& m = INS_MAP[i];
      uint8_t reg = m.op == INS_CHANNEL     ? uint8_t(m.base + ch)
                    : m.op == INS_MODULATOR ? uint8_t(m.base + MODULATOR[ch])
                                            : uint8_t(m.base + MODULATOR[ch] + 3);
      want.push_back({0x220, reg, rec[i]});
    }
    EXPECT_EQ(sorted(r.writes()), sorted(want)) << "channel " << int(ch);
  }
}

// The files' own layouts, read from their descriptions and not from the
// map: each file's register bytes reach the registers it names, on
// channel 0.
TEST(InstrumentMap, FilesReachTheChipAsTheirLayoutsSay) {
  struct Case {
    const char* kind;
    Bytes file;
    size_t which;
    std::map<uint8_t, uint8_t> regs;
  } cases[] = {
      {"SBI",
       sbi(),
       0,
       {{0x20, 0x21},
        {0x23, 0x31},
        {0x40, 0x4F},
        {0x43, 0x80},
        {0x60, 0xF2},
        {0x63, 0xF3},
        {0x80, 0x53},
        {0x83, 0x74},
        {0xE0, 0x01},
        {0xE3, 0xFE},
        {0xC0, 0x3E}}},
      {"OP2",
       op2(),
       0,
       {{0x20, 0x21},
        {0x60, 0xF2},
        {0x80, 0x53},
        {0xE0, 0x01},
        {0x40, 0x4F},
        {0xC0, 0x0E},
        {0x23, 0x31},
        {0x63, 0xF3},
        {0x83, 0x74},
        {0xE3, 0x02},
        {0x43, 0x80}}},
      // Organ: tremolo, sustaining, key scale rate and multiplier 2; key
      // scale level 1 and level 0x2A; attack 15, decay 4; sustain 3,
      // release 6; feedback 5 with frequency modulation; and the carrier's.
      {"BNK",
       bnk(),
       0,
       {{0x20, 0xB2},
        {0x40, 0x6A},
        {0x60, 0xF4},
        {0x80, 0x36},
        {0xE0, 0x02},
        {0xC0, 0x0A},
        {0x23, 0x61},
        {0x43, 0x80},
        {0x63, 0xE3},
        {0x83, 0x25},
        {0xE3, 0x01}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    InsFile f;
    ASSERT_TRUE(insfile_read(c.file.data(), c.file.size(), f)) << f.error;
    Rig r(CARD_SBPRO);
    set_timbre(r.d, 0, f.ins.at(c.which).rec);
    std::map<uint8_t, uint8_t> got;
    for (const Write& w : r.writes()) got[w.reg] = w.value;
    EXPECT_EQ(got, c.regs);
  }
}

}  // namespace
