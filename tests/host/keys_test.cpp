// The hosts' key codes: the key script's names and the terminal's control
// characters, against the codes the BIOS gives.
#include <gtest/gtest.h>

#include "host/host.h"

namespace {

TEST(HostKeys, KeyScriptNamesGiveTheirBiosCodes) {
  const struct {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"F1", 0x3B00},   {"F2", 0x3C00},   {"F3", 0x3D00},      {"F4", 0x3E00},    {"F5", 0x3F00},
      {"F6", 0x4000},   {"F7", 0x4100},   {"F8", 0x4200},      {"F9", 0x4300},    {"F10", 0x4400},
      {"F11", 0x8500},  {"F12", 0x8600},  {"Up", 0x4800},      {"Down", 0x5000},  {"Left", 0x4B00},
      {"Right", 0x4D00}, {"PgUp", 0x4900}, {"PgDn", 0x5100},    {"Home", 0x4700},  {"End", 0x4F00},
      {"Ins", 0x5200},  {"Del", 0x5300},  {"Enter", 0x1C0D},   {"Esc", 0x011B},   {"Tab", 0x0F09},
      {"ShiftTab", 0x0F00}, {"Backspace", 0x0E08}, {"Space", 0x3920}, {"Shift-Left", 0x9B00}, {"Shift-Right", 0x9D00},
  };
  for (const auto& k : cases) {
    uint16_t code = 0;
    EXPECT_TRUE(key_of_name(k.name, &code)) << k.name;
    EXPECT_EQ(code, k.code) << k.name;
  }
  uint16_t code = 0;
  EXPECT_FALSE(key_of_name("up", &code));
}

TEST(HostKeys, ControlCharactersAreCtrlWithTheirKey) {
  const struct {
    unsigned char c;
    uint16_t code;
  } cases[] = {
      {0x00, 0x0300}, {0x01, 0x1E01}, {0x19, 0x1519}, {0x1A, 0x2C1A}, {0x1B, 0},
      {0x1C, 0x2B1C}, {0x1D, 0x1B1D}, {0x1E, 0x071E}, {0x1F, 0x0C1F}, {0x20, 0}, {'a', 0},
  };
  for (const auto& k : cases) EXPECT_EQ(key_of_control(k.c), k.code) << int(k.c);
}

}  // namespace
