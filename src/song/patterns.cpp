// The pattern buffer and the packed pattern store: pack, unpack, store and
// measure.
//
// Packed pattern events (first byte):
//   0..17   v n     note n for voice v
//   0xFE    v i     instrument i for voice v
//   0xFD    v x     volume x for voice v
//   0xFF    n       n rows pass
//   0xFB            end: the next order entry follows
//   0xFC    t       end: order index t follows
//
// Patterns may come from a song file of anyone's making, so unpacking and
// measuring stop at byte 65519 of the store and at first bytes 18..250 (no
// event), ignore voices above 17 and rows past 31, and never write outside
// the pattern buffer.
#include <algorithm>
#include <cstring>

#include "song/song.h"

namespace {

constexpr int MAXPACKED = 4674;  // 32 full rows of 18 voices, and a jump

bool is_event(uint8_t code) { return code < 18 || code > 250; }

// Length of the event at pos, or 0 when the store (of `end` bytes) ends
// inside it.
unsigned event_length(const uint8_t* store, unsigned pos, unsigned end = STOREUSE) {
  uint8_t code = store[pos];
  unsigned n = code < 18 || code == 0xFF || code == 0xFC ? 2 : code == 0xFB ? 1 : 3;
  return pos + n <= end ? n : 0;
}

}  // namespace

uint16_t compilepat(const Song& s, uint8_t* dest) {
  uint16_t out = 0;
  uint8_t count = 0;
  int last = std::min<int>(s.JUMP, 31);
  for (int r = 0; r <= last; r++) {
    for (int voice = 0; voice < 18; voice++) {
      const uint8_t* cell = &s.pat[voice * 96 + r * 3];
      uint8_t note = cell[0], instrument = cell[1], volume = cell[2];
      if (note == 0xFF && instrument == 0xFF && volume == 0xFF) continue;
      if (count != 0) {
        dest[out++] = 0xFF;
        dest[out++] = count;
        count = 0;
      }
      if (instrument != 0xFF) {
        dest[out++] = 0xFE;
        dest[out++] = uint8_t(voice);
        dest[out++] = instrument;
      }
      if (volume != 0xFF) {
        dest[out++] = 0xFD;
        dest[out++] = uint8_t(voice);
        dest[out++] = volume;
      }
      if (note != 0xFF) {
        dest[out++] = uint8_t(voice);
        dest[out++] = note;
      }
    }
    count++;
  }
  dest[out++] = 0xFF;
  dest[out++] = count;
  if (s.JUMPT == 0xFF) {
    dest[out++] = 0xFB;
  } else {
    dest[out++] = 0xFC;
    dest[out++] = s.JUMPT;
  }
  return out;
}

void unpackpat(const uint8_t* store, unsigned pos, uint8_t* pat, uint8_t* jump, uint8_t* jumpt) {
  std::memset(pat, 0xFF, PATBYTES);
  unsigned row = 0;
  *jumpt = 0xFF;
  while (pos < STOREUSE && is_event(store[pos])) {
    unsigned n = event_length(store, pos);
    if (n == 0) break;
    uint8_t code = store[pos];
    if (code == 0xFB) break;
    if (code == 0xFC) {
      // Order indexes are 0..127, as the jump entry gives them.
      *jumpt = store[pos + 1] & 0x7F;
      break;
    }
    if (code == 0xFF) {
      row += store[pos + 1];
    } else if (row < 32) {
      uint8_t voice = code < 18 ? code : store[pos + 1];
      int byte = code < 18 ? 0 : code == 0xFE ? 1 : 2;
      uint8_t value = store[pos + n - 1];
      if (voice < 18) pat[voice * 96 + row * 3 + byte] = value;
    }
    pos += n;
  }
  // The skips add up to the number of rows; a pattern has 1 to 32.
  *jump = uint8_t(std::clamp<unsigned>(row, 1, 32) - 1);
}

void getpattern(Song& s) { unpackpat(s.MUSM.get(), s.PATOFF[s.PAT & 127], s.pat, &s.JUMP, &s.JUMPT); }

uint16_t packedlen(const uint8_t* store, unsigned at, unsigned end) {
  end = std::min<unsigned>(end, STOREUSE);
  unsigned pos = at;
  while (pos < end && is_event(store[pos])) {
    unsigned n = event_length(store, pos, end);
    if (n == 0) break;
    uint8_t code = store[pos];
    pos += n;
    if (code == 0xFB || code == 0xFC) break;
  }
  return uint16_t(pos - at);
}

uint16_t lenofpat(const Song& s, uint8_t p) { return packedlen(s.MUSM.get(), s.PATOFF[p & 127], STOREUSE); }

unsigned storeend(const uint8_t* store, const uint16_t* patoff, unsigned end) {
  // Patterns that share their bytes are measured once: the offsets sorted,
  // each taken once. This runs before every key (the undo history).
  uint16_t starts[128];
  std::memcpy(starts, patoff, sizeof starts);
  std::sort(starts, starts + 128);
  unsigned last = 0;
  for (int p = 0; p < 128; p++) {
    if ((p > 0 && starts[p] == starts[p - 1]) || starts[p] >= end) continue;
    last = std::max(last, starts[p] + unsigned(packedlen(store, starts[p], end)));
  }
  return last;
}

bool replacepat(uint8_t* store, uint16_t* patoff, uint32_t* size, uint8_t p, const uint8_t* packed, uint16_t n) {
  p &= 127;
  unsigned at = patoff[p];
  unsigned end = patoff[127] + packedlen(store, patoff[127], STOREUSE);
  unsigned old = p == 127 ? packedlen(store, at, STOREUSE) : unsigned(uint16_t(patoff[p + 1] - at));
  if (at >= STOREUSE || (n > old && end + (n - old) > STOREUSE)) return false;
  unsigned from = std::min<unsigned>(at + old, STOREUSE), to = std::min<unsigned>(at + n, STOREUSE);
  std::memmove(store + to, store + from, STOREUSE - std::max(from, to));
  std::memcpy(store + at, packed, std::min<unsigned>(n, STOREUSE - at));
  *size = uint32_t(std::max<long>(long(*size) + n - long(old), 0));
  if (p < 127)
    for (int q = p + 1; q < 128; q++) patoff[q] = uint16_t(patoff[q] + uint16_t(n - old));
  return true;
}

uint16_t wholepat(const Song& s, uint8_t p, unsigned end) {
  const uint8_t* store = s.MUSM.get();
  end = std::min<unsigned>(end, STOREUSE);
  unsigned start = s.PATOFF[p & 127];
  for (unsigned pos = start; pos < end && is_event(store[pos]);) {
    unsigned n = event_length(store, pos);
    if (n == 0 || pos + n > end) return 0;
    uint8_t code = store[pos];
    pos += n;
    if (code == 0xFB || code == 0xFC) return uint16_t(pos - start);
  }
  return 0;
}

namespace {

// The store holds the buffer as packing gives it.
bool patstored(const Song& s) {
  uint8_t packed[MAXPACKED];
  uint16_t n = compilepat(s, packed);
  unsigned at = s.PATOFF[s.PAT & 127];
  return n == lenofpat(s, s.PAT) && at + n <= STOREUSE && std::memcmp(s.MUSM.get() + at, packed, n) == 0;
}

// The buffer is the stored pattern unpacked: nothing typed since, even when
// the stored bytes came from elsewhere in a form packing would not give.
bool patclean(const Song& s) {
  uint8_t stored[PATBYTES], jump, jumpt;
  unpackpat(s.MUSM.get(), s.PATOFF[s.PAT & 127], stored, &jump, &jumpt);
  return jump == s.JUMP && jumpt == s.JUMPT && std::memcmp(stored, s.pat, PATBYTES) == 0;
}

}  // namespace

bool patedited(const Song& s) { return !patstored(s) && !patclean(s); }

bool storepattern(Song& s) { return putpattern(s) || !patedited(s); }

bool putpattern(Song& s) {
  if (s.SIZE > SIZELIMIT) return false;
  uint8_t* store = s.MUSM.get();
  uint8_t packed[MAXPACKED];
  uint16_t n = compilepat(s, packed);
  unsigned at = s.PATOFF[s.PAT & 127];
  // A store that would push the last patterns past the end of the store is
  // refused rather than cutting them off.
  unsigned end = s.PATOFF[127] + lenofpat(s, 127);
  unsigned old = s.PAT == 127 ? lenofpat(s, 127) : unsigned(uint16_t(s.PATOFF[s.PAT + 1] - at));
  if (n > old && end + (n - old) > STOREUSE) return false;

  uint8_t* scratch = s.MUSB.get();
  std::memcpy(scratch, store, STOREUSE);
  if (at < STOREUSE) std::memcpy(store + at, packed, std::min<unsigned>(n, STOREUSE - at));

  // SIZE counts the change of pattern 127 too, so it always equals 1092
  // plus the bytes of the 128 packed patterns; it may pass 0xFFFF, and
  // stays above the limit then.
  s.SIZE = uint32_t(std::max<long>(long(s.SIZE) + n - long(old), 0));
  // Effects go with the rows they stand in: past the pattern's end, none.
  for (unsigned v = 0; v < 18; v++)
    for (unsigned r = s.JUMP + 1u; r < 32; r++) s.FX[fxat(s.PAT, v, r)] = FXNONE;
  if (s.PAT == 127) return true;  // no pattern follows
  uint16_t oldnext = s.PATOFF[s.PAT + 1];
  uint16_t delta = uint16_t(n - old);
  for (int q = s.PAT + 1; q < 128; q++) s.PATOFF[q] = uint16_t(s.PATOFF[q] + delta);

  unsigned from = oldnext, to = s.PATOFF[s.PAT + 1];
  if (from < STOREUSE && to < STOREUSE)
    std::memmove(store + to, scratch + from, STOREUSE - std::max(from, to));
  return true;
}
