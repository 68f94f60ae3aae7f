// The window's keys as the BIOS of a PC with the user's keyboard layout and
// its keyboard driver gives them.
#pragma once

#include <SDL.h>

#include <cstdint>

struct SdlKeyPress {
  SDL_Scancode scancode;  // where the key is
  SDL_Keycode sym;        // what it is labelled in the user's layout
  uint16_t mod;
  const char* text;       // what it typed (the text event that came with it); nullptr for none
};

// The key code of a key press; 0 when it gives the program nothing (a dead
// key, a modifier, a character code page 437 lacks).
//  - Printable keys give the character their layout types (dead keys
//    composed), with the scan code of the US key that types it, else of the
//    key's place: the program compares some keys by their whole code
//    ("y" = 0x1579 answers a question, "[" = 0x1A5B), and those must work
//    wherever the user's layout puts the character.
//  - AltGr with a key gives the character it types. Alt and Ctrl with a
//    letter give that letter's US code, the letter found by the key's label
//    (by its place when the label is no Latin letter).
//  - Function, cursor, editing and keypad keys go by their place.
uint16_t sdl_key_code(const SdlKeyPress& k);

// The key's place: the character of the US key there as Shift types it (a
// letter only), 0 with Ctrl, Alt or AltGr, or off the main keys.
uint8_t sdl_key_place(const SdlKeyPress& k);

// Text that came with no key press (an input method): each character as
// typed, with the scan code of the US key that types it, else 0.
uint16_t sdl_text_code(char32_t c);

// The first character of UTF-8 text and the bytes it takes; 0 at its end
// or on a malformed sequence (which takes one byte).
char32_t sdl_utf8_next(const char* text, int* taken);
