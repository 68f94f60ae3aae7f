// The 8 x 8 glyphs of code page 437 for the window: from the console fonts
// a Debian package installs (PSF, mapped through their Unicode tables), and
// for what those lack, a few glyphs of our own.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FONT_HEIGHT = 8;
constexpr size_t FONT_MAX_FILE = 1 << 20;  // a console font is a few KiB

struct Font {
  uint8_t glyph[256][FONT_HEIGHT];  // rows top down, leftmost pixel in bit 7
  bool has[256];                    // the glyph came from a font or our table
};

// Where the fonts are looked for, best first: each fills what the ones
// before it lacked.
extern const char* const FONT_FILES[];
extern const size_t FONT_FILE_COUNT;

// An empty font: every glyph blank, none had.
void font_clear(Font& f);

// Takes the glyphs of a PSF1 or PSF2 font of 8 x 8 with a Unicode table for
// the characters not had yet. Returns false (taking nothing) for anything
// else.
bool font_take_psf(Font& f, const uint8_t* data, size_t size);

// Reads a font file, gzip'd or plain, and takes its glyphs.
bool font_read_file(Font& f, const char* path);

// Our own glyphs for the characters still not had.
void font_take_builtin(Font& f);

// All of it: the font files in order, then our table. Returns how many font
// files were read.
int font_load(Font& f);
