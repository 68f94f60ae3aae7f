// A register log made at a chip clock of its own (an arcade board's 3 or 4
// MHz) rendered through the chip alone: its writes carry their own times,
// so it needs no PC. The chip runs at the log's clock, a sample every 72 of
// its clocks, and its samples are resampled to the file's rate, so that
// pitch and length are the log's.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/opllog.h"

// Renders `loops` passes of the log (one when it has no loop; a day at
// most) to a .wav or .flac file at `rate` (0: the chip's 49,716), on
// `chips` chips (1: the log's first chip on both speakers; 2: its second on
// the right). Voices whose bit is set in `silent` are left out, voice
// 2k + c being channel k of chip c (2k when one chip plays). Writes on one
// moment are spaced as a card's program spaces them. The file is a safe
// file; on failure, or when *stop is set, nothing is left behind. Returns
// the frames written, or -1 with *why.
long long chiprender(const OplLog& log, int loops, int chips, uint32_t silent, const std::string& path, int rate,
                     const volatile std::sig_atomic_t* stop, std::string* why);

// The same sound made as it is asked for, a block at a time, for the audio
// device: the frames of a render at `rate`, in the same order. The log must
// outlive the stream. Null, with *why, when the resampler cannot be made.
struct ChipStream;
struct ChipStreamEnd {
  void operator()(ChipStream* s) const;
};
using ChipStreamPtr = std::unique_ptr<ChipStream, ChipStreamEnd>;
ChipStreamPtr chipstream_open(const OplLog& log, int loops, int chips, uint32_t silent, int rate, std::string* why);
// Up to n frames into `frames`; fewer only once the sound has ended (or the
// resampler failed). Takes at most a few blocks of the chip's work beyond
// what is asked, so it may be called from the audio device's callback.
size_t chipstream_read(ChipStream& s, int16_t* frames, size_t n);
// Frames the whole sound takes, and whether the resampler failed.
uint64_t chipstream_length(const ChipStream& s);
bool chipstream_failed(const ChipStream& s);
