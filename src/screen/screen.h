// The text screen, the keyboard and memory primitives, and every view of the
// editor's one 80 x 50 screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Vordane;

struct Screen {
  Screen();  // the title and status line templates, the browser cursor at entry 0

  // Two lines of 80: the title line (row 0) and the status line (row 49),
  // changed in place and copied to the screen.
  char titlebar[160];
  uint16_t sinscpos;  // video offset of the browser cell highlighted last
  uint8_t namebuf[8]; // the name entry's buffer
  uint8_t MNOTE;      // the MIDI note getevent returned last, 0xFF after a key
  // The click getevent returned last: its cell, and the wheel's way (-1
  // up, 1 down, 0 a click).
  uint8_t CLICKROW, CLICKCOL;
  int8_t CLICKWHEEL;
  uint8_t MVEL;       // and its velocity
  uint8_t NOTICE;     // 1 while row 0 shows a message that the next key removes
  // Called by the key read while it waits, at least once a second of
  // machine time and when the PC is asked to end: the editor keeps its work
  // safe there. None in the tools and the tests of the views.
  void (*keywait)(Vordane& v);
};

// What getevent returns for a note from a MIDI keyboard: a code no key
// makes, with the note in MNOTE.
constexpr uint16_t NOTEEVENT = 0xFF00;
// ... for a mouse click or a turn of the wheel, with it in CLICKROW, CLICKCOL and CLICKWHEEL.
constexpr uint16_t CLICKEVENT = 0xFE00;

extern const char* const cardnames[3];  // by card type: 11 characters each
extern const char hexdigits[17];        // "0123456789ABCDEF"
extern const char fieldhead[81];        // the field heading line, row 2
extern const uint8_t fieldcol[26];      // screen column of each instrument field
extern const uint8_t fieldwid[26];      // its width in cells
// By field: the instrument record byte that holds it, its largest value, and
// the position of its lowest bit.
extern const uint8_t opn[26];
extern const uint8_t opm[26];
extern const uint8_t ops[26];

// Screen, keyboard and memory primitives
int detect_VGA(Vordane& v);
void init_VGA(Vordane& v);
void setupscreen(Vordane& v);
void savescreen(Vordane& v);
void restorescreen(Vordane& v);
void puttstr(Vordane& v, const char* text, int column, int row, int length, uint8_t attr);
uint16_t getch2(Vordane& v);
// The read of the mode loops: the next key, NOTEEVENT for a note of a MIDI
// keyboard in octaves 0..7 (MIDI notes 12..107; other notes do nothing), or
// CLICKEVENT for a click.
uint16_t getevent(Vordane& v);
uint16_t get2dnum(Vordane& v, int column, int row);
// Three hex digits (an effect) or three decimal digits (a tempo) typed over
// the field at (column, row); FIELDCANCEL for Esc.
constexpr uint16_t FIELDCANCEL = 0xFFFF;
uint16_t get3xnum(Vordane& v, int column, int row);
uint16_t get3dnum(Vordane& v, int column, int row);
void asetmem(void* dest, uint16_t count, uint8_t byte);
void acpymem(const void* src, void* dest, uint16_t count);
void bcpymem(const void* src, void* dest, uint16_t count);
void setupfiles(Vordane& v);
void titlefile(Vordane& v, const char* name);
// The song name with a typed extension cut off, as titlefile keeps it in
// musf before ".QRX" is appended; and where its name part begins.
std::string cutextension(const char* name);
size_t namepart(const std::string& path);

// Views
// Row 0: the title line; a notice in 0x5F until the next key; the mark at
// column 74 while the song has unsaved changes, over either and over a
// prompt; and what the mark covered once it goes.
void puttitle(Vordane& v);
void putnotice(Vordane& v, const char* text);
void putmark(Vordane& v);
void putunmark(Vordane& v);
void putstat(Vordane& v);
void putord(Vordane& v);
void putordc(Vordane& v);
void putins(Vordane& v);
void putinsc(Vordane& v);
void putinsc2(Vordane& v);
void edinsname(Vordane& v);
void putsins(Vordane& v, uint16_t first);
void putsinsc(Vordane& v, uint16_t k);
void putpat(Vordane& v);
void putpatc(Vordane& v);
// The wide view of pattern mode (WIDE): where voice `voice`'s cells stand,
// the first column of each field (WIDENOTE .. WIDEFX from it); -1 when the
// voice is not shown.
// The attribute of a cell with an effect: light cyan, which no cell of the
// described pattern view has.
constexpr uint8_t FXATTR = 0x0B;
// The background of a block stretched over voices, where it covers them;
// the cursor's blue bit over it still shows.
constexpr uint8_t BLOCKBACK = 0x60;
// Whether the block is stretched over voices and covers this voice's row.
bool inblock(const Vordane& v, int voice, int row);
constexpr int WIDEFIRST = 13, WIDESTEP = 13, WIDEVOICES = 4;
constexpr int WIDENOTE = 0, WIDEINS = 4, WIDEVOL = 7, WIDEFX = 10;
int widecolumn(const Vordane& v, int voice);
// The marker strip's attribute on row t: live play's mark on the playing
// row, the block's stripe, or plain.
constexpr uint8_t PLAYMARK = 0x4F;
uint8_t stripattr(const Vordane& v, int t);
void putwide(Vordane& v);
void clearwidehead(Vordane& v);  // row 15 as the described view has it
void putwidec(Vordane& v);
// Row 0 columns 25-31: the song's beats a minute, when it sets them.
void puttempo(Vordane& v);
