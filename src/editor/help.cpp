// F9: the keys of the current mode on a page over the screen, a line each.
// Any key closes the page and does nothing else; the screen comes back as
// it was, from a copy of its own (the bank browser's is in the save area).
#include <cstring>

#include "editor/modes.h"
#include "editor/vordane.h"

namespace {

struct HelpLine {
  const char* keys;
  const char* what;
};

const HelpLine ORDERKEYS[] = {
    {"Up, Down", "previous, next entry (the list wraps at 128)"},
    {"Left, Right", "the same line of the previous, next column of 32"},
    {"Shift-Tab, Tab", "the same as Left, Right"},
    {"PgUp, PgDn", "8 entries back, on"},
    {"Home, End", "first, last entry of the column"},
    {"Enter, Space", "type a pattern number (two hex digits; Esc cancels)"},
    {".", "end marker here, then the next entry"},
    {"Ins", "insert an end marker here"},
    {"Del", "delete this entry"},
    {"F8", "clear the order list (asks first)"},
    {"note keys", "sound the current instrument on the current voice"},
    {"F1, F2", "pattern mode, instrument mode"},
    {nullptr, nullptr},
};

const HelpLine PATTERNKEYS[] = {
    {"note keys", "enter the note in the cell, sound it, move down"},
    {"Up, Down", "previous, next row (wrapping)"},
    {"Left, Right", "previous, next voice (wrapping; Shift-Tab, Tab too)"},
    {".", "clear the note, move down"},
    {"[, ]  {, }", "type the instrument, the volume (hex); clear them"},
    {";  '", "this row ends the pattern; and jumps to an order entry"},
    {"Ins, Del", "insert an empty cell, delete the cell, in this voice"},
    {"PgUp, PgDn", "next, previous pattern"},
    {"Alt-B, Alt-E", "mark the block's first, last row"},
    {"Alt-L, Alt-U", "mark the whole column, unmark"},
    {"Shift-Left,Right", "move, stretching the block over the voices passed"},
    {"Alt-C, Alt-O", "copy the block, paste it at the cursor"},
    {"Alt-P, Alt-Z", "paste into the empty bytes only; clear the block"},
    {"Alt-Q/A, Alt-W/S", "block an octave up/down, a semitone up/down"},
    {"Alt-K", "volumes on a line from the block's first row to last"},
    {"Alt-G, Alt-H", "double, halve the block's length"},
    {"F8", "clear the pattern (asks first)"},
    {"`, 1", "a note-off in the cell, move down"},
    {"\\, |", "type the cell's effect (three hex digits), clear it"},
    {"Alt-V", "the wide view: every field of four voices"},
    {"Ctrl-T", "tempo in beats a minute (three digits; 0: off)"},
    {"Alt-F5, Alt-F6", "song, pattern on while editing (Ctrl too; Esc stops)"},
    {"Alt-F, Alt-R", "while playing: follow the row, record notes at it"},
    {"F2, F3", "instrument mode, order mode"},
    {nullptr, nullptr},
};

const HelpLine INSTRUMENTKEYS[] = {
    {"Up, Down", "previous, next instrument (the list scrolls)"},
    {"Home, End", "top, bottom row of the list"},
    {"PgUp, PgDn", "12 instruments back, on"},
    {"Ins, Del", "insert an empty instrument here, delete this one"},
    {"Space", "rename (up to 8 characters; Enter keeps, Esc cancels)"},
    {"Backspace", "the bank browser"},
    {"F4", "store this instrument in the bank"},
    {"F8", "clear all instruments (asks first)"},
    {"note keys", "sound this instrument on the current voice"},
    {"Enter", "field mode"},
    {"F1, F3", "pattern mode, order mode"},
    {nullptr, nullptr},
};

const HelpLine FIELDKEYS[] = {
    {"Left, Right", "previous, next of the 26 fields (wrapping)"},
    {"Shift-Tab, Tab", "the same as Left, Right"},
    {"Up, Down", "the field's value up, down (wrapping)"},
    {"Ins", "type the field's value (two hex digits), heard at once"},
    {"Space", "rename (up to 8 characters; Enter keeps, Esc cancels)"},
    {"F4", "store this instrument in the bank"},
    {"F8", "clear this instrument, at once"},
    {"note keys", "sound this instrument on the current voice"},
    {"Enter, Esc, F2", "instrument mode"},
    {"F1, F3", "pattern mode, order mode"},
    {"", ""},
    {"AR, DR", "attack rate, decay rate (0-F: higher is faster)"},
    {"SL, RR", "sustain level (0 loudest), release rate"},
    {"ML", "frequency multiple (0 is a half)"},
    {"KS", "key scaling of the level, 0-3"},
    {"TL", "output level, 0-3F (0 loudest)"},
    {"WS", "waveform, 0-3 (sine, half, absolute, quarter)"},
    {"A V E K", "tremolo, vibrato, sustained, key scaling of the rate"},
    {"FB, C", "feedback 0-7; connection (1: both operators heard)"},
    {nullptr, nullptr},
};

const HelpLine BROWSERKEYS[] = {
    {"Up, Down", "move over the names (38 a column)"},
    {"Left, Right", "the previous, next column (Shift-Tab, Tab too)"},
    {"PgUp, PgDn", "previous, next page of 266"},
    {"note keys", "sound the bank instrument"},
    {"Shift-letters", "to the first name that begins with the letters typed"},
    {"Enter, Space", "take it into the current instrument"},
    {"Del", "remove it from the bank (not the last one)"},
    {"Esc", "leave"},
    {nullptr, nullptr},
};

// Keys of every mode; `browser` says whether the bank browser has them.
struct GlobalLine {
  HelpLine line;
  bool browser;
};

const GlobalLine GLOBALKEYS[] = {
    {{"*, /", "tempo (ticks a row) up, down"}, true},
    {{"+, -", "octave of the note keys up, down"}, true},
    {{"<, >", "current voice down, up"}, true},
    {{"0", "stop the music and silence every voice"}, true},
    {{"=", "two-chip card: 18 voices or 9"}, true},
    {{"Ctrl-Z, Ctrl-Y", "undo, redo the last change to the song or the bank"}, true},
    {{"Alt-M", "mute or unmute the current voice, playing too"}, true},
    {{"Alt-T", "solo the current voice; again: every voice"}, true},
    {{"F5", "play the song (any other key stops)"}, false},
    {{"F6", "play this pattern over and over"}, false},
    {{"F7", "play the song from the order cursor"}, false},
    {{"F10", "save the song"}, false},
    {{"Alt-N", "clear the whole song (asks first)"}, false},
    {{"Alt-X", "quit (asks first)"}, true},
    {{"F9", "this page"}, true},
    {{nullptr, nullptr}, false},
};

// The page covers rows 1 to 48, between the title and the status line.
constexpr int LEFT = 2, RIGHT = 77, TOP = 1, BOTTOM = 48, KEYCOL = 5, WHATCOL = 22;
constexpr uint8_t BOX = 0x1F, HEADING = 0x1E, KEYATTR = 0x1B;

// Nothing is drawn below the page: a host with keys of its own must not
// push the last lines into the status line.
void text(Vordane& v, const char* s, int column, int row, uint8_t attr) {
  if (row > BOTTOM) return;
  int room = RIGHT - column;
  int n = int(std::strlen(s));
  puttstr(v, s, column, row, n < room ? n : room, attr);
}

void line(Vordane& v, const HelpLine& l, int row) {
  text(v, l.keys, KEYCOL, row, KEYATTR);
  text(v, l.what, WHATCOL, row, BOX);
}

int lines(Vordane& v, const HelpLine* keys, int row) {
  for (; keys->keys; keys++) line(v, *keys, row++);
  return row;
}

// The mode's name and keys; the bank browser runs inside instrument mode.
const char* modekeys(const Vordane& v, const HelpLine** keys) {
  if (v.ALP == 0) {
    *keys = BROWSERKEYS;
    return "Keys of the bank browser";
  }
  switch (v.MODE) {
    case PATTERNMODE:
      *keys = PATTERNKEYS;
      return "Keys of pattern mode";
    case INSTRUMENTMODE:
      *keys = INSTRUMENTKEYS;
      return "Keys of instrument mode";
    case FIELDMODE:
      *keys = FIELDKEYS;
      return "Keys of field mode";
    default:
      *keys = ORDERKEYS;
      return "Keys of order mode";
  }
}

void puthelp(Vordane& v) {
  char blanks[80];
  std::memset(blanks, ' ', sizeof blanks);
  for (int row = TOP; row <= BOTTOM; row++) puttstr(v, blanks, LEFT, row, RIGHT - LEFT + 1, BOX);
  const HelpLine* keys;
  const char* title = modekeys(v, &keys);
  int row = TOP + 2;
  text(v, title, LEFT + 2, row, HEADING);
  row = lines(v, keys, row + 1);
  text(v, "Every mode", LEFT + 2, ++row, HEADING);
  row += 1;
  for (const GlobalLine* g = GLOBALKEYS; g->line.keys; g++) {
    if (v.ALP == 0 && !g->browser) continue;
    line(v, g->line, row++);
  }
  // The keys the host keeps for itself, as it told the PC: none in a
  // browser, whose F11 is its own.
  const Pc& pc = *v.pc;
  for (size_t i = 0; i < pc.host_key_count; i++) line(v, HelpLine{pc.host_keys[i].keys, pc.host_keys[i].what}, row++);
  text(v, "Note keys: z s x d c v g b h n j m, and q 2 w 3 e r 5 t 6 y 7 u", LEFT + 2, row++, BOX);
  text(v, "an octave above. Any key closes this page.", LEFT + 2, row, BOX);
}

}  // namespace

void helppage(Vordane& v) {
  std::memcpy(v.helpscreen, v.pc->video, sizeof v.helpscreen);
  puthelp(v);
  getch2(v);
  std::memcpy(v.pc->video, v.helpscreen, sizeof v.helpscreen);
}
