// VGM, the sample-exact register log that chip-music players and archives
// share: a header of chip clocks and offsets, then commands (register writes
// and waits at 44,100 samples a second), then a GD3 tag of names.
//
// Written as version 1.51 for one or two YM3812 chips. Read: the YM3812
// part (one chip or two), or a YM3526 or Y8950 part as a YM3812 on the
// registers the chips share; every other chip's commands are stepped over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/opllog.h"

constexpr uint32_t VGM_RATE = 44100;
constexpr uint32_t VGM_VERSION = 0x151;
constexpr uint32_t VGM_YM3812_CLOCK = 3579545;
constexpr uint32_t VGM_DUAL = 0x40000000;  // in a chip's clock: two of it
constexpr size_t VGM_HEADER = 0x80;        // as written

// Reads a VGM file's bytes (already unpacked from .vgz) into a log at
// VGM_RATE, with its chip clock when that is not the card's and its GD3
// tag. A YMF262 that stays in OPL2 mode and writes only its first register
// set is read as a YM3812. An end offset past the file is taken when the
// commands end whole there (a note says the header is wrong). False with
// *why (one line) when the file is none, is cut short, has an offset or its
// loop past its end, has a command of unknown length, runs longer than a
// day, drives no YM3812, YM3526, Y8950 or YMF262, or uses OPL3's own
// features (its mode, its second register set, two chips).
bool vgm_read(const uint8_t* data, size_t size, OplLog* log, std::string* why);

// The GD3 tag: 11 strings (track, game, system and author, each in English
// and Japanese; the date, who converted it, notes).
constexpr int VGM_TAG_FIELDS = 11;

// The names of the GD3 tag (UTF-8; written as UTF-16).
struct VgmTags {
  std::string title;    // the track's name
  std::string program;  // what made the file
};

// A log (any rate, one or two chips, at its chip clock) as a VGM file, its
// own tag kept when it has one (else the tags given). Each write's time is
// rounded to the nearest sample; the order of writes is kept.
std::vector<uint8_t> vgm_write(const OplLog& log, const VgmTags& tags);
