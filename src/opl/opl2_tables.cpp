// The chip's log-sine and exponent ROMs, computed from the formulas that
// reproduce them entry for entry, and the envelope step table.
#include "opl/opl2_tables.h"

#include <cmath>
#include <numbers>

namespace opl2_detail {

namespace {

// Step pattern of the four fine rates (rate_lo) over eg_timer_lo.
constexpr uint8_t kIncStep[4][4] = {
    {0, 0, 0, 0},
    {1, 0, 0, 0},
    {1, 0, 1, 0},
    {1, 1, 1, 0},
};

uint8_t eg_shift_for(int code, int odd, int add, int lo) {
  if (code == RATE_ZERO) return 0;
  int hi = code >> 2;
  int rlo = code & 3;
  if (hi < 12) {
    // Slow rates step on odd samples, when the timer's lowest set bit
    // matches the rate.
    if (!odd) return 0;
    switch (hi + add) {
      case 12: return 1;
      case 13: return (rlo >> 1) & 1;
      case 14: return rlo & 1;
      default: return 0;
    }
  }
  int shift = (hi & 3) + kIncStep[rlo][lo];
  if (shift & 4) shift = 3;
  if (!shift) shift = odd;
  return static_cast<uint8_t>(shift);
}

Tables make_tables() {
  Tables t{};
  uint16_t logsin[256];
  for (int i = 0; i < 256; i++) {
    double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
    logsin[i] = static_cast<uint16_t>(std::lround(-std::log2(s) * 256.0));
  }
  uint16_t exp_rom[256];
  for (int i = 0; i < 256; i++)
    exp_rom[i] = static_cast<uint16_t>(std::lround(std::exp2((255 - i) / 256.0) * 1024.0));
  for (int level = 0; level < 0x2000; level++) {
    int16_t v = static_cast<int16_t>((exp_rom[level & 0xFF] << 1) >> (level >> 8));
    t.exp[level] = v;
    t.exp[level | WAVE_NEG] = static_cast<int16_t>(~v);
  }
  constexpr uint16_t kSilent = 0x1000;
  for (int p = 0; p < 1024; p++) {
    // Quarter-wave lookup: the second quarter of each half runs backwards.
    uint16_t quarter = (p & 0x100) ? logsin[(p & 0xFF) ^ 0xFF] : logsin[p & 0xFF];
    bool second_half = p & 0x200;
    bool odd_quarter = p & 0x100;
    t.wave[(0 << 10) | p] = static_cast<uint16_t>(quarter | (second_half ? WAVE_NEG : 0));  // sine
    t.wave[(1 << 10) | p] = second_half ? kSilent : quarter;                                 // half sine
    t.wave[(2 << 10) | p] = quarter;                                                          // abs sine
    t.wave[(3 << 10) | p] = odd_quarter ? kSilent : logsin[p & 0xFF];                         // pulse sine
  }
  for (int odd = 0; odd < 2; odd++)
    for (int add = 0; add < 14; add++)
      for (int lo = 0; lo < 4; lo++)
        for (int code = 0; code < RATE_CODES; code++) {
          int e = eg_state_index(odd, add, lo);
          uint8_t shift = eg_shift_for(code, odd, add, lo);
          t.eg_shift[code][e] = shift;
          t.eg_inc[code][e] = static_cast<uint8_t>(shift ? 1u << (shift - 1) : 0);
        }
  for (int x = 0; x < 128; x++) {
    auto even = [](int v) { return (v & 63) ? eg_state_index(0, eg_add_of(uint64_t(v)), v & 3) : 0; };
    t.eg_pairs[2 * x] = static_cast<uint8_t>(eg_state_index(1, 0, 0) + even(x + 63));
    t.eg_pairs[2 * x + 1] = static_cast<uint8_t>(even(x));
  }
  for (int j = 0; j < 23; j++) {
    uint32_t nz = 1u << j;
    for (int step = 0; step < 36; step++) nz = (nz >> 1) | ((((nz >> 14) ^ nz) & 1) << 22);
    t.noise_jump[0][j] = nz;
  }
  for (int k = 1; k < 48; k++)
    for (int j = 0; j < 23; j++) {
      uint32_t r = 0, col = t.noise_jump[k - 1][j];
      for (int i = 0; i < 23; i++)
        if ((col >> i) & 1) r ^= t.noise_jump[k - 1][i];
      t.noise_jump[k][j] = r;
    }
  return t;
}

}  // namespace

const Tables& tables() {
  static const Tables t = make_tables();
  return t;
}

}  // namespace opl2_detail
