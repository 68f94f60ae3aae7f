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

// Value of a digit "0"-"9" or "a"-"f"; -1 for anything else. Upper-case
// letters are not digits here.
static int hexvalue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

uint16_t get2dnum(Vordane& v, int column, int row) {
  for (;;) {
    putcell(v, row, column, 0xFA, 0x3F);
    putcell(v, row, column + 1, 0xFA, 0x3F);
    int first;
    for (;;) {
      uint8_t c = uint8_t(getch2(v));
      if (c == 0x1B || c == 0x0D) return 0xFF;
      first = hexvalue(c);
      if (first >= 0) break;
    }
    *cell(v, row, column) = uint8_t(hexdigits[first]);
    for (;;) {
      uint8_t c = uint8_t(getch2(v));
      if (c == 0x08) break;  // start over with the first digit
      if (c == 0x1B) return 0xFF;
      if (c == 0x0D) return uint16_t(first);
      int second = hexvalue(c);
      if (second >= 0) {
        *cell(v, row, column + 1) = uint8_t(hexdigits[second]);
        return uint16_t(first * 16 + second);
      }
    }
  }
}
