// S3I: one AdLib instrument of the classic PC tracker (80 bytes).
//
//   offset 0   the type: 2 a melodic instrument, 3 to 7 a rhythm voice
//              (bass drum, snare, tom, cymbal, hi-hat)
//   offset 1   the DOS file name, 12 bytes
//   offset 16  11 register bytes in the order of SBI files, then one unused
//   offset 28  the volume; offset 32 the C-4 speed (32 bits)
//   offset 48  the name, 28 bytes, ended by a zero byte
//   offset 76  "SCRI"
#pragma once

#include "formats/instrument.h"

inline constexpr size_t S3I_SIZE = 80;

bool s3i_is(const uint8_t* data, size_t n);
bool s3i_read(const uint8_t* data, size_t n, InsFile& f);
