// A fresh program on a fresh PC for each test, and readers of its screen.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "editor/vordane.h"
#include "screen/keycodes.h"

// A test that runs out of keys switches the PC off instead of hanging: the
// key read then throws PcPowerOff.
inline void no_more_keys(void* host, PcWait) { pc_switch_off(*static_cast<Pc*>(host)); }

struct Views : ::testing::Test {
  std::unique_ptr<Vordane> v = std::make_unique<Vordane>();
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();

  void SetUp() override {
    pc_init(*pc, CARD_NONE, PcHost{no_more_keys, pc.get()});
    v->pc = pc.get();
    driver_init(v->bmus, *pc);
  }

  uint8_t ch(int row, int col) const { return pc->video[row * 160 + col * 2]; }
  uint8_t at(int row, int col) const { return pc->video[row * 160 + col * 2 + 1]; }
  std::string text(int row, int col, int n) const {
    std::string s;
    for (int i = 0; i < n; i++) s += char(ch(row, col + i));
    return s;
  }
  // The attributes of n cells as hex pairs, e.g. "0707".
  std::string attrs(int row, int col, int n) const {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < n; i++) {
      s += hex[at(row, col + i) >> 4];
      s += hex[at(row, col + i) & 15];
    }
    return s;
  }

  void type(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) ASSERT_TRUE(pc_pushkey(*pc, k));
  }
  void type(const std::string& chars) {
    for (char c : chars) ASSERT_TRUE(pc_pushkey(*pc, uint8_t(c)));
  }
};

