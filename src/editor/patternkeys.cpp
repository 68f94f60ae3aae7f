// Pattern mode: note entry, the cell commands, pattern end and jump, the
// pattern change; the block commands are in blocks.cpp.
#include "editor/modes.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

constexpr uint8_t NONE = 0xFF;

// The current voice column: 32 cells of 3 bytes.
uint8_t* column(Vordane& v) { return &v.pat[(v.CV % 18) * 96]; }

// The cell under the cursor.
uint8_t* cursorcell(Vordane& v) { return column(v) + (v.TRAK & 31) * 3; }

// The effects of the current voice column: 32 of 2 bytes; and the cursor's.
uint8_t* fxcolumn(Vordane& v) { return &v.FX[fxat(v.PAT, v.CV % 18, 0)]; }
uint8_t* cursorfx(Vordane& v) { return fxcolumn(v) + (v.TRAK & 31) * 2; }

void down(Vordane& v) { v.TRAK = v.TRAK >= 31 ? 0 : v.TRAK + 1; }
void up(Vordane& v) { v.TRAK = v.TRAK == 0 ? 31 : v.TRAK - 1; }
void left(Vordane& v) { v.CV = v.CV == 0 ? 17 : v.CV - 1; }
void right(Vordane& v) { v.CV = v.CV >= 17 ? 0 : v.CV + 1; }

// Sounds a note and writes it into the cell; the cell keeps its instrument
// and volume, or, with --note-instrument=current, takes the instrument the
// note was heard with.
void enternote(Vordane& v, int octave, int semitone) {
  set_timbre(v.bmus, v.CV, v.ins[(v.INSB + v.INSO) & 63]);
  noteon(v.bmus, v.CV, octave, semitone);
  cursorcell(v)[0] = uint8_t((octave << 4) | semitone);
  if (v.pc->note_instrument) cursorcell(v)[1] = uint8_t((v.INSB + v.INSO) & 63);
  down(v);
}

// "`" and "1": the note ends here; the auditioned note is released too.
void enternoteoff(Vordane& v) {
  noteoff(v.bmus, v.CV);
  cursorcell(v)[0] = NOTEOFF;
  down(v);
}

// A MIDI note: the note key of its octave, and with --midi-velocity its
// velocity sets the cell's volume.
void entermidinote(Vordane& v, int octave, int semitone) {
  if (v.pc->midi_velocity) cursorcell(v)[2] = velocitylevel(v.MVEL);
  enternote(v, octave, semitone);
}

// "[" and "]": byte 1 or 2 of the cell from two hex digits, typed into the
// detail column.
void enterbyte(Vordane& v, int byte, int screencolumn) {
  // The wide view types it where the cell shows it.
  if (v.WIDE) screencolumn = widecolumn(v, v.CV % 18) + (byte == 1 ? WIDEINS : WIDEVOL);
  uint16_t value = get2dnum(v, screencolumn, (v.TRAK & 31) + 16);
  if (value == NONE) return;
  cursorcell(v)[byte] = uint8_t(value & 0x3F);
}

// Backslash: the effect of the cell, typed where the wide view shows it; the
// described view has no place for it and gives way to the wide view.
void entereffect(Vordane& v) {
  if (!v.WIDE) {
    v.WIDE = 1;
    putpat(v);
    putpatc(v);
  }
  uint16_t value = get3xnum(v, widecolumn(v, v.CV % 18) + WIDEFX, (v.TRAK & 31) + 16);
  if (value == FIELDCANCEL) return;
  cursorfx(v)[0] = uint8_t(value >> 8 & 15);
  cursorfx(v)[1] = uint8_t(value);
}

// "'": the pattern ends at the cursor row and goes on at an order index.
void enterjump(Vordane& v) {
  uint16_t value = get2dnum(v, 2, (v.TRAK & 31) + 16);
  if (value == NONE) return;
  v.JUMP = v.TRAK & 31;
  v.JUMPT = uint8_t(value & 0x7F);
}

void insertcell(Vordane& v) {
  uint8_t* col = column(v);
  int t = v.TRAK & 31;
  if (t < 31) bcpymem(col + t * 3, col + (t + 1) * 3, uint16_t((31 - t) * 3));
  asetmem(col + t * 3, 3, NONE);
  uint8_t* fx = fxcolumn(v);
  if (t < 31) bcpymem(fx + t * 2, fx + (t + 1) * 2, uint16_t((31 - t) * 2));
  fx[t * 2] = FXNONE;
}

void deletecell(Vordane& v) {
  uint8_t* col = column(v);
  int t = v.TRAK & 31;
  if (t < 31) acpymem(col + (t + 1) * 3, col + t * 3, uint16_t((31 - t) * 3));
  asetmem(col + 31 * 3, 3, NONE);
  uint8_t* fx = fxcolumn(v);
  if (t < 31) acpymem(fx + (t + 1) * 2, fx + t * 2, uint16_t((31 - t) * 2));
  fx[31 * 2] = FXNONE;
}

// PgUp and PgDn. When the store refuses the buffer, unpacking another
// pattern would throw its edits away, so a pattern with edits stays.
void changepattern(Vordane& v, int step) {
  if (!keeppattern(v)) return;
  v.PAT = uint8_t(v.PAT + step);
  getpattern(v);
}

void clearpattern(Vordane& v) {
  if (!ask(v, "  Clear whole pattern?")) return;
  asetmem(v.pat, PATBYTES, NONE);
  for (int voice = 0; voice < 18; voice++)
    for (int t = 0; t < 32; t++) v.FX[fxat(v.PAT, voice, t)] = NONE;
  v.JUMP = 31;
  v.JUMPT = NONE;
}

}  // namespace

void patternkey(Vordane& v, uint16_t key) {
  int octave, semitone;
  if (midinote(v, key, &octave, &semitone)) {
    entermidinote(v, octave, semitone);
    return;
  }
  int i = notekey(v, key);
  if (i >= 0) {
    enternote(v, v.OCT + i / 12, i % 12);
    return;
  }
  switch (key) {
    case KEY_UP:
      up(v);
      break;
    case KEY_DOWN:
      down(v);
      break;
    case KEY_LEFT:
    case KEY_SHIFT_TAB:
      left(v);
      break;
    case KEY_RIGHT:
    case KEY_TAB:
      right(v);
      break;
    case key_of_char('.'):
      cursorcell(v)[0] = NONE;
      down(v);
      break;
    case key_of_char('`'):
    case key_of_char('1'):
      enternoteoff(v);
      break;
    case key_of_char('['):
      enterbyte(v, 1, 5);
      break;
    case key_of_char('\\'):
      entereffect(v);
      break;
    case key_of_char('|'):
      cursorfx(v)[0] = FXNONE;
      break;
    case KEY_ALT_V:
      v.WIDE = !v.WIDE;
      break;
    case key_of_char('{'):
      cursorcell(v)[1] = NONE;
      break;
    case key_of_char(']'):
      enterbyte(v, 2, 7);
      break;
    case key_of_char('}'):
      cursorcell(v)[2] = NONE;
      break;
    case key_of_char(';'):
      v.JUMP = v.TRAK & 31;
      v.JUMPT = NONE;
      break;
    case key_of_char('\''):
      enterjump(v);
      break;
    case KEY_INS:
      insertcell(v);
      break;
    case KEY_DEL:
      deletecell(v);
      break;
    case KEY_PGUP:
      if (v.PAT < 127) changepattern(v, +1);
      break;
    case KEY_PGDN:
      if (v.PAT > 0) changepattern(v, -1);
      break;
    case KEY_F8:
      clearpattern(v);
      break;
    case KEY_ALT_F5:
    case KEY_CTRL_F5:
    case KEY_ALT_F6:
    case KEY_CTRL_F6:
    case KEY_ESC:
    case KEY_ALT_F:
    case KEY_ALT_R:
      livekey(v, key);
      break;
    default:
      blockkey(v, key);  // the marks, the stretch and the block commands (blocks.cpp)
      break;
  }
}
