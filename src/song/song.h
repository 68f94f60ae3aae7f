// The song model and the song's files: the song's globals, the packed
// pattern store, the song file, the instrument bank file and its records,
// the play image.
//
// Nothing here draws or reads a key: what goes wrong comes back as a value,
// and the editor decides what the user is told. Files are read and written
// through the PC's DOS services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Pc;

constexpr int PATBYTES = 18 * 96;     // the pattern buffer: 18 voices x 32 cells x 3
constexpr uint16_t STOREUSE = 65520;  // pattern store and play image use bytes 0..65519
constexpr uint16_t SIZELIMIT = 62464; // no store while SIZE is above this
constexpr int BANKMAX = 1666;         // records the in-memory bank holds
constexpr int BANKREC = 19;           // name (8) + instrument record (11)
// The effects of every cell: pattern p, voice v, row r at fxat(p, v, r),
// two bytes each, the command 0..15 (FXNONE: no effect) and the parameter.
constexpr int FXBYTES = 128 * 18 * 32 * 2;
constexpr uint8_t FXNONE = 0xFF;
constexpr unsigned fxat(unsigned p, unsigned v, unsigned r) { return (((p & 127) * 18 + v % 18) * 32 + (r & 31)) * 2; }
// The note byte of a note-off: semitone 12 of octave 0.
constexpr uint8_t NOTEOFF = 0x0C;
// The longest trailer a song file may carry: every cell's effect, the
// tempo, and room for chunks of later programs.
constexpr size_t TRAILERMAX = size_t(1) << 20;

// What a file on disk was when it was read or written: a save checks that
// nobody else wrote it since.
struct FileStamp {
  bool taken = false;  // false: never read or written by this program
  bool exists = false;
  int64_t size = 0;
  int64_t time = 0;   // last written, nanoseconds
  uint64_t hash = 0;  // of its bytes (FNV-1a, 64 bits)
};

struct Song {
  uint8_t pat[PATBYTES];  // current pattern: cell of voice v, row r at v*96 + r*3
  uint8_t PAT;            // its number
  uint8_t JUMP;           // its last row
  uint8_t JUMPT;          // 255: next order entry; else the order index to go on at
  std::unique_ptr<uint8_t[]> MUSM;  // pattern store, 65536 bytes
  uint16_t PATOFF[128];
  uint8_t ord[128];  // order list, 255 = end
  uint8_t ORD;       // order cursor
  uint8_t ins[64][11];
  uint8_t insn[64][8];
  uint8_t TEMPO;
  uint32_t SIZE;  // wider than 16 bits: a store may carry it past 0xFFFF
  std::unique_ptr<uint8_t[]> MUSB;  // play image, 65536 bytes; scratch of putpattern
  // Beyond the described song, carried in the song file's trailer.
  std::unique_ptr<uint8_t[]> FX;    // the effects, FXBYTES, edited in place
  uint16_t BPM;                     // beats a minute at 4 rows a beat; 0: the described tick rate
  std::vector<uint8_t> XCHUNKS;     // trailer chunks of other programs, kept as read
  uint8_t TRAILERBAD;               // 1: the last load refused the file's trailer

  std::unique_ptr<uint8_t[]> SAVINS;  // in-memory bank, BANKMAX records
  uint16_t NOIS;
  std::string insf;  // bank file path
  int BANKLOCK = -1;  // the lock on the bank, held for the whole run; -1: none
  uint8_t BANKBUSY;   // 1: another editor holds the lock; the bank is never written
  uint8_t BANKBAK;    // 1: the file is kept as VORDANE.DAT.bak before the first write
  uint8_t BANKBAD;    // 1: the file exists but could not be read whole: never written over
  int BANKERROR;      // why (the PC's dos_error; 0: it holds no whole record)
  std::string musf;  // song file path
  int SONGLOCK = -1;  // the lock on the song file, held for the run; -1: none
  uint8_t SONGBUSY;   // 1: another editor has the song open
  uint8_t SONGBAK;    // 1: the file was no song that loaded: kept as .bak before the first save
  FileStamp ondisk;   // the song file as it was loaded or last saved
};

// The three large buffers of start-up: the pattern store, the play image
// and the in-memory bank.
void allocbuffers(Song& s);
// The empty song's patterns, order list and instruments.
void emptypatterns(Song& s);
void emptyorder(Song& s);
void emptyinstruments(Song& s);
// A song with its buffers, empty, and an empty bank: what the tools load
// into.
std::unique_ptr<Song> newsong();

// The effect of a cell, when the song has its effect table (a song without
// buffers has none).
inline const uint8_t* cellfx(const Song& s, unsigned p, unsigned v, unsigned r) {
  return s.FX && s.FX[fxat(p, v, r)] != FXNONE ? &s.FX[fxat(p, v, r)] : nullptr;
}

// Pattern store
uint16_t compilepat(const Song& s, uint8_t* dest);
void getpattern(Song& s);
// Returns false when the store refuses the pattern: SIZE is over its limit,
// or the grown store would not fit in its 65520 bytes.
bool putpattern(Song& s);
uint16_t lenofpat(const Song& s, uint8_t p);
// The length of pattern p when its events close (an end or jump event)
// before byte `end` of the store; 0 when they do not.
uint16_t wholepat(const Song& s, uint8_t p, unsigned end);
// True when the pattern buffer holds edits the store does not: neither is
// the stored pattern what packing the buffer gives, nor is the buffer the
// stored pattern unpacked.
bool patedited(const Song& s);
// Stores the pattern buffer; false when the full store refused edits that
// only the buffer holds (a refused buffer without edits loses nothing).
bool storepattern(Song& s);

// The store as bytes (the song's, or a copy of them): unpacks the pattern
// at `pos` into a pattern buffer; the length of the pattern at `at`, its
// closing event included, within the first `end` bytes; where the last
// pattern ends; and a pattern's bytes replaced, the later patterns moved as
// a store moves them (false, and nothing changed, when they would not fit).
void unpackpat(const uint8_t* store, unsigned pos, uint8_t* pat, uint8_t* jump, uint8_t* jumpt);
uint16_t packedlen(const uint8_t* store, unsigned at, unsigned end);
unsigned storeend(const uint8_t* store, const uint16_t* patoff, unsigned end);
bool replacepat(uint8_t* store, uint16_t* patoff, uint32_t* size, uint8_t p, const uint8_t* packed, uint16_t n);

// Instrument bank file
// Takes the lock on the bank for the run; when another editor holds it,
// BANKBUSY is set and the bank is never written. Given back by dropbank.
void lockbank(Song& s);
void dropbank(Song& s);
// What reading the bank found. BANK_MENDED: its count disagreed with the
// records it holds; every whole record is taken and the file is kept as
// .bak before the first write. BANK_UNREADABLE (BANKERROR says why) and
// BANK_DAMAGED (no whole record): the one-record default is used and the
// file is never written over (BANKBAD).
enum BankRead : uint8_t { BANK_READ, BANK_MADE, BANK_MENDED, BANK_UNREADABLE, BANK_DAMAGED };
BankRead readbank(Song& s, Pc& pc);
// Returns false (with the reason in the PC's dos_error, EWOULDBLOCK when
// another editor holds the bank) when the bank file could not be written
// or may not be (BANKBAD); the old file is then as it was.
bool writebank(Song& s, Pc& pc);

// The bank's records in memory, kept in name order by those who add them.
uint8_t* bankrecord(Song& s, unsigned r);
// Where a record named `name` (8 bytes) stands or would go in name order;
// true when one of that name stands there.
bool bankplace(Song& s, const uint8_t* name, unsigned* at);
// Inserts a record at `at`, the later ones moved up; the bank must have
// room (NOIS below BANKMAX).
void bankinsert(Song& s, unsigned at, const uint8_t* name, const uint8_t* record);
// Removes record r, unless it is the only one; false when it stays.
bool bankremove(Song& s, unsigned r);

// Song file
// Reads musf into the song globals, when it opens and is a song file; then
// unpacks the current pattern. Nothing changes otherwise. LOAD_MISSING: no
// such file; LOAD_UNREADABLE: it exists but cannot be read (the PC's
// dos_error says why); LOAD_NOTSONG: its header is no song file's. The
// file's stamp is taken in every case (ondisk).
enum LoadResult : uint8_t { LOAD_DONE, LOAD_MISSING, LOAD_UNREADABLE, LOAD_NOTSONG };
// The bytes after the last pattern are the trailer, read apart from the
// store (TRAILERBAD when refused); `cut` bytes at the file's end are no part
// of the song (the recovery copy's check).
LoadResult loadfile(Song& s, Pc& pc, long cut = 0);
// What a save did. SAVE_CUT: written, but only the first 64 of the order
// list's entries. SAVE_FAILED: not written, the reason in the PC's
// dos_error; SAVE_NOCOPY: not written, because the file that would be
// replaced (SONGBAK) could not be kept as .bak first. `stored` is false
// when the full store refused the pattern buffer's edits, so the file holds
// the pattern as stored before; `kept` is true when this save kept the old
// file as .bak.
enum SaveResult : uint8_t { SAVE_DONE, SAVE_CUT, SAVE_NOORDER, SAVE_FAILED, SAVE_NOCOPY };
struct SongSave {
  SaveResult result;
  bool stored;
  bool kept;
};
SongSave savefile(Song& s, Pc& pc);
// The file at path as it is now; and whether two stamps are of one file.
FileStamp stampfile(Pc& pc, const std::string& path);
bool samefile(const FileStamp& a, const FileStamp& b);
// Takes the lock on the song file for the run; when another editor holds
// it, SONGBUSY is set. Given back by dropsong.
void locksong(Song& s);
void dropsong(Song& s);
// The bytes of a song file: L order entries, D bytes of pattern data.
// The trailer of a song that uses effects, a tempo or kept chunks (empty
// for one that uses none):
//   "VDX1", then chunks: tag (4 ASCII bytes), length (32-bit), data
//   EFCT  5 bytes a cell with an effect: pattern, voice, row, command, parameter
//   TMPO  2 bytes: BPM
std::vector<uint8_t> songtrailer(const Song& s);
// Takes a trailer's bytes into FX, BPM and XCHUNKS; false, with all three
// emptied, when it is no trailer (no signature, a chunk that runs past the
// end). No bytes: no trailer, true.
bool readtrailer(Song& s, const uint8_t* b, size_t n);
// True when any cell of the song has an effect.
bool usesfx(const Song& s);
std::vector<uint8_t> songfilebytes(const uint8_t* insn, uint8_t tempo, const uint8_t* ord, uint8_t L,
                                   const uint16_t* patoff, const uint8_t* ins, const uint8_t* data, unsigned D);

// Play image
// Builds the image of the song into `image` (65536 bytes; the song's MUSB
// for a play): the store as it is, so the pattern buffer is stored first.
void compilesong(const Song& s, uint8_t* image);
uint8_t orderlength(const Song& s);
// The bytes of the image a file holds: 65520, and 4 more for a tempo.
uint32_t imagelength(const uint8_t* image);  // entries before the first 255, at most 64
