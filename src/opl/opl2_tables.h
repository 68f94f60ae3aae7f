// Constant tables shared by the register and generator code.
#pragma once

#include <cstdint>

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

struct Tables {
  // Per waveform and 10-bit phase: log-sine attenuation (0x1000 where the
  // waveform is silent), with bit 15 set on the negative half.
  uint16_t wave[4][1024];
  // 2^(-x/256) with 11 significant bits, scaled so that index 0 is 4084.
  uint16_t exp[256];
  // Envelope step shift (0 = no step) per timer state and rate code, and
  // the decay/release increment it gives (1 << (shift - 1), or 0).
  uint8_t eg_shift[EG_STATES][RATE_CODES];
  uint8_t eg_inc[EG_STATES][RATE_CODES];
  // The noise register after 36 * 2^k steps, as a GF(2) matrix: column j
  // is where state bit j goes.
  uint32_t noise_jump[48][23];
};

const Tables& tables();

// The noise register after n samples (36 n steps).
inline uint32_t noise_jump(const Tables& t, uint32_t nz, uint64_t n) {
  for (int k = 0; n; k++, n >>= 1) {
    if (!(n & 1)) continue;
    uint32_t r = 0;
    for (int j = 0; j < 23; j++)
      if ((nz >> j) & 1) r ^= t.noise_jump[k][j];
    nz = r;
  }
  return nz;
}

// Attenuation (log-sine + envelope, 1/256 octave units) to a linear output.
// level stays below 0x2000: at most 0x1000 (silent part) + 0x1FF << 3.
inline int16_t attenuate(const Tables& t, uint32_t level) {
  return static_cast<int16_t>((t.exp[level & 0xFF] << 1) >> (level >> 8));
}

// One waveform sample: phase is 10 bits, env the 9-bit envelope attenuation.
inline int16_t wave_out(const Tables& t, unsigned wave, unsigned phase, unsigned env) {
  uint16_t w = t.wave[wave][phase & 0x3FF];
  int16_t neg = static_cast<int16_t>(-(w >> 15));
  return static_cast<int16_t>(attenuate(t, (w & 0x7FFFu) + (env << 3)) ^ neg);
}

}  // namespace opl2_detail
