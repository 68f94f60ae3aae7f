// The instruments a register log plays: at each key-on of a channel (0xB0
// bit 5 going on) the 11 register values the channel holds, in the record's
// layout (formats/instrument.h). Instruments that differ only in their
// carrier's output level (the low six bits of its 0x40 register, which
// volume changes set) are one, kept with the level of its first key-on; in
// additive connection (0xC0 bit 0) the modulator's level too, which volume
// changes set there as well.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/opllog.h"

using LogRecord = std::array<uint8_t, 11>;

// Every distinct instrument keyed on, in the order of first key-ons.
std::vector<LogRecord> log_instruments(const OplLog& log);
