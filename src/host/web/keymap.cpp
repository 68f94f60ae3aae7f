// Browser keys to BIOS key codes.
#include "host/web/keymap.h"

#include <cstring>

#include "host/host.h"
#include "screen/keycodes.h"

namespace {

// The keys that type characters, by position: the PC's scan code and the
// letter the key bears on a US keyboard (for Alt and Ctrl when the user's
// layout puts no Latin letter on it).
struct Position {
  const char* code;
  uint8_t scan;
  char us;
};

const Position MAIN_KEYS[] = {
    {"Digit1", 0x02, '1'}, {"Digit2", 0x03, '2'}, {"Digit3", 0x04, '3'}, {"Digit4", 0x05, '4'},
    {"Digit5", 0x06, '5'}, {"Digit6", 0x07, '6'}, {"Digit7", 0x08, '7'}, {"Digit8", 0x09, '8'},
    {"Digit9", 0x0A, '9'}, {"Digit0", 0x0B, '0'}, {"Minus", 0x0C, '-'}, {"Equal", 0x0D, '='},
    {"KeyQ", 0x10, 'q'}, {"KeyW", 0x11, 'w'}, {"KeyE", 0x12, 'e'}, {"KeyR", 0x13, 'r'},
    {"KeyT", 0x14, 't'}, {"KeyY", 0x15, 'y'}, {"KeyU", 0x16, 'u'}, {"KeyI", 0x17, 'i'},
    {"KeyO", 0x18, 'o'}, {"KeyP", 0x19, 'p'}, {"BracketLeft", 0x1A, '['}, {"BracketRight", 0x1B, ']'},
    {"KeyA", 0x1E, 'a'}, {"KeyS", 0x1F, 's'}, {"KeyD", 0x20, 'd'}, {"KeyF", 0x21, 'f'},
    {"KeyG", 0x22, 'g'}, {"KeyH", 0x23, 'h'}, {"KeyJ", 0x24, 'j'}, {"KeyK", 0x25, 'k'},
    {"KeyL", 0x26, 'l'}, {"Semicolon", 0x27, ';'}, {"Quote", 0x28, '\''}, {"Backquote", 0x29, '`'},
    {"Backslash", 0x2B, '\\'}, {"IntlBackslash", 0x56, '\\'}, {"KeyZ", 0x2C, 'z'}, {"KeyX", 0x2D, 'x'},
    {"KeyC", 0x2E, 'c'}, {"KeyV", 0x2F, 'v'}, {"KeyB", 0x30, 'b'}, {"KeyN", 0x31, 'n'},
    {"KeyM", 0x32, 'm'}, {"Comma", 0x33, ','}, {"Period", 0x34, '.'}, {"Slash", 0x35, '/'},
    {"IntlRo", 0x73, 0}, {"IntlYen", 0x7D, 0},
};

// Keys whose code does not depend on the modifiers.
struct FixedKey {
  const char* code;
  uint16_t bios;
};

const FixedKey FIXED_KEYS[] = {
    {"ArrowUp", KEY_UP},          {"ArrowDown", KEY_DOWN},          {"ArrowLeft", KEY_LEFT},
    {"ArrowRight", KEY_RIGHT},    {"PageUp", KEY_PGUP},             {"PageDown", KEY_PGDN},
    {"Home", KEY_HOME},           {"End", KEY_END},                 {"Insert", KEY_INS},
    {"Delete", KEY_DEL},          {"Enter", KEY_ENTER},             {"Escape", KEY_ESC},
    {"Backspace", KEY_BACKSPACE}, {"Space", KEY_SPACE},             {"NumpadMultiply", KEY_PAD_STAR},
    {"NumpadSubtract", KEY_PAD_MINUS}, {"NumpadAdd", KEY_PAD_PLUS}, {"NumpadDivide", KEY_PAD_SLASH},
    {"NumpadEnter", KEY_ENTER},
};

// The keypad's digits: a digit with NumLock (Shift turns it round), else the
// cursor key printed on it.
const Position PAD_KEYS[] = {
    {"Numpad7", 0x47, '7'}, {"Numpad8", 0x48, '8'}, {"Numpad9", 0x49, '9'}, {"Numpad4", 0x4B, '4'},
    {"Numpad5", 0x4C, '5'}, {"Numpad6", 0x4D, '6'}, {"Numpad1", 0x4F, '1'}, {"Numpad2", 0x50, '2'},
    {"Numpad3", 0x51, '3'}, {"Numpad0", 0x52, '0'}, {"NumpadDecimal", 0x53, '.'},
};

// The one code point of a UTF-8 text, or 0 when it holds none or more.
char32_t only_char(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  char32_t c;
  int more;
  if (p[0] < 0x80) {
    c = p[0];
    more = 0;
  } else if ((p[0] & 0xE0) == 0xC0) {
    c = p[0] & 0x1F;
    more = 1;
  } else if ((p[0] & 0xF0) == 0xE0) {
    c = p[0] & 0x0F;
    more = 2;
  } else if ((p[0] & 0xF8) == 0xF0) {
    c = p[0] & 0x07;
    more = 3;
  } else {
    return 0;
  }
  for (int i = 1; i <= more; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (p[i] & 0x3F);
  }
  return p[more + 1] == 0 ? c : 0;
}

const Position* position_of(const Position* table, size_t n, const char* code) {
  for (size_t i = 0; i < n; i++)
    if (std::strcmp(table[i].code, code) == 0) return &table[i];
  return nullptr;
}

// The letter on the key: what the layout types when it is a Latin letter,
// else the US letter of the position; 0 when neither is a letter.
char letter_of(const char* key, const Position* at) {
  char32_t c = only_char(key);
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  if (c >= 'a' && c <= 'z') return char(c);
  if (at && at->us >= 'a' && at->us <= 'z') return at->us;
  return 0;
}

}  // namespace

uint8_t web_key_place(const char* code, unsigned mods) {
  if (mods & (WEB_CTRL | WEB_ALT | WEB_ALTGR)) return 0;
  const Position* at = position_of(MAIN_KEYS, std::size(MAIN_KEYS), code);
  if (at == nullptr) return code && std::strcmp(code, "Space") == 0 ? ' ' : 0;
  if (!(mods & WEB_SHIFT)) return uint8_t(at->us);
  return at->us >= 'a' && at->us <= 'z' ? uint8_t(at->us - 'a' + 'A') : 0;
}

uint16_t web_bios_key(const char* key, const char* code, unsigned mods) {
  bool shift = mods & WEB_SHIFT, altgr = mods & WEB_ALTGR;
  bool ctrl = !altgr && (mods & WEB_CTRL), alt = !altgr && (mods & WEB_ALT);
  if (std::strcmp(code, "Tab") == 0) return shift ? KEY_SHIFT_TAB : KEY_TAB;
  // Shift or Alt with Left and Right stretch the block over voices.
  if ((shift || alt) && std::strcmp(code, "ArrowLeft") == 0) return KEY_SHIFT_LEFT;
  if ((shift || alt) && std::strcmp(code, "ArrowRight") == 0) return KEY_SHIFT_RIGHT;
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = code[2] == 0 ? code[1] - '0' : (code[1] == '1' && code[2] == '0' && code[3] == 0) ? 10 : 0;
    if (n == 0) return 0;  // F11 and on are the browser's
    uint16_t first = alt ? KEY_ALT_F1 : ctrl ? KEY_CTRL_F1 : shift ? KEY_SHIFT_F1 : KEY_F1;
    return uint16_t(first + ((n - 1) << 8));
  }
  if (const Position* k = position_of(PAD_KEYS, std::size(PAD_KEYS), code))
    return bool(mods & WEB_NUMLOCK) != shift ? uint16_t(k->scan << 8 | uint8_t(k->us)) : uint16_t(k->scan << 8);
  for (const FixedKey& k : FIXED_KEYS)
    if (std::strcmp(k.code, code) == 0) return k.bios;
  const Position* at = position_of(MAIN_KEYS, std::size(MAIN_KEYS), code);
  if (alt || ctrl) {
    char letter = letter_of(key, at);
    if (letter == 0) return 0;
    uint16_t us = key_of_char(uint8_t(letter));
    return alt ? uint16_t(us & 0xFF00) : uint16_t((us & 0xFF00) | (letter - 'a' + 1));
  }
  char32_t c = only_char(key);
  int ch = c ? cp437_of_typed(c) : -1;
  return ch < 0 ? 0 : key_of_typed(uint8_t(ch), at ? at->scan : 0);
}
