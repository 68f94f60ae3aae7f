// Starting, moving, stopping and fading a song.
#include <cstdio>
#include <new>

#include "driver/inner.h"

// The image is not copied: IMAGE points into the caller's buffer, which must stay valid while it
// plays.
int musicat(Driver& d, const uint8_t* image) {
  if (d.VMODE == 0) return DRIVER_NOCARD;
  stopmusic(d);
  if (!image || !setupimage(d, image, DRIVER_IMAGE_END)) return DRIVER_NOTIMAGE;
  return DRIVER_PLAYING;
}

int music(Driver& d, const char* filename) {
  if (d.VMODE == 0) return DRIVER_NOCARD;
  // The old song ends before the file is opened, so it stays stopped even when the new one cannot
  // be loaded.
  stopmusic(d);
  Pc& pc = *d.pc;
  int h = pc_dos_open(pc, filename);
  if (h < 0) return DRIVER_NOFILE;
  long len = pc_dos_seek(pc, h, 0, SEEK_END);
  if (len < 0 || pc_dos_seek(pc, h, 0, SEEK_SET) != 0) {
    pc_dos_close(pc, h);
    return DRIVER_NOFILE;
  }
  // Offsets are 16-bit: a longer file cannot be a play image.
  if (len > 65535) {
    pc_dos_close(pc, h);
    return DRIVER_NOTIMAGE;
  }
  // A whole segment, zeroed, so that reads past the file stay in the block.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[65536]());
  if (!block) {
    pc_dos_close(pc, h);
    return DRIVER_NOMEMORY;
  }
  long got = pc_dos_read(pc, h, block.get(), size_t(len));
  pc_dos_close(pc, h);
  if (got != len) return DRIVER_NOFILE;
  d.OWNBLOCK = std::move(block);
  // Marks the block as the driver's own, so that stopmusic frees it.
  d.OWNIMG = 1;
  if (!setupimage(d, d.OWNBLOCK.get(), uint32_t(len))) {
    d.OWNIMG = 0;
    d.OWNBLOCK.reset();
    return DRIVER_NOTIMAGE;
  }
  return DRIVER_PLAYING;
}

// The index is taken as a byte, and past the list it means entry 0. ROWWAIT is kept, so the
// current row finishes before the new pattern begins.
void setorder(Driver& d, int index) {
  if (d.VMODE == 0 || !d.IMAGE) return;
  uint16_t entry = ordwrap(d, uint8_t(index));
  uint16_t pos;
  if (!patstart(d, entry, &pos)) return;
  d.ORDIDX = entry;
  d.MUSPOS = pos;
}

void stopmusic(Driver& d) {
  if (d.VMODE == 0) return;
  // Cleared before the block is freed, since the timer handler reads the image while PLAYING is
  // set.
  d.PLAYING = 0;
  d.NEXTIMG = nullptr;
  fx_timerback(d);
  if (d.OWNIMG) {
    d.OWNIMG = 0;
    d.OWNBLOCK.reset();
    d.IMAGE = nullptr;
    d.ORDLEN = 0;
  }
  for (int v = 17; v >= 0; v--) {
    // Two voices share each channel number: 17 and 16 give 0xB8, 1 and 0 give 0xB0.
    uint8_t reg = uint8_t(0xB0 + v / 2);
    d.EVENW(d, reg, 0x00);
    d.ODDW(d, reg, 0x00);
    voice_level(d, uint8_t(v), 63);
  }
}

// fadestep raises each voice's level by one every `speed` ticks (0 acts as 1) and stops the song
// once all are at 63. Until then FADING blocks voice_level and voice_timbre, so the song's own
// events cannot undo the fade.
void fademus(Driver& d, int speed) {
  d.FADESPD = uint8_t(speed);
  d.FADECNT = 0;
  d.FADING = 1;
}
