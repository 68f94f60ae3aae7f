// BIOS key codes of a US keyboard for the hosts: Alt and Ctrl keys, control
// characters, the key script's names.
#include <cstring>

#include "host/host.h"
#include "screen/keycodes.h"

namespace {

struct NamedKey {
  const char* name;
  uint16_t code;
};

const NamedKey NAMED[] = {
    {"F1", KEY_F1},       {"F2", KEY_F2},       {"F3", KEY_F3},     {"F4", KEY_F4},
    {"F5", KEY_F5},       {"F6", KEY_F6},       {"F7", KEY_F7},     {"F8", KEY_F8},
    {"F9", KEY_F9},       {"F10", KEY_F10},     {"F11", KEY_F11},   {"F12", KEY_F12},
    {"Up", KEY_UP},       {"Down", KEY_DOWN},
    {"Left", KEY_LEFT},   {"Right", KEY_RIGHT}, {"PgUp", KEY_PGUP}, {"PgDn", KEY_PGDN},
    {"Home", KEY_HOME},   {"End", KEY_END},     {"Ins", KEY_INS},   {"Del", KEY_DEL},
    {"Enter", KEY_ENTER}, {"Esc", KEY_ESC},     {"Tab", KEY_TAB},   {"ShiftTab", KEY_SHIFT_TAB},
    {"Backspace", KEY_BACKSPACE}, {"Space", KEY_SPACE},
    {"Shift-Left", KEY_SHIFT_LEFT}, {"Shift-Right", KEY_SHIFT_RIGHT},
    {"Alt-F5", KEY_ALT_F5}, {"Ctrl-F5", KEY_CTRL_F5}, {"Alt-F6", KEY_ALT_F6}, {"Ctrl-F6", KEY_CTRL_F6},
};

}  // namespace

uint16_t key_of_alt(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return 0;
  return uint16_t(key_of_char(uint8_t(letter)) & 0xFF00);
}

uint16_t key_of_typed(uint8_t c, uint8_t scan) {
  uint16_t us = c >= ' ' && c < 127 ? key_of_char(c) : 0;
  return us != 0 ? us : uint16_t(scan << 8 | c);
}

uint16_t key_of_ctrl(char letter) {
  uint16_t alt = key_of_alt(letter);
  return alt ? uint16_t(alt | ((letter | 0x20) - 'a' + 1)) : 0;
}

// Ctrl with the key that types the character 0x40 above: '@' on the 2 key,
// the letters, '\\', ']', '^' on the 6 key, '_' on the minus key. Escape is
// a key of its own.
uint16_t key_of_control(unsigned char c) {
  if (c >= 0x20 || c == 0x1B) return 0;
  return uint16_t((key_of_char(uint8_t(c + 0x40)) & 0xFF00) | c);
}

bool key_of_name(const std::string& name, uint16_t* code) {
  for (const NamedKey& k : NAMED)
    if (name == k.name) {
      *code = k.code;
      return true;
    }
  return false;
}
