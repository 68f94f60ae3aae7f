// A register log made at a chip clock of its own (an arcade board's 3 or 4
// MHz) rendered through the chip alone: its writes carry their own times,
// so it needs no PC. The chip runs at the log's clock, a sample every 72 of
// its clocks, and its samples are resampled to the file's rate, so that
// pitch and length are the log's.
#pragma once

#include <csignal>
#include <cstdint>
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
