// What a register log asks of a card or a board: the writes closer together
// than a card's program puts them (tools/cardtiming.h), and the busiest
// tick of the driver's timer, whose writes a serial board must carry within
// the tick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/opllog.h"

struct LogCheck {
  size_t writes;
  size_t close;          // writes less than a card's delays after the one before
  uint64_t busiest_ns;   // where the busiest tick begins
  size_t busiest;        // its writes
  size_t busiest_sent;   // of those, the ones that change a register (or key)
};

constexpr uint64_t CHECK_TICK_NS = 20480ull * 1000000000ull / 1193182ull;  // divisor 0x5000

LogCheck logcheck(const OplLog& log);
