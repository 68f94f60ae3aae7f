// The global key filter, note entry from the keyboard and the yes/no prompt.
#include <cstring>

#include "editor/vordane.h"
#include "screen/keycodes.h"

const char nkeys[25] = "zsxdcvgbhnjmq2w3er5t6y7u";

int notekey_at(uint16_t key, uint8_t place, bool by_place) {
  char c = char(by_place ? place : key & 0xFF);
  if (c == 0) return -1;
  const char* at = std::strchr(nkeys, c);
  return at ? int(at - nkeys) : -1;
}

int notekey(const Vordane& v, uint16_t key) { return notekey_at(key, v.pc->key_place, v.pc->notes_by_place); }

// Alt-X: the quit question, another one while the song has unsaved
// changes; on "y" the recovery copy goes and the bank is written back. A
// bank that could not be written is said before the farewell, so its
// changes are not lost unnoticed (the old file stays as it was).
static void quit(Vordane& v) {
  if (!ask(v, v.UNSAVED ? "  Song has unsaved changes. Quit anyway?" : "  Are you sure you want to quit?")) return;
  keepquit(v);
  if (!writebank(v, *v.pc)) pc_dos_print(*v.pc, "\nInstrument bank not saved: " + v.insf + ": " + bankreason(v));
  leave(v, "Bye");
}

// The keys that mean the same in every mode, by their character alone.
// Returns true when the key was one of them.
static bool globalchar(Vordane& v, uint8_t c) {
  switch (c) {
    case '*':
      if (v.TEMPO < 15) v.TEMPO++;
      putstat(v);
      return true;
    case '/':
      if (v.TEMPO > 1) v.TEMPO--;
      putstat(v);
      return true;
    case '+':
      if (v.OCT < 6) v.OCT++;
      putstat(v);
      return true;
    case '-':
      if (v.OCT > 0) v.OCT--;
      putstat(v);
      return true;
    case '<':
    case '>':
      v.CV = c == '<' ? (v.CV == 0 ? 17 : v.CV - 1) : (v.CV == 17 ? 0 : v.CV + 1);
      putstat(v);
      if (v.ACP == 1) {
        putpat(v);
        putpatc(v);
      }
      return true;
    case '0':
      stopmusic(v.bmus);
      return true;
    case '=':
      togglescard(v.bmus);
      return true;
  }
  return false;
}

// Ctrl-T: the song's tempo in beats a minute, three decimal digits over
// row 0's place for it; 0 goes back to the described tick rate.
static void entertempo(Vordane& v) {
  uint16_t value = get3dnum(v, 25, 0);
  if (value != FIELDCANCEL) v.BPM = value;
  puttitle(v);
}

uint16_t getinput(Vordane& v) {
  for (;;) {
    keepkey(v);
    v.INFILTER = 1;
    uint16_t key = getevent(v);
    v.INFILTER = 0;
    if (v.NOTICE) {
      v.NOTICE = 0;
      v.pc->top_row_held = false;
      puttitle(v);
      nextnotice(v);
    }
    if (key == KEY_ALT_X) {
      quit(v);
      continue;
    }
    if (voicekey(v, key)) continue;
    if (key == KEY_F9) {
      helppage(v);
      continue;
    }
    // Ctrl-Z and Ctrl-Y, by their character as the keys above; the mode
    // that gets the key back redraws (it acts on none), in the browser the
    // page is drawn again.
    uint8_t c = uint8_t(key & 0xFF);
    if (c == 0x1A || c == 0x19) {
      c == 0x1A ? undostep(v) : redostep(v);
      if (v.ALP == 0) putsins(v, v.BFIRST);
      return key;
    }
    // By position a piano key is a note before it is its character ('-' at
    // the French "6").
    bool piano = v.pc->notes_by_place && notekey(v, key) >= 0;
    if (!piano && globalchar(v, c)) continue;
    if (key == KEY_CTRL_T) {
      entertempo(v);
      continue;
    }
    if (v.ALP == 0) return key;
    switch (key) {
      case KEY_F5:
        if (v.ord[0] != 255) playwhole(v);
        return key;
      case KEY_F6:
        playpattern(v);
        return key;
      case KEY_F7:
        if (v.ord[v.ORD] != 255) playorder(v);
        return key;
      case KEY_F10:
        if (savesong(v)) keepsaved(v);
        continue;
      case KEY_ALT_N:
        if (ask(v, "  Clear whole song?")) {
          clearpat(v);
          clearord(v);
          clearins(v);
        }
        return key;
    }
    return key;
  }
}

// Sounds a note with the current instrument on the current voice.
static void soundnote(Vordane& v, int octave, int semitone) {
  set_timbre(v.bmus, v.CV, v.ins[v.INSB + v.INSO]);
  noteon(v.bmus, v.CV, octave, semitone);
}

uint16_t noteinput(Vordane& v) {
  for (;;) {
    uint16_t key = getinput(v);
    int octave, semitone;
    if (midinote(v, key, &octave, &semitone)) {
      soundnote(v, octave, semitone);
      continue;
    }
    int i = notekey(v, key);
    if (i < 0) return key;
    soundnote(v, v.OCT + i / 12, i % 12);
  }
}

int ask(Vordane& v, const char* message) {
  char blanks[80];
  std::memset(blanks, ' ', sizeof blanks);
  puttstr(v, blanks, 0, 0, 80, 0x5F);
  puttstr(v, message, 0, 0, int(std::strlen(message)), 0x5F);
  putmark(v);
  v.pc->top_row_held = true;
  uint16_t key;
  do key = getch2(v);
  while (key != key_of_char('y') && key != key_of_char('n'));
  v.NOTICE = 0;
  v.pc->top_row_held = false;
  puttitle(v);
  return key == key_of_char('y');
}

void clearpat(Vordane& v) {
  emptypatterns(v);
  std::memset(v.blk, 0xFF, sizeof v.blk);
  v.BLKL = v.BLKE = v.BLKB = 0xFF;
  v.BLKV = v.BLKW = 0xFF;
  v.BLKN = 1;
  v.TRAK = v.CV = 0;
  v.OCT = 4;
  putpat(v);
  putstat(v);
}

void clearord(Vordane& v) {
  emptyorder(v);
  putord(v);
  putstat(v);
}

void clearins(Vordane& v) {
  emptyinstruments(v);
  v.INSO = v.INSB = v.INSC = 0;
  putins(v);
}
