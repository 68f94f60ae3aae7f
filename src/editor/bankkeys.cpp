// The bank browser, which takes a record of the bank into the song, and the
// store of the current instrument into the bank.
//
// A browser page holds 266 places, 7 columns of 38 filled column by column;
// the selected record is first + k.
#include <cctype>
#include <cstring>

#include "editor/clicks.h"
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

constexpr uint16_t PAGE = 266, COLUMN = 38;

uint8_t* record(Vordane& v, unsigned r) { return bankrecord(v, r); }
bool exists(Vordane& v, unsigned r) { return r < v.NOIS; }

// A note key, or a MIDI note, sounds record r on the current voice.
void soundrecord(Vordane& v, unsigned r, int octave, int semitone) {
  set_timbre(v.bmus, v.CV, record(v, r) + 8);
  noteon(v.bmus, v.CV, octave, semitone);
}

// Del: removes the selected record, unless it is the only one; a cursor on
// the removed last record moves back onto the one before it.
void delins(Vordane& v, uint16_t& first, uint16_t& k) {
  unsigned r = first + k;
  if (!bankremove(v, r)) return;
  if (r == v.NOIS) {
    if (k > 0)
      k--;
    else
      first -= PAGE;
  }
  putsins(v, first);
}

// Shift with a letter: the first record whose name begins with the letters
// typed within the last second, in any case; lower-case letters stay note
// keys. False for any other key.
bool findname(Vordane& v, uint16_t key, uint16_t& first, uint16_t& k) {
  uint8_t c = uint8_t(key & 0xFF);
  if (c < 'A' || c > 'Z') return false;
  uint64_t now = v.pc->sample;
  if (v.findtext.empty() || now - v.findat > uint64_t(PC_SAMPLE_RATE)) v.findtext.clear();
  v.findtext += char(c);
  v.findat = now;
  for (unsigned r = 0; r < v.NOIS; r++) {
    const uint8_t* name = record(v, r);
    size_t i = 0;
    while (i < v.findtext.size() && i < 8 && std::toupper(name[i]) == uint8_t(v.findtext[i])) i++;
    if (i < v.findtext.size()) continue;
    uint16_t page = uint16_t(r / PAGE * PAGE);
    if (page != first) {
      first = page;
      putsins(v, first);
    }
    k = uint16_t(r - first);
    break;
  }
  return true;
}

}  // namespace

void loadins(Vordane& v) {
  v.ALP = 0;
  savescreen(v);
  // Kept with the program, where undo puts them back.
  uint16_t &first = v.BFIRST, &k = v.BPLACE;
  first = k = 0;
  putsins(v, first);
  for (;;) {
    putsinsc(v, k);
    uint16_t key = getinput(v);
    if (key == CLICKEVENT && (key = clickbrowser(v, first < v.NOIS ? v.NOIS - first : 0, &k)) == 0) continue;
    int octave, semitone;
    if (midinote(v, key, &octave, &semitone)) {
      soundrecord(v, first + k, octave, semitone);
      continue;
    }
    int i = notekey(v, key);
    if (i >= 0) {
      soundrecord(v, first + k, v.OCT + i / 12, i % 12);
      continue;
    }
    if (findname(v, key, first, k)) continue;
    switch (key) {
      case KEY_ESC:
        v.ALP = 1;
        restorescreen(v);
        return;
      case KEY_ENTER:
      case KEY_SPACE:
        v.ALP = 1;
        restorescreen(v);
        std::memcpy(v.insn[v.INSB + v.INSO], record(v, first + k), 8);
        std::memcpy(v.ins[v.INSB + v.INSO], record(v, first + k) + 8, 11);
        return;
      case KEY_UP:
        if (k > 0)
          k--;
        else
          k = exists(v, first + PAGE - 1) ? PAGE - 1 : uint16_t(v.NOIS - first - 1);
        break;
      case KEY_DOWN:
        k = !exists(v, first + k + 1) || k == PAGE - 1 ? 0 : k + 1;
        break;
      case KEY_RIGHT:
      case KEY_TAB:
        k = exists(v, first + k + COLUMN) ? k + COLUMN : k % COLUMN;
        if (k >= PAGE) k -= PAGE;
        break;
      case KEY_LEFT:
      case KEY_SHIFT_TAB:
        if (k >= COLUMN) {
          k -= COLUMN;
        } else {
          k += PAGE - COLUMN;
          while (!exists(v, first + k)) k -= COLUMN;
        }
        break;
      case KEY_PGUP:
        if (first > 0) {
          first -= PAGE;
          putsins(v, first);
        }
        break;
      case KEY_PGDN:
        if (exists(v, first + PAGE)) {
          first += PAGE;
          if (!exists(v, first + k)) k = uint16_t(v.NOIS - first - 1);
          putsins(v, first);
        }
        break;
      case KEY_DEL:
        delins(v, first, k);
        break;
    }
  }
}

void saveins(Vordane& v) {
  if (v.NOIS >= BANKMAX) return;
  const uint8_t* slot = v.ins[v.INSB + v.INSO];
  const uint8_t* name = v.insn[v.INSB + v.INSO];
  unsigned at;
  if (bankplace(v, name, &at)) {
    if (ask(v, "  Replace instrument in bank with the same name?")) std::memcpy(record(v, at) + 8, slot, 11);
    return;
  }
  bankinsert(v, at, name, slot);
}
