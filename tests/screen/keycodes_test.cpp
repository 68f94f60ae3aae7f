// The named key codes and the code a US keyboard gives a character: the
// editor compares some keys by their whole code, so a wrong scan code makes
// a key that cannot be typed.
#include <gtest/gtest.h>

#include "screen/keycodes.h"

namespace {

// A code holds the scan code in its high byte and the character in its low byte, so 'y' (0x79) is
// 0x1579. A newline is the exception among the characters with a key: it shares Enter's 0x1C0D.
// Characters with no key, such as 0x7F, must give 0.
TEST(KeyCodes, KeyOfCharGivesTheUsKeyboardsCode) {
  const struct {
    unsigned char c;
    uint16_t code;
  } cases[] = {
      {'y', 0x1579},  {'n', 0x316E},  {'.', 0x342E}, {'[', 0x1A5B}, {'{', 0x1A7B}, {']', 0x1B5D},
      {'}', 0x1B7D},  {';', 0x273B},  {'\'', 0x2827}, {'`', 0x2960}, {'1', 0x0231}, {'\\', 0x2B5C},
      {'|', 0x2B7C},  {'Z', 0x2C5A},  {'*', 0x092A}, {' ', 0x3920}, {'\r', 0x1C0D}, {'\n', 0x1C0D},
      {0x1B, 0x011B}, {'\b', 0x0E08}, {'\t', 0x0F09}, {0x01, 0},     {0x7F, 0},      {0x80, 0},
  };
  for (const auto& k : cases) EXPECT_EQ(key_of_char(k.c), k.code) << int(k.c);
}

TEST(KeyCodes, EveryPrintableCharacterHasAKeyOfItsOwnCharacter) {
  // The range stops at 0x7E because 0x7F is expected to have no key.
  for (int c = 0x20; c < 0x7F; c++) {
    uint16_t code = key_of_char(uint8_t(c));
    EXPECT_EQ(code & 0xFF, c) << char(c);
    EXPECT_NE(code >> 8, 0) << char(c);
  }
  // Subtracting 32 turns a lower case letter into its capital. Shift changes the low byte but must
  // leave the scan code alone.
  for (char c = 'a'; c <= 'z'; c++) EXPECT_EQ(key_of_char(uint8_t(c)) >> 8, key_of_char(uint8_t(c - 32)) >> 8) << c;
}

TEST(KeyCodes, AltAndCtrlLettersCarryTheLettersScanCode) {
  const uint16_t alt[26] = {KEY_ALT_A, KEY_ALT_B, KEY_ALT_C, KEY_ALT_D, KEY_ALT_E, KEY_ALT_F, KEY_ALT_G,
                            KEY_ALT_H, KEY_ALT_I, KEY_ALT_J, KEY_ALT_K, KEY_ALT_L, KEY_ALT_M, KEY_ALT_N,
                            KEY_ALT_O, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_R, KEY_ALT_S, KEY_ALT_T, KEY_ALT_U,
                            KEY_ALT_V, KEY_ALT_W, KEY_ALT_X, KEY_ALT_Y, KEY_ALT_Z};
  const uint16_t ctrl[26] = {KEY_CTRL_A, KEY_CTRL_B, KEY_CTRL_C, KEY_CTRL_D, KEY_CTRL_E, KEY_CTRL_F, KEY_CTRL_G,
                             KEY_CTRL_H, KEY_CTRL_I, KEY_CTRL_J, KEY_CTRL_K, KEY_CTRL_L, KEY_CTRL_M, KEY_CTRL_N,
                             KEY_CTRL_O, KEY_CTRL_P, KEY_CTRL_Q, KEY_CTRL_R, KEY_CTRL_S, KEY_CTRL_T, KEY_CTRL_U,
                             KEY_CTRL_V, KEY_CTRL_W, KEY_CTRL_X, KEY_CTRL_Y, KEY_CTRL_Z};
  for (int i = 0; i < 26; i++) {
    // An Alt code is the bare scan code with a zero low byte; a Ctrl code adds the letter's place
    // in the alphabet, so Z gives 0x2C00 | 26 = 0x2C1A.
    uint16_t scan = key_of_char(uint8_t('a' + i)) & 0xFF00;
    EXPECT_EQ(alt[i], scan) << char('A' + i);
    EXPECT_EQ(ctrl[i], scan | (i + 1)) << char('A' + i);
  }
  // Literal values, since the loop above only shows that the constants agree with key_of_char.
  EXPECT_EQ(KEY_ALT_X, 0x2D00);
  EXPECT_EQ(KEY_CTRL_Z, 0x2C1A);
  EXPECT_EQ(KEY_CTRL_Y, 0x1519);
}

}  // namespace
