// Register logs: what was written to one or two OPL2 chips and when, the
// common form every log format is read into and written from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One register write: its time in ticks of the log's rate since the log
// began, and which chip (0 the first, on the left; 1 the second, on the
// right) took it.
struct OplWrite {
  uint64_t time;
  uint8_t chip;
  uint8_t reg;
  uint8_t value;
};

struct OplLog {
  uint32_t rate = 1;    // ticks a second of every time in the log
  int chips = 1;        // 1 or 2
  std::vector<OplWrite> writes;  // in the order they were made; times never fall
  uint64_t length = 0;  // where the log ends (at or after the last write)
  // The loop: a player that loops goes on at `looptime` with the write
  // `loopwrite` (writes.size() when the loop holds none) once the log ends.
  bool looped = false;
  size_t loopwrite = 0;
  uint64_t looptime = 0;
  // The YM3812 clock the log was made at, in Hz, when it is not the card's
  // 3,579,545 (0: the card's): its pitch and the chip's rate follow it.
  uint32_t clock = 0;
  // The GD3 tag's 11 fields (UTF-8), when the log came with one.
  std::vector<std::string> tag;
  // What a reader took as it is not (another chip left out, registers of a
  // kindred chip dropped): one line each, for the user.
  std::vector<std::string> notes;
};

// Whole files only, and no longer than a day of sound: beyond either a
// reader refuses the file.
constexpr size_t OPLLOG_MAX_BYTES = size_t{16} << 20;
constexpr uint64_t OPLLOG_MAX_SECONDS = 86400;

// t ticks of rate `from` in ticks of rate `to`, rounded to the nearest.
inline uint64_t opllog_convert(uint64_t t, uint32_t from, uint32_t to) {
  return uint64_t(((unsigned __int128)t * to + from / 2) / from);
}

// Little-endian fields of a file's bytes.
inline uint32_t opllog_le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t opllog_le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void opllog_put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void opllog_put32(std::vector<uint8_t>& b, uint32_t v) {
  opllog_put16(b, v & 0xFFFF);
  opllog_put16(b, v >> 16);
}
inline void opllog_set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}
