// The instrument bank in memory: NOIS records of 19 bytes (an 8-character
// name and an instrument record), in name order as the store adds them.
#include <cstring>

#include "song/song.h"

uint8_t* bankrecord(Song& s, unsigned r) { return &s.SAVINS[r * BANKREC]; }

bool bankplace(Song& s, const uint8_t* name, unsigned* at) {
  // Names compare as strings of at most 8 characters, ending at a zero.
  char want[9];
  std::memcpy(want, name, 8);
  want[8] = 0;
  for (unsigned i = 0; i < s.NOIS; i++) {
    char other[9];
    std::memcpy(other, bankrecord(s, i), 8);
    other[8] = 0;
    int order = std::strcmp(other, want);
    if (order >= 0) {
      *at = i;
      return order == 0;
    }
  }
  *at = s.NOIS;
  return false;
}

void bankinsert(Song& s, unsigned at, const uint8_t* name, const uint8_t* record) {
  std::memmove(bankrecord(s, at + 1), bankrecord(s, at), size_t(s.NOIS - at) * BANKREC);
  s.NOIS++;
  std::memcpy(bankrecord(s, at), name, 8);
  std::memcpy(bankrecord(s, at) + 8, record, 11);
}

bool bankremove(Song& s, unsigned r) {
  if (s.NOIS <= 1) return false;
  std::memmove(bankrecord(s, r), bankrecord(s, r + 1), size_t(s.NOIS - r - 1) * BANKREC);
  s.NOIS--;
  return true;
}
