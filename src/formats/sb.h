// SB banks: SBI records of 52 bytes back to back, as ALSA's sbiload reads
// them (std.sb of 128 instruments, drums.sb by drum note).
//
//   record k at 52 k: an SBI file's 52 bytes ("SBI" and 0x1A, the name, 11
//   register bytes, 5 bytes more), or 52 zero bytes for an empty place
//
// A record with an empty name and zero register bytes is an empty place
// too. Zero bytes after the last whole record are padding.
#pragma once

#include "formats/instrument.h"

// More than one SBI's bytes, beginning with an SBI record or an empty one,
// with an SBI record among them.
bool sb_is(const uint8_t* data, size_t n);
// False (with f.error) when a record is neither an SBI nor empty, or the
// file ends inside a record that is not padding.
bool sb_read(const uint8_t* data, size_t n, InsFile& f);
