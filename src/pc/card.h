// The FM sound cards that can sit on the PC's port bus.
//
//   sbpro    two chips, base 0x220: left chip 0x220/0x221, right chip
//            0x222/0x223, both chips at once at 0x228/0x229 and 0x388/0x389;
//            status reads come from the left chip
//   sbpro240 the same at base 0x240
//   adlib    one chip at 0x388/0x389, heard on both speakers
//   none     nothing answers
//
// Writes reach a chip at the sample the machine stands at: before a chip
// takes a write, the samples up to that point are made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "opl/opl2.h"

enum CardKind : uint8_t { CARD_NONE, CARD_ADLIB, CARD_SBPRO, CARD_SBPRO240 };

constexpr size_t CARD_CHUNK = 256;  // samples made at a time

struct Card {
  CardKind kind;
  uint16_t base;   // 0x220 or 0x240 for the two-chip cards
  int chips;       // 0, 1 or 2
  Opl2 chip[2];
  uint8_t index[2];  // register index latched by each chip

  uint64_t made;       // samples made so far
  int16_t* out;        // where the clock wants its stereo frames
  uint64_t out_start;  // sample of out[0]
  int16_t scratch[2][CARD_CHUNK];
};

struct Pc;

// Names a card on the command line: "sbpro", "sbpro240", "adlib", "none".
bool card_parse(const char* name, CardKind* kind);
const char* card_name(CardKind kind);

// Resets the card and puts it on the PC's port bus.
void card_install(Pc& pc, CardKind kind);

// Makes the card's samples up to machine sample `upto`.
void card_catch_up(Pc& pc, uint64_t upto);
