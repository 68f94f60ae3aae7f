/*
 * Turns SDL key presses and characters of text into 16-bit key codes, the scan code in the high
 * byte and the character in the low one. A press is tried against Tab, the block arrows, the
 * function keys, the keypad, the fixed keys and the main keys in turn, and the first match
 * decides, so the order of the tests matters. On a main key, Alt or Ctrl picks a letter; otherwise
 * the typed text is decoded from UTF-8 and mapped to code page 437. The tables are constant, and
 * nothing is remembered between calls.
 */
#include "host/sdl/keys.h"

#include "host/host.h"
#include "screen/keycodes.h"

namespace {

// The main keys by place: the PC's scan code and the letter or character a
// US keyboard has there.
struct PcKey {
  SDL_Scancode sdl;
  uint8_t scan;
  char plain;
};

// Letters stand in lower case, since is_letter takes only a to z and the Ctrl arithmetic counts
// from 'a'.
const PcKey MAIN_KEYS[] = {
    {SDL_SCANCODE_1, 0x02, '1'}, {SDL_SCANCODE_2, 0x03, '2'}, {SDL_SCANCODE_3, 0x04, '3'},
    {SDL_SCANCODE_4, 0x05, '4'}, {SDL_SCANCODE_5, 0x06, '5'}, {SDL_SCANCODE_6, 0x07, '6'},
    {SDL_SCANCODE_7, 0x08, '7'}, {SDL_SCANCODE_8, 0x09, '8'}, {SDL_SCANCODE_9, 0x0A, '9'},
    {SDL_SCANCODE_0, 0x0B, '0'}, {SDL_SCANCODE_MINUS, 0x0C, '-'}, {SDL_SCANCODE_EQUALS, 0x0D, '='},
    {SDL_SCANCODE_Q, 0x10, 'q'}, {SDL_SCANCODE_W, 0x11, 'w'}, {SDL_SCANCODE_E, 0x12, 'e'},
    {SDL_SCANCODE_R, 0x13, 'r'}, {SDL_SCANCODE_T, 0x14, 't'}, {SDL_SCANCODE_Y, 0x15, 'y'},
    {SDL_SCANCODE_U, 0x16, 'u'}, {SDL_SCANCODE_I, 0x17, 'i'}, {SDL_SCANCODE_O, 0x18, 'o'},
    {SDL_SCANCODE_P, 0x19, 'p'}, {SDL_SCANCODE_LEFTBRACKET, 0x1A, '['}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']'},
    {SDL_SCANCODE_A, 0x1E, 'a'}, {SDL_SCANCODE_S, 0x1F, 's'}, {SDL_SCANCODE_D, 0x20, 'd'},
    {SDL_SCANCODE_F, 0x21, 'f'}, {SDL_SCANCODE_G, 0x22, 'g'}, {SDL_SCANCODE_H, 0x23, 'h'},
    {SDL_SCANCODE_J, 0x24, 'j'}, {SDL_SCANCODE_K, 0x25, 'k'}, {SDL_SCANCODE_L, 0x26, 'l'},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';'}, {SDL_SCANCODE_APOSTROPHE, 0x28, '\''}, {SDL_SCANCODE_GRAVE, 0x29, '`'},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\'}, {SDL_SCANCODE_NONUSHASH, 0x2B, '\\'},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\'}, {SDL_SCANCODE_Z, 0x2C, 'z'}, {SDL_SCANCODE_X, 0x2D, 'x'},
    {SDL_SCANCODE_C, 0x2E, 'c'}, {SDL_SCANCODE_V, 0x2F, 'v'}, {SDL_SCANCODE_B, 0x30, 'b'},
    {SDL_SCANCODE_N, 0x31, 'n'}, {SDL_SCANCODE_M, 0x32, 'm'}, {SDL_SCANCODE_COMMA, 0x33, ','},
    {SDL_SCANCODE_PERIOD, 0x34, '.'}, {SDL_SCANCODE_SLASH, 0x35, '/'}, {SDL_SCANCODE_SPACE, 0x39, ' '},
};

// Keys whose code does not depend on the modifiers.
struct FixedKey {
  SDL_Scancode sdl;
  uint16_t code;
};

const FixedKey FIXED_KEYS[] = {
    {SDL_SCANCODE_UP, KEY_UP},               {SDL_SCANCODE_DOWN, KEY_DOWN},
    {SDL_SCANCODE_LEFT, KEY_LEFT},           {SDL_SCANCODE_RIGHT, KEY_RIGHT},
    {SDL_SCANCODE_PAGEUP, KEY_PGUP},         {SDL_SCANCODE_PAGEDOWN, KEY_PGDN},
    {SDL_SCANCODE_HOME, KEY_HOME},           {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_INSERT, KEY_INS},          {SDL_SCANCODE_DELETE, KEY_DEL},
    {SDL_SCANCODE_RETURN, KEY_ENTER},        {SDL_SCANCODE_ESCAPE, KEY_ESC},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE}, {SDL_SCANCODE_KP_MULTIPLY, KEY_PAD_STAR},
    {SDL_SCANCODE_KP_MINUS, KEY_PAD_MINUS},  {SDL_SCANCODE_KP_PLUS, KEY_PAD_PLUS},
    {SDL_SCANCODE_KP_DIVIDE, KEY_PAD_SLASH}, {SDL_SCANCODE_KP_ENTER, KEY_ENTER},
};

// The keypad's digits: a digit with NumLock (Shift turns it round), else
// the cursor key printed on it.
struct PadKey {
  SDL_Scancode sdl;
  uint8_t scan;
  char digit;
};

const PadKey PAD_KEYS[] = {
    {SDL_SCANCODE_KP_7, 0x47, '7'}, {SDL_SCANCODE_KP_8, 0x48, '8'}, {SDL_SCANCODE_KP_9, 0x49, '9'},
    {SDL_SCANCODE_KP_4, 0x4B, '4'}, {SDL_SCANCODE_KP_5, 0x4C, '5'}, {SDL_SCANCODE_KP_6, 0x4D, '6'},
    {SDL_SCANCODE_KP_1, 0x4F, '1'}, {SDL_SCANCODE_KP_2, 0x50, '2'}, {SDL_SCANCODE_KP_3, 0x51, '3'},
    {SDL_SCANCODE_KP_0, 0x52, '0'}, {SDL_SCANCODE_KP_PERIOD, 0x53, '.'},
};

bool is_letter(int c) { return c >= 'a' && c <= 'z'; }

// The US scan code of a letter.
uint8_t letter_scan(char letter) { return uint8_t(key_of_char(uint8_t(letter)) >> 8); }

// The letter an Alt or Ctrl key means: the key's label, else its place.
char letter_of(const SdlKeyPress& k, const PcKey& place) {
  // The label wins over the place: where the key at the US Q is labelled a, Ctrl gives the code of
  // Ctrl+A. A Cyrillic label lies outside a to z and falls through to the place.
  if (is_letter(int(k.sym))) return char(k.sym);
  return is_letter(place.plain) ? place.plain : 0;
}

// The first character of the text as a key typed at `place`.
uint16_t typed(const char* text, const PcKey& place) {
  int taken = 0;
  char32_t c = text ? sdl_utf8_next(text, &taken) : 0;
  // An empty, missing or malformed text leaves c at 0 and so gives no key. Characters after the
  // first are dropped.
  int b = c ? cp437_of_typed(c) : -1;
  return b < 0 ? 0 : key_of_typed(uint8_t(b), place.scan);
}

// Right Alt is AltGr when it changed what the key types: with Alt alone the
// key types its own label.
bool altgr(const SdlKeyPress& k) {
  if (!(k.mod & KMOD_RALT) || (k.mod & KMOD_LALT) || k.text == nullptr) return false;
  int taken = 0;
  char32_t c = sdl_utf8_next(k.text, &taken);
  // SDL labels letter keys in lower case, so a capital is folded before comparing; otherwise right
  // Alt with Shift and A would pass for AltGr.
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return c != 0 && c != char32_t(k.sym);
}

}  // namespace

char32_t sdl_utf8_next(const char* text, int* taken) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  *taken = s[0] != 0;
  if (s[0] < 0x80) return s[0];
  int n = 0;
  char32_t c = 0;
  // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes from 0xF5 up lie past U+10FFFF;
  // these and stray continuation bytes end in the last branch.
  if (s[0] >= 0xC2 && s[0] < 0xE0) {
    n = 1;
    c = s[0] & 0x1F;
  } else if (s[0] >= 0xE0 && s[0] < 0xF0) {
    n = 2;
    c = s[0] & 0x0F;
  } else if (s[0] >= 0xF0 && s[0] < 0xF5) {
    n = 3;
    c = s[0] & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i <= n; i++) {
    // The terminating zero fails this test too, so a sequence cut short is not read past its end,
    // and *taken stays 1.
    if ((s[i] & 0xC0) != 0x80) return 0;
    // Six bits from each byte: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, with 2 bytes taken.
    c = c << 6 | (s[i] & 0x3F);
  }
  *taken = n + 1;
  return c;
}

uint8_t sdl_key_place(const SdlKeyPress& k) {
  if (k.mod & (KMOD_CTRL | KMOD_ALT)) return 0;
  for (const PcKey& place : MAIN_KEYS) {
    if (place.sdl != k.scancode) continue;
    if (!(k.mod & KMOD_SHIFT)) return uint8_t(place.plain);
    return is_letter(place.plain) ? uint8_t(place.plain - 'a' + 'A') : 0;
  }
  return 0;
}

uint16_t sdl_key_code(const SdlKeyPress& k) {
  bool shift = k.mod & KMOD_SHIFT, ctrl = k.mod & KMOD_CTRL, alt = k.mod & KMOD_ALT;
  SDL_Scancode sc = k.scancode;
  if (sc == SDL_SCANCODE_TAB) return shift ? KEY_SHIFT_TAB : KEY_TAB;
  // Shift or Alt with Left and Right stretch the block over voices.
  if ((shift || alt) && sc == SDL_SCANCODE_LEFT) return KEY_SHIFT_LEFT;
  // Both arrow tests must come before the FIXED_KEYS loop, which would answer with the plain
  // arrows.
  if ((shift || alt) && sc == SDL_SCANCODE_RIGHT) return KEY_SHIFT_RIGHT;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    // With several modifiers held, Alt goes before Ctrl and Ctrl before Shift.
    uint16_t first = alt ? KEY_ALT_F1 : ctrl ? KEY_CTRL_F1 : shift ? KEY_SHIFT_F1 : KEY_F1;
    // SDL numbers F1 to F10 in a row, so each key adds one to the scan code: F3 adds 0x0200.
    return uint16_t(first + ((sc - SDL_SCANCODE_F1) << 8));
  }
  // NumLock and Shift cancel each other: keypad 7 gives 0x4737 with just one of them and 0x4700
  // with both or neither. The mask is made a bool first, as its bit is not 1.
  for (const PadKey& p : PAD_KEYS)
    if (p.sdl == sc)
      return bool(k.mod & KMOD_NUM) != shift ? uint16_t(p.scan << 8 | uint8_t(p.digit)) : uint16_t(p.scan << 8);
  for (const FixedKey& f : FIXED_KEYS)
    if (f.sdl == sc) return f.code;
  for (const PcKey& place : MAIN_KEYS) {
    if (place.sdl != sc) continue;
    // A press that altgr accepts skips this branch and ends at the typed text.
    if (alt && !altgr(k)) {
      char letter = letter_of(k, place);
      return letter ? uint16_t(letter_scan(letter) << 8) : 0;
    }
    // AltGr can arrive as Ctrl together with right Alt; without the test for alt, such a press
    // would become a control code.
    if (ctrl && !alt) {
      char letter = letter_of(k, place);
      // Ctrl+C: 'c' - 'a' + 1 = 3 under scan code 0x2E, so 0x2E03.
      return letter ? uint16_t(letter_scan(letter) << 8 | (letter - 'a' + 1)) : 0;
    }
    return typed(k.text, place);
  }
  return 0;
}

uint16_t sdl_text_code(char32_t c) {
  int b = cp437_of_typed(c);
  // The negative answer has to be caught before the cast, which would turn -1 into character 0xFF.
  return b < 0 ? 0 : key_of_typed(uint8_t(b), 0);
}
