// The FM driver: sound card detection and register access, the voice
// operations, and the timer interrupt that plays a play image. Its calls are
// this one header, so any program on the PC can use the driver as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/pc.h"

struct Driver;
typedef void (*Writer)(Driver& d, uint8_t reg, uint8_t value);

struct Driver {
  Pc* pc;

  // Card and voice mode
  uint8_t CARDTYPE;  // 0 none, 1 one chip at 0x388, 2 two chips at SBBASE
  uint8_t VMODE;     // 0 silent, 1 one chip, 2 two chips
  Writer EVENW;      // writer of voices 0, 2, ... 16
  Writer ODDW;       // writer of voices 1, 3, ... 17
  uint16_t SBBASE;
  uint16_t SBBASE2;

  // Per-voice memory
  uint8_t CARLEV[18];
  uint8_t MODLEV[18];
  uint8_t ADDITIVE[18];
  // The pitch each voice was last given, so that a key-off keeps it and the
  // effects move it: the F-number (without the channel's detune), the
  // block, and 1 while the key is on.
  uint16_t FNUMV[18];
  uint8_t BLOCKV[18];
  uint8_t KEYV[18];

  // Flags shared with the program
  uint8_t BMUSON;   // 1: events are read
  uint8_t ALLOWI;   // 1: INT 1Ch is raised at every tick
  uint8_t COUNTER;  // tick counter

  // Player state
  uint8_t PLAYING;
  uint16_t ROWWAIT;
  uint8_t MTEMPO;
  uint8_t FADING;
  uint8_t FADECNT;
  uint8_t FADESPD;
  const uint8_t* IMAGE;  // the play image: 65536 bytes, offsets are 16-bit
  uint16_t MUSPOS;
  uint16_t PATTAB;
  uint16_t ORDTAB;
  uint16_t INSTAB;
  uint16_t PATDATA;
  uint16_t ORDIDX;
  uint16_t ORDLEN;
  uint8_t NI;       // instruments in the image's table (header byte 1)
  uint8_t NP;       // pattern offsets in the image's table (header byte 3)
  uint32_t IMGLEN;  // bytes of the image that hold data: nothing past is read
  uint8_t OWNIMG;
  std::unique_ptr<uint8_t[]> OWNBLOCK;  // the image music() read
  // The effects of the row playing (effects.cpp), by voice: the command
  // (0xFF: none) and parameter, what the cell holds, the cell delayed, the
  // slide's target, the vibrato's base and position.
  uint8_t FXCMD[18], FXPAR[18];
  uint8_t FXHERE[18];  // 1: the row has a note for the voice
  uint8_t LASTNOTE[18];
  uint8_t DLYINS[18], DLYVOL[18], DLYNOTE[18];
  uint16_t TGTF[18];
  uint8_t TGTB[18];
  uint16_t VIBBASE[18];
  uint8_t VIBPOS[18], VIBON[18];
  uint32_t FXMASK;   // voices with an effect this row
  uint8_t FXTICK;    // ticks since the row began
  uint16_t FXJUMP;   // order entry to go on at after this row; 0xFFFF: none
  uint8_t LASTSKIP;  // rows the last skip event waited
  uint16_t BPMV;     // beats a minute playing; 0: the described rate
  uint16_t DIVISOR;  // the timer divisor programmed; 0: the described 0x5000
  // An image handed over while playing (swapimage): the timer handler moves
  // to it at its next tick, at the row reached. nullptr: none.
  const uint8_t* NEXTIMG;
  PcVector OLD08;
  PcVector OLD1C;
};

// The driver's state at program load, on the given PC.
void driver_init(Driver& d, Pc& pc);

// Sound card detection and register access
int detect_scard(Driver& d);
void init_scard(Driver& d);
void togglescard(Driver& d);

// Voice operations
void noteon(Driver& d, int voice, int octave, int semitone);
void set_timbre(Driver& d, int voice, const uint8_t* record);
void set_volume(Driver& d, int voice, int level);
// Releases the voice's note: its release rate is heard.
void noteoff(Driver& d, int voice);

// Timer interrupt and song player. musicat and music answer:
constexpr int DRIVER_PLAYING = 0;
constexpr int DRIVER_NOCARD = 1;
constexpr int DRIVER_NOFILE = 2;  // cannot be opened, or not read whole
constexpr int DRIVER_NOMEMORY = 3;
constexpr int DRIVER_NOTIMAGE = 4;  // over 65535 bytes, sections past its end,
                                   // or no entry to play (empty order list,
                                   // first pattern outside the image)
void install_bmus(Driver& d, int mode);
void uninstall_bmus(Driver& d);
int musicat(Driver& d, const uint8_t* image);  // image: 65536 bytes
int music(Driver& d, const char* filename);
void setorder(Driver& d, int index);
void stopmusic(Driver& d);
void fademus(Driver& d, int speed);
void wait1(Driver& d);
void wait(Driver& d, int n);
void nullify_1c(Driver& d);
// Hands a rebuilt image of 65536 bytes to the playing driver: at its next
// tick it goes on in it at the order entry and row reached, the row's
// remaining ticks kept. The image must stay untouched until IMAGE is it.
void swapimage(Driver& d, const uint8_t* image);
// The row of the entry's pattern playing now (-1: the row before it, just
// after a jump), and the order entry.
int playingrow(const Driver& d);
// Plays on from the given row of the playing entry's pattern at the next
// tick.
void startrow(Driver& d, int row);
