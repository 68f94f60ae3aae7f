// The sound card on the port bus: status reads see the chip's timers at the
// bus time of the read, and writes reach the chip at their samples.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "pc/cardthread.h"
#include "pc/pc.h"

namespace {

void no_wait(void*, PcWait) { throw PcPowerOff{}; }

struct Written {
  uint8_t reg, val;
  uint64_t bus_ns;
};

struct Bus {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  uint16_t port;
  std::vector<Written> log;

  Bus(CardKind kind, uint16_t index_port) : port(index_port) { pc_init(*pc, kind, PcHost{no_wait, nullptr}); }
  void write(uint8_t reg, uint8_t val) {
    pc_outp(*pc, port, reg);
    pc_outp(*pc, uint16_t(port + 1), val);
    log.push_back({reg, val, pc->bus_ns});
  }
};

// A busy-wait on the status port sees timer 1's flag at the bus time of its
// overflow sample: four samples after the first one that begins at or after
// the start bit's write.
TEST(Card, BusyWaitSeesTheFlagAtTheOverflowSample) {
  struct Case {
    CardKind kind;
    uint16_t port;
  };
  for (Case k : {Case{CARD_ADLIB, 0x388}, Case{CARD_SBPRO, 0x220}, Case{CARD_SBPRO, 0x388}, Case{CARD_SBPRO240, 0x240}}) {
    for (uint64_t delay : {0u, 3u, 17u}) {
      Bus b(k.kind, k.port);
      pc_delay(*b.pc, uint32_t(delay));  // start the timer at various points between samples
      b.write(0x02, 0xFF);
      b.write(0x04, 0x01);
      uint64_t overflow_ns = opl2_sample_time_ns(opl2_sample_at(b.log.back().bus_ns) + 4);
      uint64_t seen_ns = 0;
      for (int i = 0; i < 1000 && !seen_ns; i++)
        if (pc_inp(*b.pc, k.port) & 0x40) seen_ns = b.pc->bus_ns;
      SCOPED_TRACE(testing::Message() << card_name(k.kind) << " port " << k.port << " delay " << delay);
      EXPECT_GE(seen_ns, overflow_ns);
      EXPECT_LT(seen_ns, overflow_ns + PC_BUS_ACCESS_NS);
    }
  }
}

// Which chip's status each port gives: with timer 1 run out on the right
// chip of a two-chip card only, only its own port shows the flag; the
// ports where both chips sit give the left chip's; data ports, unused
// ports and ports of no device read 0xFF.
TEST(Card, EachPortReadsItsChipsStatus) {
  struct Case {
    CardKind kind;
    uint16_t index;  // where timer 1 is started
    std::vector<std::pair<uint16_t, uint8_t>> reads;
  };
  const uint8_t flag = 0xC0 | OPL2_STATUS_LOW_BITS, clear = OPL2_STATUS_LOW_BITS;
  for (const Case& k : {Case{CARD_SBPRO, 0x222,
                             {{0x222, flag}, {0x220, clear}, {0x228, clear}, {0x388, clear}, {0x221, 0xFF},
                              {0x223, 0xFF}, {0x224, 0xFF}, {0x229, 0xFF}, {0x22F, 0xFF}, {0x389, 0xFF}}},
                        Case{CARD_SBPRO240, 0x240, {{0x240, flag}, {0x248, flag}, {0x388, flag}, {0x242, clear}}},
                        Case{CARD_ADLIB, 0x388, {{0x388, flag}, {0x389, 0xFF}, {0x220, 0xFF}, {0x228, 0xFF}}}}) {
    Bus b(k.kind, k.index);
    b.write(0x02, 0xFF);
    b.write(0x04, 0x01);
    pc_delay(*b.pc, 400);
    for (auto [port, want] : k.reads) EXPECT_EQ(pc_inp(*b.pc, port), want) << card_name(k.kind) << " port " << port;
  }
}

// The card's output is what the chip makes with each write at the sample
// of its bus time. In CSM mode the timer keys the channels on by itself:
// nothing is written or read after the timer starts.
TEST(Card, CsmKeysOnWithNoAccessAfterTheStart) {
  Bus b(CARD_ADLIB, 0x388);
  b.write(0x01, 0x20);
  for (uint8_t ch = 0; ch < 9; ch++) {
    uint8_t m = uint8_t((ch / 3) * 8 + ch % 3);
    b.write(uint8_t(0x23 + m), 0x01);
    b.write(uint8_t(0x43 + m), 0x00);
    b.write(uint8_t(0x63 + m), 0xF5);
    b.write(uint8_t(0x83 + m), 0x06);
    b.write(uint8_t(0xA0 + ch), uint8_t(0x50 + 9 * ch));
    b.write(uint8_t(0xB0 + ch), 0x12);
  }
  b.write(0x08, 0x80);
  b.write(0x02, 0xE0);
  b.write(0x04, 0x01);
  constexpr size_t kFrames = 4000;
  std::vector<int16_t> frames(2 * kFrames);
  pc_clock(*b.pc, 1000, frames.data());
  pc_clock(*b.pc, kFrames - 1000, frames.data() + 2000);

  Opl2 chip;
  opl2_reset(chip);
  std::vector<int16_t> want(kFrames);
  size_t made = 0;
  for (const Written& w : b.log) {
    size_t at = size_t(opl2_sample_at(w.bus_ns));
    opl2_generate(chip, want.data() + made, at - made);
    made = at;
    opl2_write(chip, w.reg, w.val, w.bus_ns);
  }
  opl2_generate(chip, want.data() + made, kFrames - made);

  std::vector<int16_t> left(kFrames);
  for (size_t i = 0; i < kFrames; i++) left[i] = frames[2 * i];
  EXPECT_EQ(left, want);
  EXPECT_GT(*std::max_element(left.begin(), left.end()), 1000) << "the overflows keyed the notes on";
}

// With the right chip made on the card's own thread, the frames are the
// same to the sample: through writes to either chip and to both, calls of
// every length, voices left out of the mix, and calls that want the voices
// apart (made on one thread).
TEST(CardThread, SameFramesAsOneThread) {
  Bus alone(CARD_SBPRO, 0x220), paired(CARD_SBPRO, 0x220);
  card_thread_start(paired.pc->card);
  std::mt19937 rng(17);
  auto pick = [&](unsigned n) { return unsigned(rng() % n); };
  static const uint16_t kPorts[] = {0x220, 0x222, 0x228, 0x388};
  static const size_t kCalls[] = {1, 5, 63, 64, 65, 300, 853, 1024, 4000};
  std::vector<int16_t> frames[2], voices(CARD_VOICE_VALUES * 4000);
  for (int step = 0; step < 400; step++) {
    const uint16_t port = kPorts[pick(4)];
    unsigned reg = 0, val = pick(256);
    switch (pick(6)) {
      case 0: reg = 0x20 + pick(0x16); break;
      case 1: reg = 0x40 + pick(0x16); val &= 0x3F; break;
      case 2: reg = 0x60 + pick(0x16); break;
      case 3: reg = 0xA0 + pick(9); break;
      case 4: reg = 0xB0 + pick(9); val |= 0x20 * pick(2); break;
      default: reg = pick(2) ? 0xC0 + pick(9) : 0xE0 + pick(0x16); break;
    }
    const size_t n = kCalls[pick(std::size(kCalls))];
    const unsigned what = pick(20);
    const uint32_t silent = pick(2) ? 0x2A5 : 0;
    for (Bus* b : {&alone, &paired}) {
      b->port = port;
      b->write(uint8_t(reg), uint8_t(val));
      if (what == 0) card_silence(b->pc->card, silent);
      std::vector<int16_t>& out = frames[b == &paired];
      out.resize(out.size() + 2 * n);
      int16_t* at = out.data() + out.size() - 2 * n;
      if (what == 1)
        pc_clock_voices(*b->pc, n, at, voices.data());
      else
        pc_clock(*b->pc, n, at);
    }
  }
  card_thread_stop(paired.pc->card);
  EXPECT_EQ(paired.pc->card.thread, nullptr);
  ASSERT_EQ(frames[0].size(), frames[1].size());
  EXPECT_TRUE(frames[0] == frames[1]);
  int loudest[2] = {};
  for (size_t i = 0; i < frames[0].size(); i++)
    loudest[i & 1] = std::max(loudest[i & 1], std::abs(int(frames[0][i])));
  EXPECT_GT(loudest[0], 1000);
  EXPECT_GT(loudest[1], 1000);
}

// A tick's writes: mostly a few to either chip or both, now and then more
// than the card's queue holds; and another divisor now and then, so that
// ticks of every length fall in a batch.
struct Ticker {
  Bus bus;
  std::mt19937 rng{29};
  uint64_t ticks = 0;
  uint64_t until = 0;
  std::vector<int16_t> frames;

  explicit Ticker(bool paired) : bus(CARD_SBPRO, 0x220) {
    if (paired) card_thread_start(bus.pc->card);
    pc_setvect(*bus.pc, 0x08, PcVector{tick, this});
    divisor(0x5000);
  }
  ~Ticker() { card_thread_stop(bus.pc->card); }
  void divisor(uint16_t d) {
    pc_outp(*bus.pc, 0x43, 0x36);
    pc_outp(*bus.pc, 0x40, uint8_t(d));
    pc_outp(*bus.pc, 0x40, uint8_t(d >> 8));
  }
  unsigned pick(unsigned n) { return unsigned(rng() % n); }
  static void tick(void* data) {
    Ticker& t = *static_cast<Ticker*>(data);
    static const uint16_t kPorts[] = {0x220, 0x222, 0x228, 0x388};
    const unsigned writes = t.pick(40) == 0 ? 2100 : t.pick(12);
    for (unsigned i = 0; i < writes; i++) {
      t.bus.port = writes > 12 ? 0x222 : kPorts[t.pick(4)];
      switch (t.pick(5)) {
        case 0: t.bus.write(uint8_t(0x20 + t.pick(0x16)), uint8_t(t.pick(256))); break;
        case 3: t.bus.write(uint8_t(0x60 + t.pick(0x16)), uint8_t(t.pick(256) | 0xA0)); break;
        case 1: t.bus.write(uint8_t(0x40 + t.pick(0x16)), uint8_t(t.pick(0x40))); break;
        case 2: t.bus.write(uint8_t(0xA0 + t.pick(9)), uint8_t(t.pick(256))); break;
        default: t.bus.write(uint8_t(0xB0 + t.pick(9)), uint8_t(t.pick(256) | 0x20)); break;
      }
    }
    if (t.pick(30) == 0) t.divisor(t.pick(2) ? 0xFFFF : uint16_t(0x100 + t.pick(0x3000)));
    t.ticks++;
    pc_outp(*t.bus.pc, 0x20, 0x20);
  }
  static bool done(void* data) {
    Ticker& t = *static_cast<Ticker*>(data);
    return t.ticks >= t.until;
  }
  static void sink(void* data, const int16_t* f, size_t n) {
    auto& frames = static_cast<Ticker*>(data)->frames;
    frames.insert(frames.end(), f, f + 2 * n);
  }
};

// With the right chip on the card's thread the clock runs ticks ahead of the
// samples, a batch at a time, and gives the frames a batch late: the same
// frames to the sample, through full queues, ticks of every length, calls
// ended early and voices left out between them; with the thread on a core
// of its own and sharing the caller's (where the caller makes most jobs).
TEST(CardThread, TicksRunAheadSameFrames) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  for (bool one_core : {false, true}) {
    SCOPED_TRACE(one_core ? "one core" : "as many as there are");
    if (one_core) {
      cpu_set_t one;
      CPU_ZERO(&one);
      for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &all)) {
          CPU_SET(c, &one);
          break;
        }
      ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    Ticker alone(false), paired(true);
    ASSERT_NE(paired.bus.pc->card.thread, nullptr);
    std::mt19937 rng(5);
    for (int call = 0; call < 24; call++) {
      const uint64_t ticks = 1 + rng() % 200;
      const uint32_t silent = rng() % 4 == 0 ? 0x2A5 : 0;
      for (Ticker* t : {&alone, &paired}) {
        card_silence(t->bus.pc->card, silent);
        t->until = t->ticks + ticks;
        pc_clock_ticks_until(*t->bus.pc, ticks + 50, Ticker::done, Ticker::sink, t);
      }
      ASSERT_EQ(alone.ticks, paired.ticks);
    }
    sched_setaffinity(0, sizeof all, &all);
    ASSERT_EQ(alone.frames.size(), paired.frames.size());
    EXPECT_TRUE(alone.frames == paired.frames);
    int loudest[2] = {};
    for (size_t i = 0; i < alone.frames.size(); i++)
      loudest[i & 1] = std::max(loudest[i & 1], std::abs(int(alone.frames[i])));
    EXPECT_GT(loudest[0], 1000);
    EXPECT_GT(loudest[1], 1000);
  }
}

}  // namespace
