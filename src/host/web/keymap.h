// The page's keys as BIOS key codes, mapped as the window maps a PC
// keyboard: printable keys by the character the user's layout types, with
// the scan code of the US key that types it, else of the key's place (the
// program compares some keys by their whole code); Alt and Ctrl with a
// letter by the letter on the key, as on a US keyboard; function, cursor and
// editing keys by place.
#pragma once

#include <cstdint>

// The modifiers of a browser key event.
enum WebKeyMods : unsigned {
  WEB_SHIFT = 1,
  WEB_CTRL = 2,
  WEB_ALT = 4,
  WEB_ALTGR = 8,  // AltGraph: the key types its third character, no Alt key
  WEB_NUMLOCK = 16,
};

// `key` and `code` are the event's KeyboardEvent.key (UTF-8) and
// KeyboardEvent.code. Returns 0 for keys the PC has no code for (a dead key,
// a character code page 437 lacks, F11, a modifier alone).
uint16_t web_bios_key(const char* key, const char* code, unsigned mods);
// The key's place: the character of the US key at `code` as Shift types it
// (a letter only), 0 with Ctrl, Alt or AltGr, or off the main keys.
uint8_t web_key_place(const char* code, unsigned mods);
