// DRO, the register log PC emulators capture: a header, then register and
// value pairs with delays in milliseconds between them.
//
// Written as version 2.0 (a map of the registers used, codes for short and
// long delays, one chip or two). Read: version 1.0 and 2.0, OPL2 and dual
// OPL2, and the oldest files, which have no version. A 1.0 file that begins
// with an unescaped register dump (DOSBox 0.63 to 0.72) is told by its
// header's length in milliseconds, which its delays come to when the dump
// is read as plain writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/opllog.h"

constexpr uint32_t DRO_RATE = 1000;
constexpr uint8_t DRO_OPL2 = 0;       // hardware types of version 2.0
constexpr uint8_t DRO_DUAL_OPL2 = 1;
constexpr uint8_t DRO_OPL3 = 2;

// Reads a DRO file's bytes into a log at DRO_RATE. False with *why (one
// line) when the file is none, of another version, for an OPL3, packed in a
// way not described, cut short, or longer than a day.
bool dro_read(const uint8_t* data, size_t size, OplLog* log, std::string* why);

// A log (any rate, one or two chips) as a DRO 2.0 file. Each write's time is
// rounded to the nearest millisecond; the order of writes is kept.
std::vector<uint8_t> dro_write(const OplLog& log);
