// The FM driver: sound card detection and register access, the voice
// operations, and the timer interrupt that plays a play image. Its calls are
// this one header, so any program on the PC can use the driver as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/pc.h"

struct Abmus;
typedef void (*Writer)(Abmus& d, uint8_t reg, uint8_t value);

struct Abmus {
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
  PcVector OLD08;
  PcVector OLD1C;
};

// The driver's state at program load, on the given PC.
void abmus_init(Abmus& d, Pc& pc);

// Sound card detection and register access
int detect_scard(Abmus& d);
void init_scard(Abmus& d);
void togglescard(Abmus& d);

// Voice operations
void noteon(Abmus& d, int voice, int octave, int semitone);
void set_timbre(Abmus& d, int voice, const uint8_t* record);
void set_volume(Abmus& d, int voice, int level);

// Timer interrupt and song player. musicat and music answer:
constexpr int ABMUS_PLAYING = 0;
constexpr int ABMUS_NOCARD = 1;
constexpr int ABMUS_NOFILE = 2;  // cannot be opened, or not read whole
constexpr int ABMUS_NOMEMORY = 3;
constexpr int ABMUS_NOTIMAGE = 4;  // over 65535 bytes, sections past its end,
                                   // or no entry to play (empty order list,
                                   // first pattern outside the image)
void install_bmus(Abmus& d, int mode);
void uninstall_bmus(Abmus& d);
int musicat(Abmus& d, const uint8_t* image);  // image: 65536 bytes
int music(Abmus& d, const char* filename);
void setorder(Abmus& d, int index);
void stopmusic(Abmus& d);
void fademus(Abmus& d, int speed);
void wait1(Abmus& d);
void wait(Abmus& d, int n);
void nullify_1c(Abmus& d);
