// OPL2 generation speed: a busy nine-channel song at several call sizes, a
// denser one, drums, and a silent chip.
// x_realtime is generated samples per second over the chip's 49716 Hz.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "opl/opl2.h"

namespace {

constexpr double kNativeRate = double(OPL2_CLOCK_HZ) / OPL2_CLOCKS_PER_SAMPLE;
constexpr size_t kBlock = 512;  // about 10 ms, a typical mixer block

struct Instrument {
  uint8_t mod[5], car[5];  // 0x20 0x40 0x60 0x80 0xE0
  uint8_t c0;
};

// FM and additive instruments with tremolo and vibrato on some operators.
constexpr Instrument kInstruments[] = {
    {{0xE1, 0x1A, 0xF3, 0x45, 0x00}, {0xC1, 0x00, 0xF2, 0x35, 0x00}, 0x0A},  // FM, AM+VIB
    {{0x31, 0x16, 0xA5, 0x24, 0x01}, {0x71, 0x02, 0xF4, 0x15, 0x00}, 0x01},  // additive, VIB
    {{0x02, 0x20, 0xF8, 0x56, 0x02}, {0x81, 0x04, 0xE4, 0x26, 0x01}, 0x0E},  // FM, feedback 7
    {{0x61, 0x10, 0x86, 0x33, 0x00}, {0xE2, 0x00, 0x75, 0x17, 0x03}, 0x05},  // additive, AM
};

constexpr uint16_t kFnums[] = {0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};

void load(Opl2& c) {
  opl2_reset(c);
  opl2_write(c, 0x01, 0x20, 0);
  opl2_write(c, 0xBD, 0xC0, 0);  // deep tremolo and vibrato
  for (unsigned ch = 0; ch < 9; ch++) {
    const Instrument& in = kInstruments[ch % 4];
    unsigned m = (ch / 3) * 8 + ch % 3;
    const uint8_t bases[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
    for (int i = 0; i < 5; i++) {
      opl2_write(c, static_cast<uint8_t>(bases[i] + m), in.mod[i], 0);
      opl2_write(c, static_cast<uint8_t>(bases[i] + m + 3), in.car[i], 0);
    }
    opl2_write(c, static_cast<uint8_t>(0xC0 + ch), in.c0, 0);
  }
}

void note(Opl2& c, unsigned ch, unsigned n, bool on) {
  uint16_t f = kFnums[n % 12];
  uint8_t block = static_cast<uint8_t>(2 + (n / 12) % 5);
  opl2_write(c, static_cast<uint8_t>(0xA0 + ch), f & 0xFF, 0);
  opl2_write(c, static_cast<uint8_t>(0xB0 + ch), static_cast<uint8_t>((on ? 0x20 : 0) | (block << 2) | (f >> 8)), 0);
}

void report(benchmark::State& state, size_t samples_per_iter) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples_per_iter));
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations() * samples_per_iter) / kNativeRate, benchmark::Counter::kIsRate);
}

// All nine channels sounding; every block one channel changes note
// (key off, new F-number, key on), so attacks, decays and releases overlap.
void BM_Opl2Busy(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 9; ch++) note(c, ch, ch * 5, true);
  std::vector<int16_t> buf(kBlock);
  unsigned step = 0;
  for (auto _ : state) {
    unsigned ch = step % 9;
    note(c, ch, step * 7 + ch, false);
    note(c, ch, step * 7 + ch + 3, true);
    step++;
    opl2_generate(c, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kBlock);
}
BENCHMARK(BM_Opl2Busy);

// Six melodic channels and the five rhythm instruments, a drum hit every
// block.
void BM_Opl2Rhythm(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 6; ch++) note(c, ch, ch * 5, true);
  const uint8_t drums[][2] = {{0xA6, 0x57}, {0xB6, 0x09}, {0xA7, 0x57}, {0xB7, 0x0A}, {0xA8, 0x57}, {0xB8, 0x0A},
                              {0xC6, 0x04}, {0x30, 0x01}, {0x50, 0x10}, {0x70, 0xF8}, {0x90, 0x77}, {0x33, 0x01},
                              {0x53, 0x00}, {0x73, 0xF6}, {0x93, 0x57}, {0x31, 0x01}, {0x71, 0xF8}, {0x91, 0x58},
                              {0x34, 0x01}, {0x74, 0xF8}, {0x94, 0x58}, {0x32, 0x05}, {0x72, 0xF8}, {0x92, 0x58},
                              {0x35, 0x01}, {0x75, 0xF8}, {0x95, 0x58}};
  for (auto& w : drums) opl2_write(c, w[0], w[1], 0);
  std::vector<int16_t> buf(kBlock);
  unsigned step = 0;
  for (auto _ : state) {
    opl2_write(c, 0xBD, 0xE0, 0);
    opl2_write(c, 0xBD, static_cast<uint8_t>(0xE0 | (1u << (step % 5)) | 0x10), 0);
    unsigned ch = step % 6;
    note(c, ch, step * 7 + ch, false);
    note(c, ch, step * 7 + ch + 3, true);
    step++;
    opl2_generate(c, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kBlock);
}
BENCHMARK(BM_Opl2Rhythm);

// The same song asked for in small pieces with a register write between,
// as an emulated program writing to the card makes it.
void BM_Opl2BusySmallCalls(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 9; ch++) note(c, ch, ch * 5, true);
  const size_t piece = static_cast<size_t>(state.range(0));
  std::vector<int16_t> buf(kBlock);
  unsigned step = 0;
  for (auto _ : state) {
    unsigned ch = step % 9;
    note(c, ch, step * 7 + ch, false);
    note(c, ch, step * 7 + ch + 3, true);
    step++;
    for (size_t at = 0; at < kBlock; at += piece) {
      opl2_write(c, static_cast<uint8_t>(0x40 + (at / piece) % 3), static_cast<uint8_t>(0x10 + (at / piece) % 8), 0);
      opl2_generate(c, buf.data() + at, piece);
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kBlock);
}
BENCHMARK(BM_Opl2BusySmallCalls)->Arg(8)->Arg(64);

// The busy song asked for in calls of N samples, as an audio callback, a
// register log player between writes or a render with writes every few
// samples asks for them; a note changes every 512 samples, between calls.
void BM_Opl2Blocks(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 9; ch++) note(c, ch, ch * 5, true);
  const size_t piece = static_cast<size_t>(state.range(0));
  constexpr size_t kRun = 2048;
  std::vector<int16_t> buf(kRun);
  unsigned step = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < kRun; at += piece) {
      if (at % 512 == 0) {
        unsigned ch = step % 9;
        note(c, ch, step * 7 + ch, false);
        note(c, ch, step * 7 + ch + 3, true);
        step++;
      }
      opl2_generate(c, buf.data() + at, piece);
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kRun);
}
BENCHMARK(BM_Opl2Blocks)->Arg(1)->Arg(8)->Arg(128)->Arg(1024);

// Denser than the busy song: every operator with deep tremolo and vibrato
// and a held envelope, feedback on every channel, all nine sounding at full
// level all the time; the note changes as in BM_Opl2Blocks.
void BM_Opl2Dense(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 9; ch++) {
    unsigned m = (ch / 3) * 8 + ch % 3;
    for (unsigned op : {m, m + 3}) {
      opl2_write(c, static_cast<uint8_t>(0x20 + op), 0xE1 + (ch & 1), 0);  // AM, VIB, held, multiple 1 or 2
      opl2_write(c, static_cast<uint8_t>(0x40 + op), op == m ? 0x12 : 0x00, 0);
      opl2_write(c, static_cast<uint8_t>(0x60 + op), 0xF4, 0);
      opl2_write(c, static_cast<uint8_t>(0x80 + op), 0x14, 0);
      opl2_write(c, static_cast<uint8_t>(0xE0 + op), static_cast<uint8_t>((ch + op) % 4), 0);
    }
    opl2_write(c, static_cast<uint8_t>(0xC0 + ch), static_cast<uint8_t>(ch % 3 == 2 ? 0x0B : 0x0E), 0);
    note(c, ch, ch * 5, true);
  }
  const size_t piece = static_cast<size_t>(state.range(0));
  constexpr size_t kRun = 2048;
  std::vector<int16_t> buf(kRun);
  unsigned step = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < kRun; at += piece) {
      if (at % 512 == 0) {
        unsigned ch = step % 9;
        note(c, ch, step * 7 + ch + 3, true);
        step++;
      }
      opl2_generate(c, buf.data() + at, piece);
    }
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kRun);
}
BENCHMARK(BM_Opl2Dense)->Arg(128)->Arg(1024);

// Instruments loaded, notes played and released long ago: every envelope
// at rest, nothing keyed.
void BM_Opl2Silent(benchmark::State& state) {
  Opl2 c;
  load(c);
  for (unsigned ch = 0; ch < 9; ch++) note(c, ch, ch * 5, true);
  std::vector<int16_t> buf(kBlock);
  opl2_generate(c, buf.data(), buf.size());
  for (unsigned ch = 0; ch < 9; ch++) {
    unsigned m = (ch / 3) * 8 + ch % 3;
    opl2_write(c, static_cast<uint8_t>(0x80 + m), 0x0F, 0);  // fastest release
    opl2_write(c, static_cast<uint8_t>(0x83 + m), 0x0F, 0);
    note(c, ch, ch * 5, false);
  }
  for (int i = 0; i < 100; i++) opl2_generate(c, buf.data(), buf.size());
  for (auto _ : state) {
    opl2_generate(c, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kBlock);
}
BENCHMARK(BM_Opl2Silent);

// A chip straight after reset.
void BM_Opl2Reset(benchmark::State& state) {
  Opl2 c;
  opl2_reset(c);
  std::vector<int16_t> buf(kBlock);
  for (auto _ : state) {
    opl2_generate(c, buf.data(), buf.size());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  report(state, kBlock);
}
BENCHMARK(BM_Opl2Reset);

}  // namespace

BENCHMARK_MAIN();
