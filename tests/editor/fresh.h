// A fresh editor on a fresh PC for each test: the empty song, the CPU held
// by the test, and keys queued for the program code that reads more of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace fresh {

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

}  // namespace fresh
