// The timer handler: it counts the ticks, plays the image's events when a
// row is due, steps a fade, and raises the user tick.
#include "driver/inner.h"

namespace {

// Bytes of each event, by first byte 0xFB..0xFF; all below are 2.
const uint8_t EVENTLEN[5] = {1, 2, 3, 3, 2};

// An end or jump event moves to the entry's pattern; to an entry whose
// pattern is not in the image it is ignored.
uint32_t nextentry(Driver& d, uint16_t index, uint32_t pos, uint32_t len) {
  uint16_t entry = ordwrap(d, index);
  uint16_t start;
  if (!patstart(d, entry, &start)) return pos + len;
  d.ORDIDX = entry;
  return start;
}

}  // namespace

// Reads up to the next skip event. A stream that runs off the image, or
// reads on past the bound without a skip, ends the song.
void readevents(Driver& d) {
  uint32_t pos = d.MUSPOS;
  fx_rowstart(d);
  for (int n = 0; n < DRIVER_EVENT_BOUND; n++) {
    uint8_t b = imagebyte(d, pos);
    // 0xFA, no event of the described image, is an effect: FA v command parameter.
    uint32_t len = b < 0xFA ? 2 : b == 0xFA ? 4 : EVENTLEN[b - 0xFB];
    if (pos + len > d.IMGLEN) break;
    uint8_t x = imagebyte(d, pos + 1);
    uint8_t y = imagebyte(d, pos + 2);
    switch (b) {
      case 0xFB:
        pos = nextentry(d, uint16_t(d.ORDIDX + 1), pos, len);
        break;
      case 0xFC:
        pos = nextentry(d, x, pos, len);
        break;
      case 0xFA:
        fx_event(d, x, y, imagebyte(d, pos + 3));
        pos += len;
        break;
      case 0xFD:
        if (fx_cell(d, x, 2, y)) voice_level(d, x, y);
        pos += len;
        break;
      case 0xFE:
        if (fx_cell(d, x, 1, y) && y < d.NI) voice_timbre(d, x, d.IMAGE + d.INSTAB + 11 * y);
        pos += len;
        break;
      case 0xFF: {
        // A wait of 0 would be 65536 ticks: it is one.
        d.ROWWAIT = uint16_t(x * d.MTEMPO);
        d.MUSPOS = uint16_t(pos + len);
        d.LASTSKIP = x;
        // A jump effect: one row, then the entry's pattern.
        uint16_t start;
        if (d.FXJUMP != 0xFFFF && patstart(d, ordwrap(d, d.FXJUMP), &start)) {
          d.ORDIDX = ordwrap(d, d.FXJUMP);
          d.MUSPOS = start;
          d.ROWWAIT = d.MTEMPO;
          d.LASTSKIP = 1;
        }
        if (d.ROWWAIT == 0) d.ROWWAIT = 1;
        if (d.FXMASK) fx_tick0(d);
        return;
      }
      default:
        if (fx_cell(d, b, 0, x)) voice_note(d, b, x);
        pos += len;
        break;
    }
  }
  d.PLAYING = 0;
}

void fadestep(Driver& d) {
  d.FADECNT++;
  if (d.FADECNT < d.FADESPD) return;
  d.FADECNT = 0;
  int audible = 0;
  for (uint8_t v = 0; v < 18; v++) {
    uint8_t a = d.CARLEV[v] & 0x3F;
    if (a != 63) {
      audible++;
      voice_level_fade(d, v, uint8_t(a + 1));
    }
  }
  if (audible == 0) d.PLAYING = 0;
}

void bmus_timer(void* data) {
  Driver& d = *static_cast<Driver*>(data);
  d.COUNTER++;
  if (d.NEXTIMG) takeimage(d);
  if (d.PLAYING && d.BMUSON) {
    d.ROWWAIT--;
    if (d.ROWWAIT == 0)
      readevents(d);
    else if (d.FXMASK)
      fx_tick(d);
    if (d.FADING) fadestep(d);
  }
  if (d.ALLOWI) pc_int(*d.pc, 0x1C);
  pc_outp(*d.pc, 0x20, 0x20);
}
