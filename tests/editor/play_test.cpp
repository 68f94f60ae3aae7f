// The play commands on the two-chip card in virtual time: the tracer steps
// as the driver plays, the notes sound at their rows on the chip of their
// voice, and play leaves the editor where it stood.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

struct KeyOn {
  int chip;  // 0 left, 1 right
  uint64_t sample;
  bool operator==(const KeyOn&) const = default;
};

struct Play : ::testing::Test {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  std::unique_ptr<Vordane> v = std::make_unique<Vordane>();
  std::vector<std::function<void()>> steps;  // one for each key the program waits for
  size_t step = 0;
  std::vector<PcBusRecord> rec;
  uint64_t start_tick = 0;

  static void wait(void* data, PcWait) {
    Play& t = *static_cast<Play*>(data);
    if (t.step >= t.steps.size()) throw PcPowerOff{};
    t.steps[t.step++]();
  }

  void SetUp() override {
    pc_init(*pc, CARD_SBPRO, PcHost{wait, this});
    v = newprogram(*pc);
    pc_cpu_take(*pc);
    install_bmus(v->bmus, 2);
    // An instrument that sounds, in slot 0.
    const uint8_t piano[11] = {0x00, 0x01, 0x10, 0xF0, 0x01, 0x00, 0x11, 0x00, 0xF0, 0x03, 0x00};
    std::memcpy(v->ins[0], piano, 11);
  }
  void TearDown() override {
    uninstall_bmus(v->bmus);
    pc_cpu_give(*pc);
  }

  void note(int voice, int row, uint8_t n) {
    uint8_t* c = &v->pat[voice * 96 + row * 3];
    c[0] = n;
    c[1] = 0;
  }
  void store(uint8_t p) {
    v->PAT = p;
    putpattern(*v);
  }
  void ticks(uint64_t n) { pc_clock_ticks(*pc, n, nullptr, nullptr); }
  void begin() {
    start_tick = pc->ticks;
    rec.clear();
    pc->recorder = &rec;
  }
  // The sample at which the n-th tick of play falls.
  uint64_t tick_sample(uint64_t n) { return ((start_tick + n) * 20480 + 23) / 24; }
  std::vector<KeyOn> keyons() {
    std::vector<KeyOn> out;
    uint8_t index[2] = {0, 0};
    for (const PcBusRecord& r : rec) {
      if (!r.write || (r.port != 0x220 && r.port != 0x221 && r.port != 0x222 && r.port != 0x223)) continue;
      int chip = (r.port - 0x220) / 2;
      if ((r.port & 1) == 0)
        index[chip] = r.value;
      else if (index[chip] >= 0xB0 && index[chip] <= 0xB8 && (r.value & 0x20))
        out.push_back(KeyOn{chip, r.sample});
    }
    return out;
  }
};

TEST_F(Play, SongStepsRowsAndEntriesAsTheDriverPlays) {
  // Entry 0: pattern 0, 16 rows; entry 1: pattern 1, 32 rows.
  note(1, 0, 0x30);
  store(1);
  std::memset(v->pat, 0xFF, sizeof v->pat);
  v->PAT = 0;
  v->ord[0] = 0;
  v->ord[1] = 1;
  note(0, 0, 0x40);
  note(1, 1, 0x42);
  note(0, 2, 0x44);
  v->JUMP = 15;
  v->TRAK = 5;
  v->ORD = 3;
  v->CV = 2;

  steps.push_back([&] {
    begin();
    EXPECT_EQ(v->TRAK, 0);
    ticks(6);
    EXPECT_EQ(v->TRAK, 0);
    ticks(1);
    EXPECT_EQ(v->TRAK, 1) << "a row every TEMPO ticks";
    ticks(7 * 14);
    EXPECT_EQ(v->TRAK, 15);
    EXPECT_EQ(v->ORD, 0);
    ticks(7);
    EXPECT_EQ(v->ORD, 1) << "the next entry follows a pattern of 16 rows";
    EXPECT_EQ(v->PAT, 1);
    EXPECT_EQ(v->TRAK, 0);
    ticks(7 * 32);
    EXPECT_EQ(v->ORD, 0) << "the end of the song goes back to entry 0";
    EXPECT_EQ(v->PAT, 0);
    EXPECT_EQ(v->pat[0], 0x40);
    pc_pushkey(*pc, key_of_char('e'));  // stops play and does nothing else
  });
  playwhole(*v);

  EXPECT_EQ(v->PAT, 0);
  EXPECT_EQ(v->ORD, 3);
  EXPECT_EQ(v->TRAK, 5);
  EXPECT_EQ(v->pat[2 * 96 + 5 * 3], 0xFF) << "the stopping key entered no note";
  EXPECT_EQ(v->pat[0], 0x40) << "the pattern buffer holds the editor's pattern again";
  EXPECT_EQ(v->JUMP, 15);

  // Each note sounds at its row's tick: row r of the first pattern at tick
  // 1 + 7r, even voices on the left chip and odd voices on the right. (The
  // tracer shows a row from the tick before: it counts TEMPO ticks from the
  // start, the driver reads the first row at the first tick.)
  std::vector<KeyOn> want = {{0, tick_sample(1)}, {1, tick_sample(8)}, {0, tick_sample(15)},
                             {1, tick_sample(1 + 7 * 16)}};
  EXPECT_EQ(keyons(), want);
}

TEST_F(Play, PatternLoopsAndComesBackWhole) {
  v->PAT = 3;
  v->JUMP = 3;
  v->JUMPT = 5;
  v->TEMPO = 2;
  note(4, 0, 0x50);
  steps.push_back([&] {
    begin();
    EXPECT_EQ(v->ord[0], 3);
    ticks(2 * 3);
    EXPECT_EQ(v->TRAK, 3);
    ticks(2);
    EXPECT_EQ(v->TRAK, 0) << "the pattern plays over and over";
    EXPECT_EQ(v->ORD, 0);
    EXPECT_EQ(v->PAT, 3);
    ticks(2 * 8);
    pc_pushkey(*pc, KEY_F5);  // only stops
  });
  playpattern(*v);
  EXPECT_EQ(v->ord[0], 255) << "the empty order list is empty again";
  EXPECT_EQ(v->JUMPT, 5);
  EXPECT_EQ(v->PAT, 3);
  EXPECT_EQ(step, 1u) << "F5 did not start another play";
  std::vector<KeyOn> on = keyons();
  ASSERT_EQ(on.size(), 3u);
  EXPECT_EQ(on[1].sample, tick_sample(1 + 2 * 4));
}

// A song file may carry a tempo above 15: rows then last that many ticks,
// on the screen and in the sound alike.
TEST_F(Play, TempoAbove15PlaysThatManyTicksARow) {
  v->ord[0] = 0;
  v->TEMPO = 200;
  note(0, 0, 0x40);
  note(0, 1, 0x42);
  steps.push_back([&] {
    begin();
    ticks(199);
    EXPECT_EQ(v->TRAK, 0);
    ticks(1);
    EXPECT_EQ(v->TRAK, 1);
    ticks(2);
    pc_pushkey(*pc, KEY_ESC);
  });
  playwhole(*v);
  std::vector<KeyOn> want = {{0, tick_sample(1)}, {0, tick_sample(201)}};
  EXPECT_EQ(keyons(), want);
}

TEST_F(Play, TracerFollowsTheDriverOffTheOrderList) {
  struct Case {
    const char* what;
    uint8_t ord[3];
    uint8_t cursor, jumpt;
    uint8_t ord_after_pattern;  // where play goes after the first pattern
  };
  const Case cases[] = {
      {"F7 on an entry behind a 255 starts at entry 0", {2, 255, 7}, 2, 255, 0},
      {"a jump past the order length goes to entry 0", {0, 1, 255}, 0, 9, 0},
      {"a jump inside the order list", {0, 1, 255}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    TearDown();
    step = 0;
    steps.clear();
    SetUp();
    std::memcpy(v->ord, c.ord, 3);
    v->PAT = c.ord[0];
    v->JUMP = 0;
    v->JUMPT = c.jumpt;
    v->ORD = c.cursor;
    v->TEMPO = 1;
    putpattern(*v);
    steps.push_back([&] {
      EXPECT_EQ(v->ORD, 0) << c.what;
      ticks(1);
      EXPECT_EQ(v->ORD, c.ord_after_pattern) << c.what;
      ticks(1);
      EXPECT_EQ(v->bmus.ORDIDX, c.ord_after_pattern) << c.what;
      pc_pushkey(*pc, KEY_ESC);
    });
    playorder(*v);
    EXPECT_EQ(v->ORD, c.cursor) << c.what;
  }
}

TEST_F(Play, RefusedStoreKeepsTheEdits) {
  v->ord[0] = 0;
  v->SIZE = SIZELIMIT + 1;
  note(0, 7, 0x33);
  steps.push_back([&] {
    ticks(20);
    pc_pushkey(*pc, KEY_ESC);
  });
  playwhole(*v);
  EXPECT_EQ(v->pat[7 * 3], 0x33) << "the unstored edit is back after play";
}

}  // namespace
