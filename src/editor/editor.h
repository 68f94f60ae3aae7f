// The editor core: the editing modes, the global key filter, note entry and
// the yes/no prompt.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "song/song.h"

struct Vordane;

struct Editor {
  uint8_t MODE;  // the mode running (modes.h); undo may set another to go to
  uint8_t TRAK;  // row cursor 0..31
  uint8_t CV;    // current voice 0..17
  uint8_t INSB;  // first instrument shown 0..52
  uint8_t INSO;  // cursor row in the instrument list 0..11
  uint8_t INSC;  // field cursor 0..25
  uint8_t OCT;   // octave of the lower note row 0..6
  uint8_t ALP;   // 1: play, save and clear-song keys act
  uint8_t ACP;   // 1 while pattern mode runs
  uint8_t BLKB, BLKE;  // marked block, 0xFF = not set
  uint8_t BLKL;        // rows in the clipboard, 0xFF = empty
  // The block stretched over voices: from voice BLKV (where it was marked)
  // to BLKW (0xFF: not stretched, the block is on the current voice).
  uint8_t BLKV, BLKW;
  uint8_t BLKN;              // voices in the clipboard
  uint8_t blk[18 * 96];      // the clipboard: up to 18 voice columns
  uint8_t blkfx[18 * 64];    // and their effects
  uint8_t WIDE;        // 1: pattern mode shows the wide view
  uint8_t WFIRST;      // the first voice the wide view shows
  uint8_t helpscreen[8000];  // the visible page under the help page

  uint16_t BFIRST, BPLACE;  // the browser: first record of the page, the cursor's place on it
  std::string findtext;      // the browser: letters typed to find a name, and when (machine time)
  uint64_t findat;
  uint8_t OLDPAT, OLDORD, OLDTRAK, TRT;  // play commands and tracer
  uint8_t TRTEMPO, TRJUMP;  // the tracer's ticks a row, and the jump effect's entry (0xFF: none)

  // The pattern buffer as it was before a play whose store was refused: play
  // gives it back afterwards instead of the stored version.
  uint8_t KEPTPAT[PATBYTES];
  uint8_t KEPTJUMP, KEPTJUMPT, KEPT;

  // Live play (liveplay.cpp): 0 none, 1 the song, 2 the pattern LIVELOOP
  // looped; the row playing (LIVEPAT, LIVEROW, 0xFF: none yet, of order
  // entry LIVEORD); follow and record. The driver plays one of LIVEBUF
  // while an edit is built into the other.
  uint8_t LIVE = 0, LIVELOOP = 0, LIVEPAT = 0, LIVEROW = 0xFF, LIVEORD = 0;
  uint8_t FOLLOW = 0, REC = 0;
  std::unique_ptr<uint8_t[]> LIVEBUF[2];

  uint8_t UNSAVED;  // 1 while the song differs from its file (or the empty song)
  // Notices that wait for row 0: one at a time, each until the next key.
  std::vector<std::string> waiting;

  // Voices left out of the mix, not kept in the song file: the muted ones
  // (bit v: voice v), the solo voice (0xFF: none), and what the two leave
  // out (while a solo stands, every other voice; else the muted ones).
  uint32_t MUTE = 0;
  uint8_t SOLO = 0xFF;
  uint32_t SILENT = 0;
};

// The note keyboard: index i is octave offset i / 12, semitone i % 12.
extern const char nkeys[25];
// The index in nkeys of the key's character, or of its place (the US
// character there, pc.h) by_place; -1 for none.
int notekey_at(uint16_t key, uint8_t place, bool by_place);
// The same for the key read last, as the host's --note-keys says.
int notekey(const Vordane& v, uint16_t key);
// A MIDI note that getevent returned acts as the note key of its octave and
// semitone: these give them (octave 0..7), false for a key.
bool midinote(const Vordane& v, uint16_t key, int* octave, int* semitone);
// The volume byte a note's velocity gives its cell: 127 gives 0 (loudest),
// 1 gives 63.
uint8_t velocitylevel(uint8_t velocity);

// Tells the PC the title a window may show: the song file's name and the
// unsaved mark, "DEMO.QRX * — VORDANE".
void telltitle(Vordane& v);

uint16_t getinput(Vordane& v);
uint16_t noteinput(Vordane& v);
int ask(Vordane& v, const char* message);
void clearpat(Vordane& v);
void clearord(Vordane& v);
void clearins(Vordane& v);

// The song's store and file as the editor keeps them. keeppattern stores
// the pattern buffer; when the full store refuses edits, row 0 says so
// ("Pattern NN not stored"); true when the store holds the buffer.
// savesong is F10: true when the song file was written; row 0 says what was
// not kept.
bool keeppattern(Vordane& v);
bool savesong(Vordane& v);
// At start: what reading the song and the bank found, waiting for row 0
// until the start's question (if any) is answered.
void tellsong(Vordane& v, LoadResult r);
void tellbank(Vordane& v, BankRead r);
// Why the bank was not written: another editor, a bank not read at start,
// or the PC's dos_error.
std::string bankreason(Vordane& v);
// A notice for row 0 once it is free: now when no notice stands, else after
// the next key; and the next waiting one, when row 0 is free.
void waitnotice(Vordane& v, const std::string& text);
void nextnotice(Vordane& v);

// Instrument bank browser and store
void loadins(Vordane& v);
void saveins(Vordane& v);

// The block commands of pattern mode (blocks.cpp). blockkey acts on the
// marks, the stretch, paste and every command on the block's rows and
// voices; false when the key is none of them.
bool blockkey(Vordane& v, uint16_t key);

// Play commands and the position tracer. compileplay shows the pattern play
// starts with (PAT) from its first row and builds the play image in MUSB.
void compileplay(Vordane& v);
void playwhole(Vordane& v);
void playpattern(Vordane& v);
void playorder(Vordane& v);
void playsong(Vordane& v, uint8_t start);
void traceint(void* data);  // INT 1Ch handler; data is the Vordane

// Live play in pattern mode: Alt-F5 or Ctrl-F5 plays the song, Alt-F6 or
// Ctrl-F6 loops the pattern, from the cursor row, while the keys edit; the
// same key again or Esc stops it; Alt-F follows the playing row, Alt-R
// records typed notes at it. livekey takes these keys. livenote writes a
// note key or MIDI note at the playing row while recording (false: the key
// is not one, or no record stands); liveedited hands the edits to the
// player after each key; livestop ends live play.
void livekey(Vordane& v, uint16_t key);
bool livenote(Vordane& v, uint16_t key);
void liveedited(Vordane& v);
void livestop(Vordane& v);

// Mute and solo, in every mode and while the song plays: Alt-M (0x3200)
// mutes or unmutes the current voice, Alt-T (0x1400) solos it, or on the
// solo voice ends the solo. The card leaves the voices out of its mix; the
// song and the driver's writes stay as they are. True when the key was one
// of the two.
bool voicekey(Vordane& v, uint16_t key);
[[noreturn]] void leave(Vordane& v, const char* message);
// F9: the keys of the current mode over the screen until the next key,
// which does nothing else; then the screen as it was.
void helppage(Vordane& v);
