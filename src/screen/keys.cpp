// Key reads, the mode loops' read of keys and MIDI notes, and the two-digit
// hexadecimal input field.
#include "screen/screen.h"
#include "screen/cells.h"

// While a read waits: the editor keeps its work (the hook), or, with none,
// an end asked for ends the program at once.
static void waited(Vordane& v) {
  if (v.keywait)
    v.keywait(v);
  else if (pc_off_requested(*v.pc))
    throw PcPowerOff{};
}

// The one blocking key read. It comes back to the program whenever the
// host's wait does (a second of machine time at most), so that work can be
// kept while nobody types; so does the mode loops' read.
uint16_t getch2(Vordane& v) {
  for (;;) {
    uint16_t key;
    if (pc_readkey_wait(*v.pc, &key)) return key;
    waited(v);
  }
}

uint16_t getevent(Vordane& v) {
  for (;;) {
    PcInput in;
    if (!pc_readinput_wait(*v.pc, &in)) {
      waited(v);
      continue;
    }
    if (in.is_click) {
      v.MNOTE = 0xFF;
      v.CLICKROW = in.click.row;
      v.CLICKCOL = in.click.column;
      v.CLICKWHEEL = in.click.wheel;
      return CLICKEVENT;
    }
    if (!in.is_note) {
      v.MNOTE = 0xFF;
      return in.key;
    }
    // A note-on of velocity 0 is a note-off.
    if (in.note.note < 12 || in.note.note > 107 || in.note.velocity == 0) continue;
    v.MNOTE = in.note.note;
    v.MVEL = in.note.velocity;
    return NOTEEVENT;
  }
}

// Value of a digit "0"-"9", "a"-"f" or "A"-"F" (the screen shows them in
// upper case); -1 for anything else.
static int hexvalue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The field's next key; a key it does not take says so on row 0 until the
// key after it, and the field stays open.
static uint8_t fieldkey(Vordane& v, bool second) {
  for (;;) {
    uint8_t c = uint8_t(getch2(v));
    if (v.NOTICE) {
      v.NOTICE = 0;
      puttitle(v);
    }
    if (c == 0x1B || c == 0x0D || hexvalue(c) >= 0 || (second && c == 0x08)) return c;
    putnotice(v, "  A hex field takes 0-9 and A-F; Enter or Esc leaves it");
  }
}

uint16_t get2dnum(Vordane& v, int column, int row) {
  for (;;) {
    putcell(v, row, column, 0xFA, 0x3F);
    putcell(v, row, column + 1, 0xFA, 0x3F);
    uint8_t c = fieldkey(v, false);
    if (c == 0x1B || c == 0x0D) return 0xFF;
    int first = hexvalue(c);
    *cell(v, row, column) = uint8_t(hexdigits[first]);
    c = fieldkey(v, true);
    if (c == 0x08) continue;  // start over with the first digit
    if (c == 0x1B) return 0xFF;
    if (c == 0x0D) return uint16_t(first);
    int second = hexvalue(c);
    *cell(v, row, column + 1) = uint8_t(hexdigits[second]);
    return uint16_t(first * 16 + second);
  }
}
