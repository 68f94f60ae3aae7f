// The driver's inner calls: the register writers, the voice cores and the
// timer handler. The player and the tests use them; programs use driver.h.
#pragma once

#include <cstdint>

#include "driver/driver.h"

// The largest image the editor builds ends at byte 65519.
constexpr uint32_t DRIVER_IMAGE_END = 65520;
// Events read in one tick before the song is taken as broken. A legal row
// with its pattern change reads about 110. Every event may write a dozen
// registers, each write 42 bus accesses, all within the tick: the bound keeps
// a broken image from holding the timer handler (and the sound) for long.
constexpr int DRIVER_EVENT_BOUND = 1024;

// The note byte of a note-off (semitone 12 of octave 0).
constexpr uint8_t DRIVER_NOTEOFF = 0x0C;

// Operator layout and pitch
extern const uint8_t OPOFF[18];
extern const uint8_t MODSLOT[9];
extern const uint8_t CARSLOT[9];
extern const uint16_t FNUM[12];

// Register writers
void out_388(Driver& d, uint8_t reg, uint8_t value);
void out_sb1(Driver& d, uint8_t reg, uint8_t value);
void out_sb2(Driver& d, uint8_t reg, uint8_t value);
void out_none(Driver& d, uint8_t reg, uint8_t value);
bool probe_fm(Driver& d, uint16_t port, Writer w);
void setwriters(Driver& d);  // EVENW and ODDW for VMODE

// Voice cores
void voice_note(Driver& d, uint8_t v, uint8_t n);
// The voice's pitch and key as FNUMV, BLOCKV and KEYV hold them, written.
void voice_pitch(Driver& d, uint8_t v);
void voice_keyoff(Driver& d, uint8_t v);
void voice_timbre(Driver& d, uint8_t v, const uint8_t* r);
void voice_level(Driver& d, uint8_t v, uint8_t level);
void voice_level_fade(Driver& d, uint8_t v, uint8_t level);

// The play image: every read stays in the 65536-byte buffer.
inline uint8_t imagebyte(const Driver& d, uint32_t offset) { return d.IMAGE[uint16_t(offset)]; }
// Takes the image of len bytes and starts it at order entry 0; false, with
// nothing to play, when its sections do not fit or no entry can be played.
bool setupimage(Driver& d, const uint8_t* image, uint32_t len);
// The entry an order index stands for: past the order list, entry 0.
uint16_t ordwrap(const Driver& d, uint16_t index);
// Where the pattern of an order entry starts; false when the pattern is not
// in the offset table or starts outside the image.
bool patstart(const Driver& d, uint16_t index, uint16_t* pos);

// The effects (effects.cpp): an effect event read, a cell's events as the
// effects take them (false: not played now), the row's first tick once its
// events are read, each later tick, the divisor for a tempo, and the timer
// set back.
void fx_rowstart(Driver& d);
void fx_event(Driver& d, uint8_t v, uint8_t cmd, uint8_t par);
bool fx_cell(Driver& d, uint8_t v, int byte, uint8_t value);
void fx_tick0(Driver& d);
void fx_tick(Driver& d);
uint16_t tempodivisor(unsigned bpm, unsigned tempo);
void fx_settempo(Driver& d);
void fx_timerback(Driver& d);

// Timer handler and song player
void bmus_timer(void* data);
void null_1c(void* data);
void readevents(Driver& d);
void fadestep(Driver& d);
// The handed-over image taken, playing on where the old one was.
void takeimage(Driver& d);
