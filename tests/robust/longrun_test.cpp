// Long playback in virtual time with the tracer on INT 1Ch: every tick falls
// at its exact sample (no drift), the driver keeps playing and sounding, the
// sound stays locked to the clock, and memory does not grow. Time per
// simulated hour is printed, never asserted.
//   VORDANE_LONGRUN_HOURS    hours with no card (default 24)
//   VORDANE_LONGRUN_MINUTES  minutes with the Sound Blaster Pro (default 10)
// Sanitized builds run some twenty times slower: there the defaults are 2
// hours and 2 minutes, and the plain build runs the day.
#include <chrono>
#include <cstdio>

#include "robust.h"

namespace {

using namespace robust;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long HOURS = 2, MINUTES = 2;
#else
constexpr long HOURS = 24, MINUTES = 10;
#endif

constexpr uint64_t DIVISOR = 0x5000;  // the driver's timer
constexpr uint64_t TICKS_PER_MINUTE = 3495;  // 60 s x 1,193,182 Hz / 20480, rounded down

struct Watch {
  Vordane* v;
  Pc* pc;
  uint64_t first;  // timer clock of the first watched tick
  uint64_t n;      // ticks watched
  uint64_t off;    // ticks not at their sample
  // Sound
  uint64_t frames;
  int loudest;
};

// INT 1Ch: the tracer, and the tick's sample against the timer's arithmetic.
void watch(void* data) {
  Watch& w = *static_cast<Watch*>(data);
  traceint(w.v);
  uint64_t clock = w.first + w.n * DIVISOR;
  w.n++;
  if (w.pc->sample != (clock + 23) / 24 || w.pc->pit_next_tick != clock + DIVISOR) w.off++;
}

void sound(void* data, const int16_t* frames, size_t n) {
  Watch& w = *static_cast<Watch*>(data);
  w.frames += n;
  for (size_t i = 0; i < 2 * n; i++) w.loudest = std::max(w.loudest, std::abs(int(frames[i])));
}

long rss_pages() {
  long size = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> size >> resident;
  return resident;
}

long env_or(const char* name, long fallback) {
  const char* s = std::getenv(name);
  return s && *s ? std::atol(s) : fallback;
}

// Plays the big song for `minutes`, a minute at a time.
void longrun(CardKind card, const char* cardname, long minutes) {
  Program p(card);
  Vordane& v = *p.v;
  bigsong(v, 8);
  v.PAT = 0;
  v.ORD = 0;
  compileplay(v);
  Driver& d = v.bmus;
  Watch w{&v, p.pc.get(), 0, 0, 0, 0, 0};
  d.BMUSON = 0;
  int started = musicat(d, v.MUSB.get());
  EXPECT_EQ(started, card == CARD_NONE ? DRIVER_NOCARD : DRIVER_PLAYING);
  d.ALLOWI = 1;
  d.BMUSON = 1;
  pc_cpu_give(*p.pc);
  pc_clock_ticks(*p.pc, 1, nullptr, nullptr);  // the driver's divisor is loaded
  pc_cpu_take(*p.pc);
  pc_setvect(*p.pc, 0x1C, PcVector{watch, &w});
  w.first = p.pc->pit_next_tick;
  uint64_t sample0 = p.pc->sample;

  long rss_start = 0;
  uint32_t position = 0xFFFFFFFF;
  double slowest = 0, fastest = 1e9, total = 0;
  for (long m = 0; m < minutes; m++) {
    auto t0 = std::chrono::steady_clock::now();
    w.loudest = 0;
    pc_cpu_give(*p.pc);
    pc_clock_ticks(*p.pc, TICKS_PER_MINUTE, sound, &w);
    pc_cpu_take(*p.pc);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += s;
    slowest = std::max(slowest, s);
    fastest = std::min(fastest, s);
    if (card != CARD_NONE) {
      ASSERT_GT(w.loudest, 1000) << "silent in minute " << m;
      ASSERT_EQ(d.PLAYING, 1) << "stopped in minute " << m;
      // Two loops of the song do not take a minute: it must have moved.
      uint32_t at = uint32_t(d.ORDIDX) << 16 | d.MUSPOS;
      ASSERT_NE(at, position) << "stalled in minute " << m;
      position = at;
    }
    if (m == 0) rss_start = rss_pages();
    if (m % 60 == 59 || m == minutes - 1)
      std::printf("%s: %ld min of play, %.2f s of host time a simulated hour so far\n", cardname, m + 1,
                  total / double(m + 1) * 60);
  }
  long rss_end = rss_pages();
  EXPECT_EQ(w.n, uint64_t(minutes) * TICKS_PER_MINUTE);
  EXPECT_EQ(w.off, 0u) << "ticks off their sample";
  // Every sample the clock made went to the sink, none twice.
  EXPECT_EQ(w.frames, p.pc->sample - sample0);
  EXPECT_LT(rss_end - rss_start, 256) << "resident pages grew from " << rss_start << " to " << rss_end;
  std::printf("%s: %ld min in %.1f s; a simulated minute took %.3f .. %.3f s; resident %ld -> %ld KB\n",
              cardname, minutes, total, fastest, slowest, rss_start * 4, rss_end * 4);
  d.ALLOWI = 0;
  stopmusic(d);
  nullify_1c(d);
}

TEST(LongRun, WithNoCard) { longrun(CARD_NONE, "none", env_or("VORDANE_LONGRUN_HOURS", HOURS) * 60); }

TEST(LongRun, WithTheSoundBlasterPro) {
  longrun(CARD_SBPRO, "sbpro", env_or("VORDANE_LONGRUN_MINUTES", MINUTES));
}

}  // namespace
