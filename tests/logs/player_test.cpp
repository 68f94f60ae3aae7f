// The bus record decoded as the card hears it, and a log played back on the
// card: at its own times, sample for sample, with writes on one moment
// spaced as a card's program spaces them.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "driver/driver.h"
#include "tools/busdecode.h"
#include "tools/logplay.h"

namespace {

void nowait(void*, PcWait) {}

std::unique_ptr<Pc> machine(CardKind card, std::vector<PcBusRecord>* record = nullptr) {
  auto pc = std::make_unique<Pc>();
  pc_init(*pc, card, PcHost{nowait, nullptr});
  pc->recorder = record;
  return pc;
}

TEST(BusDecode, GivesEachChipWhatTheCardGaveIt) {
  // Index and data writes to every port of each card, some index writes
  // never followed by data and data never preceded by an index.
  const uint16_t ports[] = {0x388, 0x389, 0x220, 0x221, 0x222, 0x223, 0x228, 0x229,
                            0x240, 0x241, 0x242, 0x243, 0x248, 0x249, 0x224, 0x22A};
  for (CardKind card : {CARD_ADLIB, CARD_SBPRO, CARD_SBPRO240}) {
    SCOPED_TRACE(card_name(card));
    std::vector<PcBusRecord> record;
    auto pc = machine(card, &record);
    std::mt19937 rng(7);
    for (int i = 0; i < 4000; i++) {
      uint16_t port = ports[rng() % 16];
      // Registers the chip keeps as written: the operator and channel ones.
      uint8_t value = port & 1 ? uint8_t(rng()) : uint8_t(0x20 + rng() % 0xD6);
      pc_outp(*pc, port, value);
      if (i % 3 == 0) pc_inp(*pc, port);
    }
    card_catch_up(*pc, pc->sample + 2000);
    OplLog log;
    BusDecoder d;
    busdecode_start(d, card, log);
    busdecode(d, record.data(), record.size());
    EXPECT_EQ(log.chips, pc->card.chips);
    Opl2 chip[2];
    for (Opl2& c : chip) opl2_reset(c);
    for (const OplWrite& w : log.writes) opl2_write(chip[w.chip], w.reg, w.value, w.time);
    for (int c = 0; c < pc->card.chips; c++)
      for (int r = 0x20; r < 0xF6; r++) EXPECT_EQ(chip[c].regs[r], pc->card.chip[c].regs[r]) << c << " " << r;
  }
}

// A song's writes, decoded and played back on a card of the same kind,
// make the same samples: no write moves.
TEST(LogPlay, AProgramsOwnLogPlaysBackSampleForSample) {
  const uint8_t organ[11] = {0x00, 0x01, 0x10, 0xF0, 0x77, 0x00, 0x01, 0x00, 0xF0, 0x77, 0x00};
  const uint8_t pluck[11] = {0x0A, 0x11, 0x12, 0xD5, 0x16, 0x00, 0x02, 0x02, 0xC6, 0x17, 0x03};
  for (CardKind card : {CARD_ADLIB, CARD_SBPRO}) {
    SCOPED_TRACE(card_name(card));
    std::vector<PcBusRecord> record;
    auto pc = machine(card, &record);
    Driver d;
    driver_init(d, *pc);
    install_bmus(d, 2);
    std::vector<int16_t> want;
    auto keep = [](void* data, const int16_t* f, size_t n) {
      auto& v = *static_cast<std::vector<int16_t>*>(data);
      v.insert(v.end(), f, f + 2 * n);
    };
    // Notes on voices of both chips, and the same note again at once.
    for (int step = 0; step < 12; step++) {
      int v = step % 4;
      set_timbre(d, v, step % 3 ? organ : pluck);
      noteon(d, v, 3 + step % 3, step % 12);
      if (step % 5 == 0) noteon(d, v, 3 + step % 3, step % 12);
      pc_clock_ticks(*pc, 7, keep, &want);
    }
    stopmusic(d);
    pc_clock_ticks(*pc, 3, keep, &want);
    uninstall_bmus(d);

    OplLog log;
    BusDecoder dec;
    busdecode_start(dec, card, log);
    busdecode(dec, record.data(), record.size());
    log.length = log.writes.back().time;

    auto again = machine(card);
    LogPlay p;
    logplay_start(p, *again, log, 1);
    std::vector<int16_t> got(want.size());
    pc_clock(*again, want.size() / 2, got.data());
    size_t first = 0;
    while (first < want.size() && want[first] == got[first]) first++;
    EXPECT_EQ(first, want.size()) << "first differing frame " << first / 2;
  }
}

TEST(LogPlay, WritesOnOneMomentAreSpacedOnlyAsFarAsACardSpacesThem) {
  // At 1 ms: a key-off, a key-on and three more writes; at 50 ms, two
  // writes 40 microseconds apart: far enough already.
  OplLog log;
  log.rate = 1000000;
  log.chips = 1;
  log.writes = {{1000, 0, 0xB0, 0x00}, {1000, 0, 0xB0, 0x31}, {1000, 0, 0xA0, 0x40},
                {1000, 0, 0x43, 0x00}, {1000, 0, 0x63, 0xF0}, {50000, 0, 0xA0, 0x41}, {50040, 0, 0xA0, 0x42}};
  log.length = 60000;
  std::vector<PcBusRecord> record;
  auto pc = machine(CARD_SBPRO, &record);
  LogPlay p;
  logplay_start(p, *pc, log, 1);
  pc_clock_ticks(*pc, 5, nullptr, nullptr);
  OplLog heard;
  BusDecoder d;
  busdecode_start(d, CARD_SBPRO, heard);
  busdecode(d, record.data(), record.size());
  // A one-chip log reaches both chips of the two-chip card through 0x388.
  ASSERT_EQ(heard.writes.size(), 2 * log.writes.size());
  auto clock = [](uint64_t us) { return (us * 3579545 + 999999) / 1000000; };
  const uint64_t want[] = {clock(1000),           clock(1000) + 96,  clock(1000) + 192, clock(1000) + 288,
                           clock(1000) + 384,     clock(50000),      clock(50040)};
  for (size_t i = 0; i < log.writes.size(); i++) {
    SCOPED_TRACE(i);
    const OplWrite& w = heard.writes[2 * i];
    EXPECT_EQ(w.reg, log.writes[i].reg);
    EXPECT_EQ(heard.writes[2 * i + 1].time, w.time);
    // At the clock it was placed at, to the bus's half-microsecond steps,
    // and within the sample that hears that clock.
    double at_us = double(w.time) / 1000;
    EXPECT_NEAR(at_us, double(want[i]) * 1e6 / 3579545, 0.5);
    uint64_t sample = (w.time * 3579545ull + 72000000000ull - 1) / 72000000000ull;
    EXPECT_EQ(sample, cardtiming_sample(want[i]));
  }
  EXPECT_TRUE(p.ENDED);
  EXPECT_EQ(p.ENDCLOCK, clock(60000));
}

}  // namespace
