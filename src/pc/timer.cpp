// Channel 0 of the programmable interval timer and the machine clock.
//
//   port 0x43  control word
//     bits 7-6  counter (only channel 0 is wired here)
//     bits 5-4  access: 0 latch, 1 low byte, 2 high byte, 3 low then high
//     bits 3-1  mode (the PC runs mode 3, square wave)
//     bit  0    BCD counting
//   port 0x40  channel 0 count, as the access bits say; 0 means 65536
//
// A tick falls every `divisor` timer clocks. A tick at timer clock T reaches
// the program between two samples: the writes its handler makes act from
// sample ceil(T / 24) on.
#include "pc/timer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace {

uint64_t now_clock(const Pc& pc) { return pc.sample * PC_TIMER_CLOCKS_PER_SAMPLE; }

void load_divisor(Pc& pc, uint32_t count) {
  pc.pit_divisor = count == 0 ? 65536 : count;
  pc.pit_next_tick = now_clock(pc) + pc.pit_divisor;
}

uint8_t pit_in(void* dev, uint16_t port, uint64_t) {
  Pc& pc = *static_cast<Pc*>(dev);
  if (port != 0x40) return 0xFF;
  uint64_t left = pc.pit_next_tick > now_clock(pc) ? pc.pit_next_tick - now_clock(pc) : 0;
  uint8_t value = pc.pit_high_next ? uint8_t(left >> 8) : uint8_t(left);
  pc.pit_high_next = !pc.pit_high_next;
  return value;
}

void pit_out(void* dev, uint16_t port, uint8_t value, uint64_t) {
  Pc& pc = *static_cast<Pc*>(dev);
  if (port == 0x43) {
    if ((value >> 6) == 0 && ((value >> 4) & 3) != 0) {
      pc.pit_control = value;
      pc.pit_high_next = false;
    }
    return;
  }
  if (port != 0x40) return;
  switch ((pc.pit_control >> 4) & 3) {
    case 1:
      load_divisor(pc, value);
      break;
    case 2:
      load_divisor(pc, uint32_t{value} << 8);
      break;
    case 3:
      if (!pc.pit_high_next) {
        pc.pit_low = value;
        pc.pit_high_next = true;
      } else {
        pc.pit_high_next = false;
        load_divisor(pc, pc.pit_low | uint32_t{value} << 8);
      }
      break;
  }
}

uint64_t tick_sample(const Pc& pc) {
  return (pc.pit_next_tick + PC_TIMER_CLOCKS_PER_SAMPLE - 1) / PC_TIMER_CLOCKS_PER_SAMPLE;
}

uint64_t sample_ns(uint64_t sample) {
  return uint64_t((unsigned __int128)sample * 72000000000ull / 3579545ull);
}

void set_time(Pc& pc, uint64_t sample) {
  pc.sample = sample;
  pc.bus_ns = std::max(pc.bus_ns, sample_ns(sample));
}

// One timer period: IRQ 0 reaches INT 08h unless the last one was never
// acknowledged.
void tick(Pc& pc) {
  pc.pit_next_tick += pc.pit_divisor;
  pc.ticks++;
  if (pc.irq0_in_service) return;
  pc.irq0_in_service = true;
  pc_int(pc, 0x08);
}

// Runs the machine to sample `end`, with every tick before it; frames go to
// out (n frames from the current sample), or nowhere, and the voices' parts
// of them to voices, or nowhere.
void run(Pc& pc, uint64_t end, int16_t* out, int16_t* voices) {
  pc.card.out = out;
  pc.card.voices = voices;
  pc.card.out_start = pc.sample;
  for (uint64_t at = tick_sample(pc); at < end; at = tick_sample(pc)) {
    card_catch_up(pc, at);
    set_time(pc, at);
    tick(pc);
  }
  card_catch_up(pc, end);
  set_time(pc, end);
  pc.card.out = nullptr;
  pc.card.voices = nullptr;
}

}  // namespace

void timer_init(Pc& pc) {
  pc.pit_control = 0x36;
  pc.pit_high_next = false;
  pc.pit_low = 0;
  pc.pit_divisor = 65536;
  pc.pit_next_tick = pc.pit_divisor;
}

void timer_attach(Pc& pc) { pc_attach(pc, PcPortDevice{0x40, 0x43, pit_in, pit_out, &pc}); }

uint64_t pc_samples_to_tick(const Pc& pc) { return tick_sample(pc) - pc.sample; }

void pc_clock(Pc& pc, size_t n, int16_t* out) { pc_clock_voices(pc, n, out, nullptr); }

void pc_clock_voices(Pc& pc, size_t n, int16_t* out, int16_t* voices) {
  using Clock = std::chrono::steady_clock;
  // Set before the clock starts and never changed while it runs.
  std::vector<uint32_t>* waits = pc.clock_waits;
  Clock::time_point asked = waits ? Clock::now() : Clock::time_point{};
  pc_cpu_take(pc);
  if (waits)
    waits->push_back(uint32_t(
        std::min<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - asked).count(),
                          UINT32_MAX)));
  uint64_t ticks = pc.ticks;
  run(pc, pc.sample + n, out, voices);
  bool ticked = pc.ticks != ticks;
  pc_cpu_give(pc);
  if (ticked) pc.tick_wake.notify_all();
}

namespace {

// The frames of a run of ticks, in blocks; with their voices' parts when the
// sink wants them. `done`, when given, ends the run after the tick at which
// it says so.
struct TickSink {
  void (*frames)(void* data, const int16_t* frames, size_t n);
  void (*voices)(void* data, const int16_t* frames, const int16_t* voices, size_t n);
  bool (*done)(void* data);
  void* data;
};

constexpr size_t BLOCK = 1024;  // frames a sink gets at a time

// With the card's right chip on a thread of its own, the ticks run ahead of
// the samples, which are made a batch of ticks at a time: a job of one tick
// is as short as waking the thread. A batch holds the longest tick (65,536
// timer clocks); it ends early while the card's queue of writes is half
// full, and a full queue makes the samples up to the machine's time.
constexpr size_t BATCH = 32768;

uint64_t clock_ticks_batched(Pc& pc, uint64_t count, const TickSink& sink) {
  Card& card = pc.card;
  // The right chip's samples of a batch are made while the next one runs, so
  // a batch's frames reach the sink once the next is made.
  std::vector<int16_t> frames[2];
  if (sink.frames)
    for (auto& f : frames) f.resize(2 * BATCH);
  int batch = 0;
  uint64_t waiting = 0;  // frames of the other batch not yet given to the sink
  auto give = [&](const int16_t* f, uint64_t n) {
    for (uint64_t at = 0; at < n; at += BLOCK) sink.frames(sink.data, f + 2 * at, size_t(std::min<uint64_t>(n - at, BLOCK)));
  };
  auto next = [&] {
    uint64_t made = card.made;
    card_catch_up(pc, pc.sample);
    // A job begun ends the one before; without one, that one ends here.
    if (card.made == made) card_finish(card);
    if (sink.frames) give(frames[batch ^ 1].data(), waiting);
    waiting = pc.sample - card.out_start;
    batch ^= 1;
    card.out = sink.frames ? frames[batch].data() : nullptr;
    card.out_start = pc.sample;
  };
  uint64_t i = 0;
  card.right_lags = true;
  card.out = sink.frames ? frames[batch].data() : nullptr;
  card.out_start = pc.sample;
  while (i < count) {
    uint64_t target = tick_sample(pc);
    if (target - card.out_start > BATCH || card_queue_high(card)) next();
    set_time(pc, target);
    tick(pc);
    i++;
    if (sink.done && sink.done(sink.data)) break;
  }
  next();
  card_finish(card);
  card.right_lags = false;
  if (sink.frames) give(frames[batch ^ 1].data(), waiting);
  card.out = nullptr;
  return i;
}

uint64_t clock_ticks(Pc& pc, uint64_t count, const TickSink& sink) {
  int16_t frames[2 * BLOCK];
  std::vector<int16_t> voices(sink.voices ? CARD_VOICE_VALUES * BLOCK : 0);
  bool any = sink.frames || sink.voices;
  uint64_t i = 0;
  pc_cpu_take(pc);
  if (pc.card.thread && !sink.voices) {
    i = clock_ticks_batched(pc, count, sink);
  } else {
    while (i < count) {
      uint64_t target = tick_sample(pc);
      while (pc.sample < target) {
        uint64_t start = pc.sample;
        uint64_t end = std::min<uint64_t>(target, start + BLOCK);
        run(pc, end, any ? frames : nullptr, sink.voices ? voices.data() : nullptr);
        if (sink.frames) sink.frames(sink.data, frames, size_t(end - start));
        if (sink.voices) sink.voices(sink.data, frames, voices.data(), size_t(end - start));
      }
      // The tick is due at this very sample.
      pc.card.out = nullptr;
      pc.card.out_start = pc.sample;
      tick(pc);
      i++;
      if (sink.done && sink.done(sink.data)) break;
    }
  }
  pc_cpu_give(pc);
  pc.tick_wake.notify_all();
  return i;
}

}  // namespace

void pc_clock_ticks(Pc& pc, uint64_t count,
                    void (*sink)(void* data, const int16_t* frames, size_t n), void* data) {
  clock_ticks(pc, count, TickSink{sink, nullptr, nullptr, data});
}

uint64_t pc_clock_ticks_until(Pc& pc, uint64_t count, bool (*done)(void* data),
                              void (*sink)(void* data, const int16_t* frames, size_t n), void* data) {
  return clock_ticks(pc, count, TickSink{sink, nullptr, done, data});
}

void pc_clock_ticks_voices(Pc& pc, uint64_t count,
                           void (*sink)(void* data, const int16_t* frames, const int16_t* voices, size_t n),
                           void* data) {
  clock_ticks(pc, count, TickSink{nullptr, sink, nullptr, data});
}
