// BIOS key codes: the scan code in the high byte, the character in the low
// byte (0 for function, cursor and Alt keys). Plain values with no
// dependencies, so that every layer above the PC, the hosts and the tests
// may name keys alike.
#pragma once

#include <cstdint>

enum Key : uint16_t {
  KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00, KEY_F5 = 0x3F00,
  KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200, KEY_F9 = 0x4300, KEY_F10 = 0x4400,
  KEY_F11 = 0x8500, KEY_F12 = 0x8600,
  // F1..F10 with Shift, Ctrl or Alt: each a run of ten scan codes from these.
  KEY_SHIFT_F1 = 0x5400, KEY_CTRL_F1 = 0x5E00, KEY_ALT_F1 = 0x6800,
  KEY_CTRL_F5 = 0x6200, KEY_CTRL_F6 = 0x6300, KEY_ALT_F5 = 0x6C00, KEY_ALT_F6 = 0x6D00,

  KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00,
  KEY_PGUP = 0x4900, KEY_PGDN = 0x5100, KEY_HOME = 0x4700, KEY_END = 0x4F00,
  KEY_INS = 0x5200, KEY_DEL = 0x5300,
  // Alt-Left's and Alt-Right's codes: an arrow's own code is the same with
  // Shift as without.
  KEY_SHIFT_LEFT = 0x9B00, KEY_SHIFT_RIGHT = 0x9D00,

  KEY_ENTER = 0x1C0D, KEY_ESC = 0x011B, KEY_TAB = 0x0F09, KEY_SHIFT_TAB = 0x0F00,
  KEY_BACKSPACE = 0x0E08, KEY_SPACE = 0x3920,

  // The keypad keys that have no cursor key on them. The hosts give keypad
  // Enter as Enter, which the program takes wherever Enter counts.
  KEY_PAD_STAR = 0x372A, KEY_PAD_MINUS = 0x4A2D, KEY_PAD_PLUS = 0x4E2B, KEY_PAD_SLASH = 0xE02F,
  KEY_PAD_ENTER = 0xE00D,

  KEY_ALT_A = 0x1E00, KEY_ALT_B = 0x3000, KEY_ALT_C = 0x2E00, KEY_ALT_D = 0x2000, KEY_ALT_E = 0x1200,
  KEY_ALT_F = 0x2100, KEY_ALT_G = 0x2200, KEY_ALT_H = 0x2300, KEY_ALT_I = 0x1700, KEY_ALT_J = 0x2400,
  KEY_ALT_K = 0x2500, KEY_ALT_L = 0x2600, KEY_ALT_M = 0x3200, KEY_ALT_N = 0x3100, KEY_ALT_O = 0x1800,
  KEY_ALT_P = 0x1900, KEY_ALT_Q = 0x1000, KEY_ALT_R = 0x1300, KEY_ALT_S = 0x1F00, KEY_ALT_T = 0x1400,
  KEY_ALT_U = 0x1600, KEY_ALT_V = 0x2F00, KEY_ALT_W = 0x1100, KEY_ALT_X = 0x2D00, KEY_ALT_Y = 0x1500,
  KEY_ALT_Z = 0x2C00,

  // Ctrl with a letter: the letter's scan code, the character 1 to 26.
  KEY_CTRL_A = 0x1E01, KEY_CTRL_B = 0x3002, KEY_CTRL_C = 0x2E03, KEY_CTRL_D = 0x2004, KEY_CTRL_E = 0x1205,
  KEY_CTRL_F = 0x2106, KEY_CTRL_G = 0x2207, KEY_CTRL_H = 0x2308, KEY_CTRL_I = 0x1709, KEY_CTRL_J = 0x240A,
  KEY_CTRL_K = 0x250B, KEY_CTRL_L = 0x260C, KEY_CTRL_M = 0x320D, KEY_CTRL_N = 0x310E, KEY_CTRL_O = 0x180F,
  KEY_CTRL_P = 0x1910, KEY_CTRL_Q = 0x1011, KEY_CTRL_R = 0x1312, KEY_CTRL_S = 0x1F13, KEY_CTRL_T = 0x1414,
  KEY_CTRL_U = 0x1615, KEY_CTRL_V = 0x2F16, KEY_CTRL_W = 0x1117, KEY_CTRL_X = 0x2D18, KEY_CTRL_Y = 0x1519,
  KEY_CTRL_Z = 0x2C1A,
};

// The main keys of a US keyboard: scan code, unshifted and shifted
// character.
struct KeyCap {
  uint8_t scan;
  char plain;
  char shifted;
};

inline constexpr KeyCap KEYCAPS[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'},  {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

// The code a US keyboard gives for a character: the scan code of the key
// that types it and the character ('y' = 0x1579, '.' = 0x342E); Enter, Esc,
// Backspace and Tab for their control characters; 0 when no key types it.
// Constant, so that a switch may name a key by its character.
constexpr uint16_t key_of_char(unsigned char c) {
  switch (c) {
    case '\r':
    case '\n':
      return KEY_ENTER;
    case 0x1B:
      return KEY_ESC;
    case '\b':
      return KEY_BACKSPACE;
    case '\t':
      return KEY_TAB;
  }
  for (const KeyCap& k : KEYCAPS)
    if (k.plain == char(c) || k.shifted == char(c)) return uint16_t(k.scan << 8 | c);
  return 0;
}
