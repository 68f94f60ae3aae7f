// Keeping work safe: the undo history, the mark of unsaved changes, the
// bank written at every change, and the recovery copy of a song that is not
// saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct Vordane;

// Where the editor stood; a step of the history puts them back.
struct Cursors {
  uint8_t MODE, BROWSER;  // the mode (modes.h); 1 in the bank browser
  uint8_t PAT, TRAK, CV, ORD, INSB, INSO, INSC;
  uint16_t BFIRST, BPLACE;
};

// The song and the bank as the history, the mark and the recovery copy see
// them: the edits of the pattern buffer packed into the store, nothing past
// the patterns' last byte, the bank's records in use.
//   head: TEMPO, ord (128), insn (512), ins (704), PATOFF (128 x 2), SIZE (4)
//   store: the pattern store up to its last pattern's end
//   bank: NOIS (2), the NOIS records
//   trailer: the song file's trailer, as a save writes it (effects, tempo)
constexpr size_t HEADTEMPO = 0, HEADORD = 1, HEADINSN = 129, HEADINS = 641, HEADPATOFF = 1345,
                 HEADSIZE = 1601, HEADBYTES = 1605;

struct Image {
  std::vector<uint8_t> head, store, bank, trailer;
};

enum Area : uint8_t { AREAHEAD, AREASTORE, AREABANK, AREATRAILER };

// The bytes of one area that a key replaced, from `at` on.
struct Hunk {
  Area area;
  uint32_t at;
  std::vector<uint8_t> before, after;
};

// One key's change: undone, the cursors go back to `before`; redone, to
// `after`.
struct Step {
  Cursors before, after;
  std::vector<Hunk> hunks;
  size_t bytes;  // the memory it takes
};

struct Keep {
  uint8_t KEEPON;  // 1 in the editor proper; the tools and most tests keep nothing
  Image now;       // the song and the bank as the last key left them
  Image saved;     // the song as its file holds it (bank unused)
  Image next;      // scratch for the image after a key
  Cursors at;      // where the editor stood when the key was read
  std::deque<Step> undo;
  std::deque<Step> redo;
  size_t historybytes;
  size_t HISTORYMAX = size_t(64) << 20;  // oldest steps go first beyond this

  std::string copyname;  // the recovery copy
  uint64_t copydue;      // machine time (sample) the next copy is due; 0: none
  uint8_t INFILTER;      // 1 while getinput waits: row 0 may take a notice
  std::string copyfailed;  // a failed copy's notice, for when row 0 is free
};

// The images of the song and the bank as they are now. With `buffer`, the
// edits of the pattern buffer count (they do not when the store refuses
// them and the song is saved without).
void songimage(Vordane& v, Image& img, bool buffer);
void bankimage(Vordane& v, Image& img);

// Starts keeping, once the song is loaded: the history, the mark, the hook
// of the key read, and the recovery copy found from an earlier run.
void keepstart(Vordane& v);
// Before every key that getinput reads: the change the last key made
// becomes a step, the bank is written when it changed, the mark follows.
void keepkey(Vordane& v);
// Ctrl-Z and Ctrl-Y: the last step undone, or the last undone redone.
void undostep(Vordane& v);
void redostep(Vordane& v);
// After F10 wrote the song; after the quit question was answered "y".
void keepsaved(Vordane& v);
void keepquit(Vordane& v);
// The hook of the key read: the recovery copy when it is due, and the end
// of the program when the PC is asked to end.
void keepwait(Vordane& v);
// The bank written after a change, or row 0 says why it was not.
void keepbank(Vordane& v);

// The recovery copy (autosave.cpp): its path, its bytes, and the copy an
// earlier run left, offered at start.
std::string copypath(Vordane& v);
bool writecopy(Vordane& v, const Image& img);
void recoverstart(Vordane& v);
