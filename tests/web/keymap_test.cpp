// The page's keys: the character of the user's layout with the scan code of
// the US key that types it (else of the key's place); Alt and Ctrl letters
// by the letter on the key; function, cursor and editing keys by place.
#include <gtest/gtest.h>

#include "host/web/keymap.h"

namespace {

TEST(WebKeys, AsTheWindowMapsAPcKeyboard) {
  constexpr unsigned SHIFT = WEB_SHIFT, CTRL = WEB_CTRL, ALT = WEB_ALT, ALTGR = WEB_ALTGR, NUM = WEB_NUMLOCK;
  struct Case {
    const char* key;
    const char* code;
    unsigned mods;
    uint16_t bios;
  } cases[] = {
      // US layout
      {"z", "KeyZ", 0, 0x2C7A},
      {"Z", "KeyZ", SHIFT, 0x2C5A},
      {"*", "Digit8", SHIFT, 0x092A},
      {"'", "Quote", 0, 0x2827},
      {"x", "KeyX", ALT, 0x2D00},
      {"z", "KeyZ", CTRL, 0x2C1A},
      {"y", "KeyY", CTRL, 0x1519},
      // German: Z and Y change places, and "y" answers a question wherever
      // it is; AltGr types, and is never Alt
      {"y", "KeyZ", 0, 0x1579},
      {"y", "KeyZ", ALT, 0x1500},
      {"z", "KeyY", CTRL, 0x2C1A},
      {"@", "KeyQ", ALTGR | CTRL | ALT, 0x0340},
      {"[", "Digit8", ALTGR, 0x1A5B},
      {"-", "Slash", 0, 0x0C2D},
      // French: A and Q change places
      {"a", "KeyQ", 0, 0x1E61},
      {"q", "KeyA", ALT, 0x1000},
      // a dead key gives nothing, the composed character its code with the
      // place it was typed at, as a US keyboard has none; characters code
      // page 437 lacks give nothing
      {"Dead", "BracketLeft", 0, 0},
      {"é", "Digit2", 0, 0x0382},
      {"€", "KeyE", ALTGR, 0},
      // no Latin letter on the key: Alt and Ctrl by its position
      {"ч", "KeyX", ALT, 0x2D00},
      {"я", "KeyZ", CTRL, 0x2C1A},
      {"ч", "KeyX", 0, 0},
      // a key of no known position (a virtual keyboard)
      {"a", "", 0, 0x1E61},
      // function keys in their four runs; F11 and F12 stay the browser's
      {"F1", "F1", 0, 0x3B00},
      {"F1", "F1", SHIFT, 0x5400},
      {"F10", "F10", CTRL, 0x6700},
      {"F5", "F5", ALT, 0x6C00},
      {"F11", "F11", 0, 0},
      {"F12", "F12", 0, 0},
      // editing and cursor keys by position, whatever the modifiers
      {"Tab", "Tab", 0, 0x0F09},
      {"Tab", "Tab", SHIFT, 0x0F00},
      {"ArrowLeft", "ArrowLeft", 0, 0x4B00},
      {"ArrowLeft", "ArrowLeft", SHIFT, 0x9B00},
      {"ArrowRight", "ArrowRight", ALT, 0x9D00},
      {"Enter", "Enter", 0, 0x1C0D},
      {"Enter", "NumpadEnter", 0, 0x1C0D},  // the program takes Enter where it takes any
      {"Escape", "Escape", 0, 0x011B},
      {"Backspace", "Backspace", 0, 0x0E08},
      {" ", "Space", CTRL, 0x3920},
      {"ArrowUp", "ArrowUp", SHIFT, 0x4800},
      {"Delete", "Delete", 0, 0x5300},
      {"*", "NumpadMultiply", 0, 0x372A},
      {"/", "NumpadDivide", 0, 0xE02F},
      // keypad digits with NumLock, cursor keys without; Shift turns it round
      {"7", "Numpad7", NUM, 0x4737},
      {"Home", "Numpad7", 0, 0x4700},
      {"Home", "Numpad7", NUM | SHIFT, 0x4700},
      {"8", "Numpad8", SHIFT, 0x4838},
      // nothing for a modifier alone, or Alt and Ctrl with no letter
      {"Shift", "ShiftLeft", SHIFT, 0},
      {"Alt", "AltLeft", ALT, 0},
      {"1", "Digit1", ALT, 0},
      {";", "Semicolon", CTRL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code + " mods " + std::to_string(c.mods));
    EXPECT_EQ(web_bios_key(c.key, c.code, c.mods), c.bios);
  }
}

// The place the note keys go by with note-keys=position: the US key there
// as Shift types it, none with another modifier or off the main keys.
TEST(WebKeys, PlacesOfTheKeys) {
  const struct {
    const char* code;
    unsigned mods;
    uint8_t place;
  } cases[] = {
      {"KeyZ", 0, 'z'},       {"KeyZ", WEB_SHIFT, 'Z'}, {"Digit6", 0, '6'},     {"Digit6", WEB_SHIFT, 0},
      {"KeyZ", WEB_CTRL, 0},  {"KeyZ", WEB_ALT, 0},     {"Digit2", WEB_ALTGR, 0}, {"ArrowUp", 0, 0},
      {"Numpad1", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(web_key_place(c.code, c.mods), c.place) << c.code << " " << c.mods;
}

}  // namespace
