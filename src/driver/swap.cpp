// Moving a playing song to a rebuilt image at the row it has reached, so
// that edits are heard while it plays.
#include "driver/inner.h"

namespace {

// Bytes of the event at pos; 0 past the image.
uint32_t eventlen(const Driver& d, uint32_t pos) {
  uint8_t b = imagebyte(d, pos);
  uint32_t len = b < 0xFA ? 2 : b == 0xFA ? 4 : b == 0xFB ? 1 : b == 0xFF ? 2 : 3;
  return pos + len > d.IMGLEN ? 0 : len;
}

// Rows of the entry's pattern before the events at MUSPOS; -1 when MUSPOS
// is not on the pattern's stream.
int nextrow(const Driver& d) {
  uint16_t start;
  if (!patstart(d, d.ORDIDX, &start)) return -1;
  uint32_t pos = start;
  int rows = 0;
  for (int n = 0; n < 32 * DRIVER_EVENT_BOUND && pos < d.MUSPOS; n++) {
    uint32_t len = eventlen(d, pos);
    if (len == 0) return -1;
    uint8_t b = imagebyte(d, pos);
    if (b == 0xFB || b == 0xFC) return -1;
    if (b == 0xFF) rows += imagebyte(d, pos + 1);
    pos += len;
  }
  return pos == d.MUSPOS ? rows : -1;
}

// Rows the wait still spans, the one playing among them.
int rowsleft(const Driver& d) {
  unsigned t = d.MTEMPO ? d.MTEMPO : 1;
  return int((d.ROWWAIT + t - 1) / t);
}

// Puts MUSPOS at the first events past row `row` of the entry's pattern,
// to be read once `ticks` more ticks have passed (and the rows between).
void seek(Driver& d, int row, uint16_t ticks) {
  uint16_t start;
  if (!patstart(d, d.ORDIDX, &start)) {
    d.PLAYING = 0;
    return;
  }
  d.MUSPOS = start;
  if (row < 0) return;
  uint32_t pos = start;
  int at = 0;
  unsigned t = d.MTEMPO ? d.MTEMPO : 1;
  for (int n = 0; n < 32 * DRIVER_EVENT_BOUND; n++) {
    uint32_t len = eventlen(d, pos);
    if (len == 0) return;
    uint8_t b = imagebyte(d, pos);
    if (b == 0xFB || b == 0xFC) {
      // The pattern ends before the row: the end is read when the row would.
      d.MUSPOS = uint16_t(pos);
      d.ROWWAIT = ticks;
      return;
    }
    if (b == 0xFF) {
      int skip = imagebyte(d, pos + 1);
      if (at + skip > row) {
        d.MUSPOS = uint16_t(pos + len);
        d.ROWWAIT = uint16_t((at + skip - row - 1) * t + ticks);
        return;
      }
      at += skip;
    }
    pos += len;
  }
}

}  // namespace

int playingrow(const Driver& d) {
  int next = nextrow(d);
  return next < 0 ? -1 : next - rowsleft(d);
}

void swapimage(Driver& d, const uint8_t* image) { d.NEXTIMG = image; }

void takeimage(Driver& d) {
  const uint8_t* image = d.NEXTIMG;
  d.NEXTIMG = nullptr;
  if (!d.PLAYING || !d.IMAGE) return;
  int row = playingrow(d);
  unsigned t = d.MTEMPO ? d.MTEMPO : 1;
  int left = rowsleft(d);
  uint16_t ticks = uint16_t(d.ROWWAIT - (left > 0 ? left - 1 : 0) * t);
  // The new image's tables; the tempo and what the effects hold play on.
  d.IMAGE = image;
  d.IMGLEN = DRIVER_IMAGE_END;
  d.NI = imagebyte(d, 1);
  d.ORDLEN = imagebyte(d, 2);
  d.NP = imagebyte(d, 3);
  d.PATTAB = 4;
  d.ORDTAB = uint16_t(d.PATTAB + 2 * d.NP);
  d.INSTAB = uint16_t(d.ORDTAB + d.ORDLEN);
  d.PATDATA = uint16_t(d.INSTAB + 11 * d.NI);
  uint16_t start;
  if (!patstart(d, d.ORDIDX, &start)) {
    d.ORDIDX = 0;
    row = -1;
  }
  seek(d, row, ticks);
}

void startrow(Driver& d, int row) {
  if (!d.IMAGE || row <= 0) return;
  seek(d, row - 1, d.ROWWAIT ? d.ROWWAIT : 1);
}
