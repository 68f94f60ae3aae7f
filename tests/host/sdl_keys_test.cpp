// Window keys on US, German and French layouts: what a press with the text
// it typed gives the program.
#include <gtest/gtest.h>

#include "host/sdl/keys.h"

namespace {

constexpr uint16_t NONE = 0;

struct Case {
  const char* what;
  SDL_Scancode place;
  SDL_Keycode label;
  uint16_t mod;
  const char* text;
  uint16_t code;
};

const Case CASES[] = {
    // Printable keys: the layout's character; the US key's scan code when
    // a US keyboard has the character, else the key's place.
    {"US y", SDL_SCANCODE_Y, 'y', 0, "y", 0x1579},
    {"German y, where US has z", SDL_SCANCODE_Z, 'y', 0, "y", 0x1579},
    {"German Z, where US has y", SDL_SCANCODE_Y, 'z', KMOD_LSHIFT, "Z", 0x2C5A},
    {"German -, where US has /", SDL_SCANCODE_SLASH, '-', 0, "-", 0x0C2D},
    {"French a, where US has q", SDL_SCANCODE_Q, 'a', 0, "a", 0x1E61},
    {"French ; where US has ,", SDL_SCANCODE_COMMA, ';', 0, ";", 0x273B},
    {"German umlaut: the key's place", SDL_SCANCODE_APOSTROPHE, 0xE4, 0, "\xC3\xA4", 0x2884},
    {"German sharp s", SDL_SCANCODE_MINUS, 0xDF, 0, "\xC3\x9F", 0x0CE1},
    {"a dead key gives nothing", SDL_SCANCODE_GRAVE, SDLK_UNKNOWN, 0, nullptr, NONE},
    {"dead circumflex and e", SDL_SCANCODE_E, 'e', 0, "\xC3\xAA", 0x1288},
    {"dead acute and space", SDL_SCANCODE_SPACE, ' ', 0, "'", 0x2827},
    {"space", SDL_SCANCODE_SPACE, ' ', 0, " ", 0x3920},
    {"euro sign: not in code page 437", SDL_SCANCODE_E, 'e', KMOD_RALT, "\xE2\x82\xAC", NONE},
    {"a control glyph is never typed", SDL_SCANCODE_E, 'e', 0, "\xE2\x98\xBA", NONE},
    // AltGr types; Alt and Ctrl go by the letter on the key.
    {"German AltGr+Q", SDL_SCANCODE_Q, 'q', KMOD_RALT, "@", 0x0340},
    {"German AltGr+8", SDL_SCANCODE_8, '8', KMOD_RALT, "[", 0x1A5B},
    {"US right Alt+X", SDL_SCANCODE_X, 'x', KMOD_RALT, "x", 0x2D00},
    {"left Alt+X", SDL_SCANCODE_X, 'x', KMOD_LALT, "x", 0x2D00},
    {"French Alt+A, where US has q", SDL_SCANCODE_Q, 'a', KMOD_LALT, "a", 0x1E00},
    {"Alt with a digit", SDL_SCANCODE_1, '1', KMOD_LALT, "1", NONE},
    {"German Ctrl+Z, where US has y", SDL_SCANCODE_Y, 'z', KMOD_LCTRL, nullptr, 0x2C1A},
    {"French Ctrl+Z, where US has w", SDL_SCANCODE_W, 'z', KMOD_RCTRL, nullptr, 0x2C1A},
    {"Ctrl with a Cyrillic label: by place", SDL_SCANCODE_Z, 0x44F, KMOD_LCTRL, nullptr, 0x2C1A},
    // By place whatever the layout.
    {"F5", SDL_SCANCODE_F5, SDLK_F5, 0, nullptr, 0x3F00},
    {"Alt+F5", SDL_SCANCODE_F5, SDLK_F5, KMOD_LALT, nullptr, 0x6C00},
    {"Ctrl+F6", SDL_SCANCODE_F6, SDLK_F6, KMOD_LCTRL, nullptr, 0x6300},
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, 0x4800},
    {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, 0x0F00},
    {"Shift+Left: the block's stretch", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LSHIFT, nullptr, 0x9B00},
    {"Alt+Right: the same", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LALT, nullptr, 0x9D00},
    {"keypad 7 with NumLock, its text aside", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", 0x4737},
    {"keypad 7 without: Home", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, nullptr, 0x4700},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, "*", 0x372A},
    {"keypad Enter: Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, 0x1C0D},
};

// The place the note keys go by with --note-keys=position.
TEST(SdlKeys, PlacesOfTheKeys) {
  const struct {
    SDL_Scancode sc;
    uint16_t mod;
    uint8_t place;
  } cases[] = {
      {SDL_SCANCODE_Z, 0, 'z'},          {SDL_SCANCODE_Z, KMOD_LSHIFT, 'Z'}, {SDL_SCANCODE_6, 0, '6'},
      {SDL_SCANCODE_6, KMOD_LSHIFT, 0},  {SDL_SCANCODE_Z, KMOD_LCTRL, 0},    {SDL_SCANCODE_2, KMOD_RALT, 0},
      {SDL_SCANCODE_UP, 0, 0},           {SDL_SCANCODE_KP_1, KMOD_NUM, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(sdl_key_place(SdlKeyPress{c.sc, SDLK_a, c.mod, nullptr}), c.place) << c.sc;
}

}  // namespace

TEST(SdlKeys, LayoutsGiveTheirCharactersAndLabels) {
  for (const Case& c : CASES)
    EXPECT_EQ(sdl_key_code(SdlKeyPress{c.place, c.label, c.mod, c.text}), c.code) << c.what;
}

TEST(SdlKeys, TextOfNoKeyAndMalformedUtf8) {
  EXPECT_EQ(sdl_text_code(U'y'), 0x1579);
  EXPECT_EQ(sdl_text_code(U'\u00F6'), 0x0094);  // no US key: no scan code
  EXPECT_EQ(sdl_text_code(U'\u20AC'), NONE);
  struct {
    const char* text;
    char32_t c;
    int taken;
  } utf8[] = {{"a", U'a', 1}, {"\xC3\xA4", 0xE4, 2}, {"\xE2\x82\xAC", 0x20AC, 3}, {"\xF0\x9F\x8E\xB5", 0x1F3B5, 4},
              {"\xC3", 0, 1},       {"\xC3(", 0, 1},     {"\x80", 0, 1},           {"\xC0\xAF", 0, 1},
              {"", 0, 0}};
  for (const auto& u : utf8) {
    int taken = -1;
    EXPECT_EQ(sdl_utf8_next(u.text, &taken), u.c) << u.text;
    EXPECT_EQ(taken, u.taken) << u.text;
  }
}
