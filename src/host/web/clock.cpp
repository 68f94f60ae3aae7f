// The machine's clock on the page: paced by the audio worklet through the
// ring while it plays, else by the wall clock, silently.
#include <algorithm>
#include <chrono>

#include "host/web/web.h"

namespace {

uint64_t samples_in_ns(uint64_t ns) { return uint64_t((unsigned __int128)ns * 3579545u / 72000000000u); }

// Tops the ring up to `ahead` frames ahead of the worklet.
void fill_ring(Web& w) {
  WebRing& r = w.ring;
  const uint64_t keep = w.ahead.load(std::memory_order_relaxed);
  uint64_t written = r.written.load(std::memory_order_relaxed);
  for (;;) {
    uint64_t ahead = written - r.played.load(std::memory_order_acquire);
    if (ahead >= keep) return;
    size_t at = size_t(written % WEB_RING_FRAMES);
    size_t n = std::min<size_t>({size_t(keep - ahead), WEB_RING_FRAMES - at, WEB_CLOCK_BLOCK});
    pc_clock(*w.pc, n, &r.frames[at * 2]);
    written += n;
    r.written.store(written, std::memory_order_release);
  }
}

}  // namespace

void web_clock_run(Web& w) {
  using Clock = std::chrono::steady_clock;
  const uint64_t max_lag = samples_in_ns(uint64_t{WEB_WALL_MAX_LAG_MS} * 1000000u);
  Clock::time_point origin = Clock::now();
  uint64_t done = 0;  // samples run by the wall clock since origin
  bool paced = false;
  while (!w.stop) {
    if (w.audio) {
      fill_ring(w);
      paced = true;
    } else {
      // Coming back from the worklet, the wall clock goes on from now.
      if (paced) {
        origin = Clock::now();
        done = 0;
        paced = false;
      }
      uint64_t ns = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count());
      uint64_t due = samples_in_ns(ns);
      if (due - done > max_lag) done = due - max_lag;
      while (done < due) {
        size_t n = size_t(std::min<uint64_t>(due - done, WEB_CLOCK_BLOCK));
        pc_clock(*w.pc, n, nullptr);
        done += n;
      }
    }
    web_copy_screen(w);
    std::this_thread::sleep_for(std::chrono::milliseconds(WEB_CLOCK_STEP_MS));
  }
}
