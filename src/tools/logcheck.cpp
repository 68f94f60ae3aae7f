// Checking a log before it goes to a board.
#include "tools/logcheck.h"

#include <cstring>

#include "tools/cardtiming.h"

namespace {

bool keyreg(uint8_t reg) { return (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD; }

}  // namespace

LogCheck logcheck(const OplLog& log) {
  LogCheck c{log.writes.size(), 0, 0, 0, 0};
  int held[2][256];
  std::memset(held, 0xFF, sizeof held);
  bool any = false;
  uint64_t last = 0, tick = 0;
  size_t in_tick = 0, sent_in_tick = 0;
  for (const OplWrite& w : log.writes) {
    // The chip clock and the bus time of the write.
    uint64_t clock = uint64_t((unsigned __int128)w.time * CHIP_CLOCK_HZ / log.rate);
    uint64_t ns = uint64_t((unsigned __int128)w.time * 1000000000u / log.rate);
    if (any && clock < last + CARD_WRITE_CLOCKS) c.close++;
    last = clock;
    uint64_t t = ns / CHECK_TICK_NS;
    if (!any || t != tick) {
      tick = t;
      in_tick = sent_in_tick = 0;
    }
    any = true;
    in_tick++;
    int& h = held[w.chip & 1][w.reg];
    if (keyreg(w.reg) || h != w.value) sent_in_tick++;
    h = w.value;
    if (in_tick > c.busiest) {
      c.busiest = in_tick;
      c.busiest_ns = tick * CHECK_TICK_NS;
    }
    if (in_tick == c.busiest) c.busiest_sent = sent_in_tick;
  }
  return c;
}
