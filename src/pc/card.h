// The FM sound cards that can sit on the PC's port bus.
//
//   sbpro    two chips, base 0x220: left chip 0x220/0x221, right chip
//            0x222/0x223, both chips at once at 0x228/0x229 and 0x388/0x389;
//            status reads come from the left chip
//   sbpro240 the same at base 0x240
//   adlib    one chip at 0x388/0x389, heard on both speakers
//   none     nothing answers
//
// A register write reaches a chip at the first sample that begins after the
// write's bus time, as on the ISA bus: the accesses between a key-off and a
// key-on take several samples, so the chip sees the key go off. Writes wait
// in a queue until the samples before them are made. Status reads run ahead
// of the samples made, so the card keeps its own copy of each chip's timers,
// fed every timer write at once; the chip's own copy gets the same writes at
// their samples and keys CSM on at the overflow samples it makes.
//
// Voice by voice: whoever plays on the card tells it how its voices sit on
// the chips (card_voices), and the card can then leave voices out of the mix
// (card_silence) and give each voice's part of the frames apart
// (pc_clock_voices). A voice left out is still made: only the mix goes
// without it, so nothing the chips were told is lost.
//
// The two chips of a two-chip card can be made on two threads, when the
// one who runs the clock asks for it (pc/cardthread.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "opl/opl2.h"

enum CardKind : uint8_t { CARD_NONE, CARD_ADLIB, CARD_SBPRO, CARD_SBPRO240 };

constexpr size_t CARD_CHUNK = 256;   // samples made at a time
constexpr size_t CARD_QUEUE = 2048;  // writes waiting for their sample, per chip
constexpr int CARD_VOICES = 18;
constexpr size_t CARD_VOICE_VALUES = 2 * CARD_VOICES;  // a frame of every voice's part: left, right

struct CardWrite {
  uint64_t sample;  // the first sample that hears it
  uint64_t bus_ns;
  uint8_t reg;
  uint8_t value;
};

// Each chip keeps its own queue and makes its samples on its own, so the
// writes to one chip never cut the other's work into small pieces.
struct CardChip {
  uint64_t made;  // samples made so far
  CardWrite queue[CARD_QUEUE];
  size_t queue_head;
  size_t queue_count;
};

struct CardThread;

struct Card {
  CardKind kind;
  uint16_t base;   // 0x220 or 0x240 for the two-chip cards
  int chips;       // 0, 1 or 2
  Opl2 chip[2];
  Opl2Timers timers[2];  // what status reads see, at the bus time of the read
  uint8_t index[2];      // register index latched by each chip
  CardChip line[2];

  uint64_t made;       // samples made so far by the whole card
  int16_t* out;        // where the clock wants its stereo frames
  uint64_t out_start;  // sample of out[0]
  int16_t scratch[2][CARD_CHUNK];

  // Voices: voice v sounds on channel v / 2 of the chips in voice_chips[v]
  // (bit c: chip c); chan_voice is the other way round (-1: no voice).
  uint8_t voice_chips[CARD_VOICES];
  int8_t chan_voice[2][9];
  uint32_t silent_voices;  // bit v: voice v is left out of the mix
  uint16_t silent[2];      // the channels of each chip that are
  // Where the clock wants each voice's part of its frames, CARD_VOICE_VALUES
  // a frame (voice v's left and right at 2v, 2v + 1), beside out; or null.
  int16_t* voices;
  int16_t parts[2][9][CARD_CHUNK];

  CardThread* thread;  // makes the right chip's samples beside the caller, when set
  // Set by a clock that wants the right chip's samples only at card_finish
  // (or the next catch-up), so that the thread works on while it runs on.
  bool right_lags;

  // Whoever wants each register write as it reaches a chip (a real chip
  // board beside the PC), with its bus time: called with the CPU held, so
  // it must be quick. Null: nobody. card_install leaves it as it is.
  void (*tap)(void* data, int chip, uint8_t reg, uint8_t value, uint64_t bus_ns);
  void* tap_data;
};

struct Pc;

// Names a card on the command line: "sbpro", "sbpro240", "adlib", "none".
bool card_parse(const char* name, CardKind* kind);
const char* card_name(CardKind kind);

// Resets the card and puts it on the PC's port bus.
void card_install(Pc& pc, CardKind kind);

// Makes the card's samples up to machine sample `upto`.
void card_catch_up(Pc& pc, uint64_t upto);
// Whether either chip's queue of writes is more than half full: a clock
// that runs ahead of the samples makes them then. A full queue makes them
// up to the machine's time itself.
bool card_queue_high(const Card& card);
// For the card's thread: makes chip c's samples from `made` up to `upto`
// into mono (a sample each), from a list of writes taken from its queue
// (card_chip_take: those up to `upto`, into `to`; returns how many). The
// frames' voices are not wanted meanwhile, or the caller makes them.
void card_chip_make(Card& card, int c, const CardWrite* writes, size_t count, uint64_t made, uint64_t upto,
                    int16_t* mono);
size_t card_chip_take(CardChip& line, uint64_t upto, CardWrite* to);
// Puts in the frames the samples the card's thread is still making (with
// right_lags); nothing without a thread.
void card_finish(Card& card);

// How the voices sit on the chips, as the program that plays writes them:
// with `split`, even voices on the left chip and odd ones on the right (a
// two-chip card's chips written apart); without, the even voices alone, on
// every chip (port 0x388, which reaches both chips of a two-chip card).
// card_install starts split on a two-chip card.
void card_voices(Card& card, bool split);
// Leaves the voices of `voices` (bit v: voice v) out of the mix, from the
// next sample made; 0 gives every voice back.
void card_silence(Card& card, uint32_t voices);
