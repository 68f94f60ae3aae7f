// Constant tables and small helpers shared by the register code and the
// two generators (whole blocks in opl2_generate.cpp, single samples in
// opl2_step.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "opl/opl2.h"

namespace opl2_detail {

// Rate code of an envelope stage: rate_hi * 4 + rate_lo for a nonzero
// register rate, RATE_ZERO for a stage that does not move.
inline constexpr uint8_t RATE_ZERO = 64;
inline constexpr int RATE_CODES = 65;

// Envelope timer states: odd sample (2) x eg_add (14) x eg_timer_lo (4).
inline constexpr int EG_STATES = 2 * 14 * 4;

inline constexpr int eg_state_index(int odd, int add, int lo) {
  return (odd * 14 + add) * 4 + lo;
}

// Where the sign goes in a wave table entry.
inline constexpr uint16_t WAVE_NEG = 0x2000;

struct Tables {
  // Per waveform and 10-bit phase (waveform << 10 | phase): log-sine
  // attenuation in 1/256 octave (0x1000 where the waveform is silent),
  // WAVE_NEG on the negative half.
  uint16_t wave[4 * 1024];
  // Output for a wave entry plus the envelope attenuation << 3 (the sum
  // stays below 0x2000 + WAVE_NEG): 2^(-x/256) with 11 significant bits,
  // 4084 at 0, bit-inverted on the negative half.
  int16_t exp[0x4000];
  // Envelope step shift (0 = no step) per rate code and timer state, and
  // the decay/release increment it gives (1 << (shift - 1), or 0).
  uint8_t eg_shift[RATE_CODES][EG_STATES];
  uint8_t eg_inc[RATE_CODES][EG_STATES];
  // The envelope timer states of an odd sample and the even one after it,
  // by the timer value x the odd one counts (x mod 64, twice over): the odd
  // one sees what x - 1 left, the even one what x leaves. At x mod 64 = 0
  // the timer's higher bits decide, so those entries are left to the caller.
  uint8_t eg_pairs[2 * 128];
  // The noise register after 36 * 2^k steps, as a GF(2) matrix: column j
  // is where state bit j goes.
  uint32_t noise_jump[48][23];
};

const Tables& tables();

inline const uint16_t* wave_table(const Tables& t, unsigned wave) { return t.wave + (wave << 10); }

// One operator output: phase is the operator's phase plus modulation,
// env8 its envelope attenuation << 3.
inline int op_out(const Tables& t, const uint16_t* wave, unsigned phase, unsigned env8) {
  return t.exp[wave[phase & 0x3FF] + env8];
}

// The noise register after n samples (36 n steps).
inline uint32_t noise_jump(const Tables& t, uint32_t nz, uint64_t n) {
  for (int k = 0; n; k++, n >>= 1) {
    if (!(n & 1)) continue;
    uint32_t r = 0;
    for (int j = 0; j < 23; j++) r ^= t.noise_jump[k][j] & (0u - ((nz >> j) & 1));
    nz = r;
  }
  return nz;
}

inline uint8_t eg_add_of(uint64_t timer) {
  // One more than the trailing zeros, 0 past 12 (or a zero timer).
  if (!(timer & 0x1FFF)) return 0;
  return static_cast<uint8_t>(__builtin_ctzll(timer) + 1);
}

inline uint8_t trem_of(unsigned pos, unsigned shift) {
  return static_cast<uint8_t>((pos < 105 ? pos : 210 - pos) >> shift);
}

inline uint32_t noise_steps9(uint32_t nz) {
  // x^23 + x^14 + 1, nine steps at once.
  return (nz >> 9) | (((nz ^ (nz >> 14)) & 0x1FF) << 14);
}

inline int16_t clip(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Samples made one at a time (no rhythm mode): for calls of a few samples,
// where a block's fixed costs would outweigh its samples.
// With out null, each channel's part goes to parts[channel] instead.
void step_samples(Opl2& c, const Tables& t, int16_t* out, int16_t* const* parts, size_t n);

}  // namespace opl2_detail
