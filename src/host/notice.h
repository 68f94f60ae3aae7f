// A line the host lays over row 0 of what it shows (the audio device that
// did not open, or went), in its turn: once the program waits for a key and
// while row 0 holds none of the program's questions or notices. The key
// pressed while it shows takes it away and goes no further. Video memory
// stays the program's: only the host's copy of the page is covered, so the
// program's own row 0 comes back as it is when the line goes.
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

constexpr uint8_t NOTICE_ATTRIBUTE = 0x5F;  // white on magenta, as the program's own notices

struct Notice {
  bool on;     // to be shown, or showing
  bool shown;  // covered row 0 when last drawn
  uint8_t cells[PC_COLUMNS * 2];  // character, attribute
};

// Shows `line` (a host message: "vordane: no sound: ...") as row 0 text: the
// program's name taken off, two blanks before it as the program's row 0
// texts have; a bracketed detail left out when the line is longer than the
// row, and cut at 80 columns; bytes outside printable ASCII show as '?'.
void notice_set(Notice& n, const std::string& line);

// Covers row 0 of a copy of the page when it is the notice's turn; `pc` is
// the PC the page was copied from, read under the same hold of the CPU.
void notice_cover(Notice& n, const Pc& pc, uint8_t* page);

// A key pressed: true when the notice showed, which the key now takes away
// (the key is then the notice's, not the program's).
bool notice_key(Notice& n);
