// The hosts that show the PC: a window, a terminal, or a test's key script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"

struct HostOptions {
  std::string ui;      // "sdl", "tty" or "headless"
  CardKind card;
  bool audio;          // false: no audio device, time by the wall clock
  std::string keys;    // headless: the key script
  std::string screen;  // headless: the dump at the end
  std::string wav;     // headless: the recording
  std::string midi;    // MIDI input: "" offers the port VORDANE, "none" opens nothing, else a port to connect too
  bool midi_velocity = false;  // a MIDI note's velocity sets its cell's volume
  bool note_instrument = false;  // a note entered takes the current instrument
  bool notes_by_place = false;   // --note-keys=position: the note keys by their place
  std::string notice;  // for row 0 at start: what was wrong with the options file
  std::string opl;     // a real chip board (board_parse's form), or empty
  bool follow = false, record = false, wide_view = false;  // how live play and pattern mode start
  bool whole_scale = false;    // the window: --scale=whole, the page at whole scales only
  bool mouse = true;   // the terminal: --mouse=off, the terminal asked for no mouse reports
  std::vector<std::string> args;  // the program's own arguments
};

int headless_run(const HostOptions& o);
int tty_run(const HostOptions& o);
int sdl_run(const HostOptions& o);
// A desktop display is there ($DISPLAY or $WAYLAND_DISPLAY, or
// SDL_VIDEODRIVER, set) and SDL's video starts on it.
bool sdl_display_available();

// Runs the program on the PC with the options' arguments (the CPU is taken
// and given here). Returns its exit code.
int host_run_program(Pc& pc, const HostOptions& o);

// Code page 437 to Unicode, byte 0 as a blank; and the UTF-8 of a code point.
extern const char32_t cp437[256];
void put_utf8(std::string& out, char32_t c);
// The code page 437 character a typed code point stands for: 0x20..0x7E and
// 0x80..0xFF; -1 when there is none (the control glyphs are never typed).
int cp437_of_typed(char32_t c);

// The screen dump: 50 lines of characters, an empty line, 50 lines of
// attributes in hex.
std::string screen_dump(const Pc& pc);
// The same of a copy of the visible page (PC_PAGE_SIZE bytes).
std::string screen_dump_page(const uint8_t* video);

// BIOS key codes of a US keyboard (key_of_char, a character's, in
// screen/keycodes.h).
uint16_t key_of_alt(char letter);       // Alt-X = 0x2D00
uint16_t key_of_ctrl(char letter);      // Ctrl-Z = 0x2C1A
uint16_t key_of_control(unsigned char c);  // a control character: 0x1A = 0x2C1A
bool key_of_name(const std::string& name, uint16_t* code);  // "F1", "Up", ...
// A typed character of code page 437 (a keyboard layout's): with the scan
// code of the US key that types it when there is one, else with `scan`,
// the scan code of the key where it was typed.
uint16_t key_of_typed(uint8_t c, uint8_t scan);
