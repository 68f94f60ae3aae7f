// A fresh editor on a fresh PC for each test: the empty song, the CPU held
// by the test, and keys queued for the program code that reads more of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/modes.h"
#include "editor/vordane.h"

namespace fresh {

constexpr uint16_t UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00, TAB = 0x0F09,
                   SHIFTTAB = 0x0F00, PGUP = 0x4900, PGDN = 0x5100, HOME = 0x4700, END = 0x4F00,
                   INS = 0x5200, DEL = 0x5300, ENTER = 0x1C0D, ESC = 0x011B, SPACE = 0x3920,
                   F8 = 0x4200, YES = 0x1579, NO = 0x316E;

// A program that waits for a key nobody queued ends the test instead of
// hanging it; waits for a tick let one pass.
inline void hostwait(void* host, PcWait what) {
  Pc& pc = *static_cast<Pc*>(host);
  if (what == PC_WAIT_TICK)
    pc_clock_ticks(pc, 1, nullptr, nullptr);
  else
    pc_switch_off(pc);
}

struct Editing : ::testing::Test {
  std::unique_ptr<Vordane> v = std::make_unique<Vordane>();
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();

  void start(CardKind card) {
    pc_init(*pc, card, PcHost{hostwait, pc.get()});
    pc_cpu_take(*pc);
    v = newprogram(*pc);
    if (card != CARD_NONE) install_bmus(v->bmus, 2);
    setupscreen(*v);
  }
  void SetUp() override { start(CARD_NONE); }
  void TearDown() override { pc_cpu_give(*pc); }

  // Queues the keys that the next command reads for itself.
  void queue(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(pc_pushkey(*pc, k));
  }

  uint8_t* cell(int voice, int row) { return &v->pat[voice * 96 + row * 3]; }
  uint8_t ch(int row, int col) const { return pc->video[row * 160 + col * 2]; }
};

// The character key as the keyboard gives it, scan code included.
inline uint16_t typed(char c) {
  static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
  static const int first[] = {0x02, 0x10, 0x1E, 0x2C};
  for (int r = 0; r < 4; r++)
    for (int i = 0; rows[r][i]; i++)
      if (rows[r][i] == c) return uint16_t((first[r] + i) << 8 | uint8_t(c));
  return uint8_t(c);
}

}  // namespace fresh
