// Sample generation.
//
// Registers cannot change inside one opl2_generate call, so the chip runs
// in blocks of up to 128 samples: first the global generators (envelope
// timer, tremolo, vibrato, noise) for every sample of the block, then per
// operator its envelope and phase through the block, then the waveforms:
// the modulators (those with feedback side by side, each a chain of
// dependent lookups), then the carriers, each channel's part added into a
// mix buffer, or, when the channels are wanted apart, into a buffer of its
// own. Calls of a few samples are made sample by sample instead
// (opl2_step.cpp), and CSM key-ons cut the call at their samples.
//
// From 72 dB down an operator outputs 0, or -1 on the negative half of a
// sine, so an operator that far down through a block (not attacking) makes
// its samples from the sign of its phase, in vector passes, without
// lookups. A channel whose operators are both at rest (released to
// silence, not keyed) takes a lighter path still: no envelopes, only the
// phases. When no operator of a channel can output anything but 0 its block
// is skipped, the phases advanced in one step; when that holds for the
// whole chip the global generators are counted forward too.
#include <cstring>
#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "opl/opl2.h"
#include "opl/opl2_tables.h"

using namespace opl2_detail;

namespace {

constexpr size_t kBlock = 128;

// A stretch of samples: how many, and how many at each vibrato position
// (which is all the phases need).
struct Span {
  size_t n;
  uint32_t vib_count[8];
};

// Per-sample values of the global generators over one block.
struct Globals : Span {
  uint8_t eg[kBlock + 1];  // envelope timer state (eg_state_index); one spare
  uint8_t vib[kBlock];     // vibrato position
  uint8_t trem[kBlock];    // tremolo attenuation
  uint8_t noise[kBlock];   // bit 0: hi-hat noise bit, bit 1: snare noise bit (rhythm mode)
  size_t vib_split;        // first sample at the next vibrato position, or n
  // The samples where a slow rate can step: by eg_add (2..13), a bit for
  // each odd sample with that value (every 8th sample has 2, every 16th 3,
  // and so on).
  uint64_t slow_at[14][kBlock / 64];
};

// Rates of at most 10 (high part of the rate code) step only at the
// samples in Globals::slow_at: every 8th sample or fewer.
inline bool slow_rate(unsigned code) { return code != RATE_ZERO && (code >> 2) <= 10; }

// Runs the global generators over a block, recording what each sample
// sees.
void run_globals(Opl2& c, const Tables& t, Globals& g, size_t n, bool noise) {
  const uint32_t lfo = c.lfo_timer;
  g.n = n;
  g.vib_split = n;
  std::memset(g.vib_count, 0, sizeof g.vib_count);

  // Tremolo and vibrato hold between the samples that step them: those
  // whose LFO timer ends in 0x3F, 0x3FF. The tremolo is worked out again
  // after every sample, so only the first sample sees the value kept.
  unsigned trem_pos = c.trem_pos;
  unsigned trem = trem_of(trem_pos, c.trem_shift);
  for (size_t i = 0; i < n;) {
    size_t end = i + 0x40 - ((lfo + i) & 0x3F);  // just after the stepping sample
    bool step = end <= n;
    if (!step) end = n;
    std::memset(g.trem + i, static_cast<int>(trem), end - i);
    if (step) {
      trem_pos = trem_pos == 209 ? 0 : trem_pos + 1;
      trem = trem_of(trem_pos, c.trem_shift);
    }
    i = end;
  }
  if (n) {
    g.trem[0] = c.trem;
    c.trem = static_cast<uint8_t>(trem);
  }
  c.trem_pos = static_cast<uint8_t>(trem_pos);

  unsigned vib_pos = c.vib_pos;
  for (size_t i = 0; i < n;) {
    size_t end = i + 0x400 - ((lfo + i) & 0x3FF);
    bool step = end <= n;
    if (!step) end = n;
    std::memset(g.vib + i, static_cast<int>(vib_pos), end - i);
    g.vib_count[vib_pos] += static_cast<uint32_t>(end - i);
    if (step) {
      vib_pos = (vib_pos + 1) & 7;
      if (g.vib_split == n) g.vib_split = end;
    }
    i = end;
  }
  c.vib_pos = static_cast<uint8_t>(vib_pos);
  c.lfo_timer = lfo + static_cast<uint32_t>(n);

  // The envelope timer counts on odd samples; an even sample sees what the
  // odd one before it left. From the first odd sample on the block is made
  // of pairs, an odd sample and the even one after it, the k-th counting
  // timer value T + k: their states come from a table by T + k mod 64 but
  // for the first odd sample (the state carried in) and the timer values
  // that are multiples of 64.
  const uint64_t timer = c.eg_timer;
  const unsigned carried = static_cast<unsigned>(eg_state_index(0, c.eg_add, c.eg_timer_lo));
  const size_t first = c.eg_odd ? 0 : 1;  // the first odd sample
  const size_t pairs = n > first ? (n - first + 1) / 2 : 0;
  if (first && n) g.eg[0] = static_cast<uint8_t>(carried);
  if (pairs) {
    // (the odd last pair writes the spare entry)
    std::memcpy(g.eg + first, t.eg_pairs + 2 * (timer & 63), 2 * pairs);
    g.eg[first] = static_cast<uint8_t>(eg_state_index(1, 0, 0) + carried);
    const size_t k = (64 - (timer & 63)) & 63;
    if (k < pairs) {
      const unsigned at64 = static_cast<unsigned>(eg_state_index(0, eg_add_of((timer + k) & 0xFFFFFFFFFull), 0));
      g.eg[first + 2 * k + 1] = static_cast<uint8_t>(at64);
      if (k + 1 < pairs) g.eg[first + 2 * k + 2] = static_cast<uint8_t>(eg_state_index(1, 0, 0) + at64);
    }
  }
  // Where a slow rate steps: the odd samples that see a value of eg_add of
  // 2 to 13, left there by a timer value with a - 1 trailing zeros (every
  // 2^a-th from the first), or by the state carried in.
  for (unsigned a = 2; a < 14; a++) {
    uint64_t bits[kBlock / 64] = {};
    const uint64_t period = uint64_t{1} << a;
    auto mark = [&](size_t pair) { bits[(first + 2 * pair) >> 6] |= uint64_t{1} << ((first + 2 * pair) & 63); };
    if (pairs && c.eg_add == a) mark(0);
    // Pair k sees the value timer + k - 1 left.
    for (uint64_t k = 1 + ((period / 2 - timer) & (period - 1)); k < pairs; k += period) mark(static_cast<size_t>(k));
    std::memcpy(g.slow_at[a], bits, sizeof bits);
  }
  if (pairs) {
    const uint64_t last = (timer + pairs - 1) & 0xFFFFFFFFFull;
    c.eg_add = eg_add_of(last);
    c.eg_timer_lo = static_cast<uint8_t>(last & 3);
    c.eg_timer = (last + 1) & 0xFFFFFFFFFull;
  }
  c.eg_odd ^= static_cast<uint8_t>(n & 1);

  // The noise register steps once per operator slot, 36 a sample; the
  // hi-hat and snare (slots 13, 16) see its low bit after 13 and 16.
  uint32_t nz = c.noise;
  if (noise) {
    for (size_t i = 0; i < n; i++) {
      g.noise[i] = static_cast<uint8_t>(((nz >> 13) & 1) | ((nz >> 15) & 2));
      nz = noise_steps9(noise_steps9(noise_steps9(noise_steps9(nz))));
    }
  } else {
    nz = noise_jump(t, nz, n);
  }
  c.noise = nz;
}

// The same over any number of samples, counted rather than run, for when
// nothing needs the individual samples but the vibrato positions (n > 0).
// With vib given (a block), they are written out per sample.
void skip_globals(Opl2& c, Span& s, size_t n, const Tables& t, uint8_t* vib = nullptr,
                  size_t* vib_split = nullptr) {
  const uint32_t lfo = c.lfo_timer;
  s.n = n;
  std::memset(s.vib_count, 0, sizeof s.vib_count);
  // Vibrato moves after each sample whose timer ends in 0x3FF.
  unsigned vib_pos = c.vib_pos;
  uint64_t left = n, run_len = 1024 - (lfo & 0x3FF);
  if (vib_split) *vib_split = n;
  while (left) {
    uint64_t k = left < run_len ? left : run_len;
    if (vib) {
      std::memset(vib + (n - left), static_cast<int>(vib_pos), static_cast<size_t>(k));
      if (n - left && *vib_split == n) *vib_split = static_cast<size_t>(n - left);
    }
    s.vib_count[vib_pos] += static_cast<uint32_t>(k);
    left -= k;
    if (k == run_len) vib_pos = (vib_pos + 1) & 7;
    run_len = 1024;
  }
  uint64_t trem_steps = ((uint64_t{lfo} + n) >> 6) - (lfo >> 6);
  c.trem_pos = static_cast<uint8_t>((c.trem_pos + trem_steps) % 210);
  c.trem = trem_of(c.trem_pos, c.trem_shift);
  c.vib_pos = static_cast<uint8_t>(vib_pos);
  c.lfo_timer = lfo + static_cast<uint32_t>(n);
  uint64_t odd_samples = c.eg_odd ? (n + 1) / 2 : n / 2;
  if (odd_samples) {
    uint64_t last = (c.eg_timer + odd_samples - 1) & 0xFFFFFFFFFull;
    c.eg_add = eg_add_of(last);
    c.eg_timer_lo = static_cast<uint8_t>(last & 3);
    c.eg_timer = (last + 1) & 0xFFFFFFFFFull;
  }
  c.eg_odd ^= static_cast<uint8_t>(n & 1);
  c.noise = noise_jump(t, c.noise, n);
}

inline bool at_rest(const Opl2Operator& o) {
  return !o.key && o.stage == OPL2_RELEASE && o.env == 0x1FF;
}

// ---- envelope and phase passes, one operator through a block ----------

// Levels (attenuation << 3, from a base of envelope, total level and key
// scale level, plus the tremolo where the operator takes it) from sample i
// to n; none when env8 is null.
inline void fill_level(uint16_t* __restrict env8, const uint8_t* __restrict trem, unsigned base, unsigned am, size_t i,
                       size_t n) {
  if (!env8) return;
  if (!am) {
    const uint16_t v = static_cast<uint16_t>((base > 0x1FF ? 0x1FF : base) << 3);
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi16(static_cast<int16_t>(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(env8 + i), vv);
#endif
    for (; i < n; i++) env8[i] = v;
    return;
  }
  // 16-bit lanes: base (env + TL + KSL) and the tremolo stay far below 2^15.
#if defined(__SSE2__)
  const __m128i b = _mm_set1_epi16(static_cast<int16_t>(base)), top = _mm_set1_epi16(0x1FF), zero = _mm_setzero_si128();
  for (; i + 8 <= n; i += 8) {
    __m128i tr = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(trem + i)), zero);
    __m128i l = _mm_min_epi16(_mm_add_epi16(tr, b), top);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(env8 + i), _mm_slli_epi16(l, 3));
  }
#endif
  for (; i < n; i++) {
    unsigned l = base + trem[i];
    env8[i] = static_cast<uint16_t>((l > 0x1FF ? 0x1FFu : l) << 3);
  }
}

// Phases of n samples from `phase` on, by `inc` a sample (the phase
// before each sample's step); returns the phase after them. With SSE2,
// eight phases a step in two sets of four 32-bit lanes packed together, as
// far as whole steps reach. The lanes hold the phase shifted up by 13, so
// that the 10 bits wanted are the top ones and the bits above them drop
// out by themselves.
#if defined(__SSE2__)
inline size_t fill_phase8(uint16_t* __restrict ph, size_t n, uint32_t phase, uint32_t inc) {
  phase <<= 13;
  inc <<= 13;
  __m128i p0 = _mm_setr_epi32(static_cast<int>(phase), static_cast<int>(phase + inc), static_cast<int>(phase + 2 * inc),
                              static_cast<int>(phase + 3 * inc));
  __m128i p1 = _mm_add_epi32(p0, _mm_set1_epi32(static_cast<int>(4 * inc)));
  const __m128i step = _mm_set1_epi32(static_cast<int>(8 * inc));
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i a = _mm_srli_epi32(p0, 22);
    __m128i b = _mm_srli_epi32(p1, 22);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ph + i), _mm_packs_epi32(a, b));
    p0 = _mm_add_epi32(p0, step);
    p1 = _mm_add_epi32(p1, step);
  }
  return i;
}
#else
inline size_t fill_phase8(uint16_t*, size_t, uint32_t, uint32_t) { return 0; }
#endif

uint32_t fill_phase(uint16_t* __restrict ph, size_t n, uint32_t phase, uint32_t inc) {
  size_t i = fill_phase8(ph, n, phase, inc);
  phase += static_cast<uint32_t>(i) * inc;
  for (; i < n; i++) {
    ph[i] = static_cast<uint16_t>((phase >> 9) & 0x3FF);
    phase += inc;
  }
  return phase;
}

// The same for a whole block.
inline uint32_t fill_phase_block(uint16_t* __restrict ph, uint32_t phase, uint32_t inc) {
#if defined(__SSE2__)
  fill_phase8(ph, kBlock, phase, inc);
  return phase + static_cast<uint32_t>(kBlock) * inc;
#else
  return fill_phase(ph, kBlock, phase, inc);
#endif
}

// A stage at a slow rate from sample i on: the level holds between the
// samples where the rate steps, and `step` (env, eg state) gives the
// envelope after each of them; it returns false when the stage must be
// followed sample by sample from the next one (a change of stage may be
// due). Returns the sample the stretch ended after, or n.
//
// A rate with high part hi < 12 steps on odd samples whose eg_add is
// 12 - hi, or 13 - hi when bit 1 of its low part is set, or 14 - hi when
// bit 0 is.
template <class Step>
size_t slow_stretch(const Globals& g, unsigned code, uint16_t* env8, int& env, unsigned atten, unsigned am, size_t i,
                    Step step) {
  const size_t n = g.n;
  const unsigned hi = code >> 2, lo = code & 3;
  uint64_t steps[kBlock / 64] = {};
  for (unsigned add : {12 - hi, (lo & 2) ? 13 - hi : 99u, (lo & 1) ? 14 - hi : 99u})
    if (add <= 13)
      for (size_t w = 0; w < kBlock / 64; w++) steps[w] |= g.slow_at[add][w];
  for (;;) {
    // The first step at or after sample i.
    size_t at = n;
    for (size_t w = i >> 6; w < kBlock / 64; w++) {
      uint64_t bits = steps[w] & (w == (i >> 6) ? ~uint64_t{0} << (i & 63) : ~uint64_t{0});
      if (bits) {
        at = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        break;
      }
    }
    if (at >= n) {
      fill_level(env8, g.trem, static_cast<unsigned>(env) + atten, am, i, n);
      return n;
    }
    fill_level(env8, g.trem, static_cast<unsigned>(env) + atten, am, i, at + 1);
    i = at + 1;
    if (!step(env, g.eg[at])) return i;
  }
}

// Runs the envelope over the block, writing each sample's attenuation << 3
// (from the envelope before that sample's step, as on the chip) unless
// env8 is null. Returns whether a key-on restarts the phase; the key is
// fixed within a block, so that can only be at its first sample.
bool envelope_pass(Opl2Operator& o, const Tables& t, const Globals& g, uint16_t* env8) {
  const size_t n = g.n;
  const unsigned atten = o.atten, am = o.am_mask;
  const bool keyed = o.key != 0;
  int env = o.env;
  unsigned stage = o.stage;
  auto level = [&](size_t i) {
    unsigned l = static_cast<unsigned>(env) + atten + (g.trem[i] & am);
    return static_cast<uint16_t>((l > 0x1FF ? 0x1FF : l) << 3);
  };
  size_t i = 0;
  bool reset = false;

  if (keyed == (stage == OPL2_RELEASE)) {
    // First sample after a key change: key-on from release, or key-off.
    if (env8) env8[0] = level(0);
    reset = keyed;
    unsigned code = o.rate[reset ? unsigned{OPL2_ATTACK} : stage];
    unsigned shift = t.eg_shift[code][g.eg[0]];
    unsigned rate_hi = code >> 2;
    int next = env;
    if (reset && rate_hi == 15) next = 0;  // AR 15 attacks at once
    bool off = (env & 0x1F8) == 0x1F8;
    if (stage != OPL2_ATTACK && !reset && off) next = 0x1FF;
    int inc = 0;
    if (stage == OPL2_DECAY && (env >> 4) == o.sl) stage = OPL2_SUSTAIN;
    else if (stage != OPL2_ATTACK && !off && !reset && shift > 0) inc = 1 << (shift - 1);
    // (a key-off in attack takes no attack step)
    env = (next + inc) & 0x1FF;
    stage = keyed ? unsigned{OPL2_ATTACK} : unsigned{OPL2_RELEASE};
    i = 1;
  }

  if (stage == OPL2_ATTACK) {
    // Keyed: an exponential approach to 0, then decay.
    const unsigned code = o.rate[OPL2_ATTACK];
    const uint8_t* shifts = t.eg_shift[code];
    const bool stuck = (code >> 2) == 15;  // AR 15 moves only at key-on
    if (slow_rate(code) && env != 0 && i < n)
      i = slow_stretch(g, code, env8, env, atten, am, i, [&](int& e, unsigned eg) {
        if (shifts[eg]) e = (e + ((~e) >> (4 - shifts[eg]))) & 0x1FF;
        return e != 0;
      });
    for (; i < n; i++) {
      if (env8) env8[i] = level(i);
      if (env == 0) {
        stage = OPL2_DECAY;
        i++;
        break;
      }
      unsigned shift = shifts[g.eg[i]];
      if (shift && !stuck) env = (env + ((~env) >> (4 - shift))) & 0x1FF;
    }
  }

  if (stage == OPL2_DECAY && i < n && o.rate[OPL2_DECAY] == RATE_ZERO && (env >> 4) != o.sl &&
      (env & 0x1F8) != 0x1F8) {
    // A decay rate of 0 above the sustain level: nothing moves.
    fill_level(env8, g.trem, static_cast<unsigned>(env) + atten, am, i, n);
    i = n;
  }
  if (stage == OPL2_DECAY && i < n) {
    const uint8_t* incs = t.eg_inc[o.rate[OPL2_DECAY]];
    const int sl = o.sl;
    if (slow_rate(o.rate[OPL2_DECAY]) && (env >> 4) != sl && (env & 0x1F8) != 0x1F8)
      i = slow_stretch(g, o.rate[OPL2_DECAY], env8, env, atten, am, i, [&](int& e, unsigned eg) {
        e += incs[eg];
        return (e >> 4) != sl && (e & 0x1F8) != 0x1F8;
      });
    for (; i < n; i++) {
      if (env8) env8[i] = level(i);
      bool off = (env & 0x1F8) == 0x1F8;
      if ((env >> 4) == sl) {
        stage = OPL2_SUSTAIN;
        if (off) env = 0x1FF;
        i++;
        break;
      }
      env = off ? 0x1FF : env + incs[g.eg[i]];
    }
  }

  if (i < n) {
    // Sustain or release: a steady climb, or nothing.
    const unsigned code = o.rate[stage];
    if (code == RATE_ZERO || env == 0x1FF) {
      if ((env & 0x1F8) == 0x1F8 && env != 0x1FF) {
        if (env8) env8[i] = level(i);
        i++;
        env = 0x1FF;
      }
      fill_level(env8, g.trem, static_cast<unsigned>(env) + atten, am, i, n);
    } else {
      const uint8_t* incs = t.eg_inc[code];
      if (slow_rate(code) && (env & 0x1F8) != 0x1F8)
        i = slow_stretch(g, code, env8, env, atten, am, i, [&](int& e, unsigned eg) {
          e += incs[eg];
          return (e & 0x1F8) != 0x1F8;
        });
      for (; i < n; i++) {
        if (env8) env8[i] = level(i);
        env = (env & 0x1F8) == 0x1F8 ? 0x1FF : env + incs[g.eg[i]];
      }
    }
  }
  o.env = static_cast<uint16_t>(env);
  o.stage = static_cast<uint8_t>(stage);
  return reset;
}

// Runs the phase over the block, writing each sample's 10-bit phase (the
// one before that sample's step).
void phase_pass(Opl2Operator& o, const Globals& g, bool reset, uint16_t* ph) {
  const size_t n = g.n;
  uint32_t phase = o.phase;
  size_t i = 0;
  if (reset && n) {
    ph[0] = static_cast<uint16_t>((phase >> 9) & 0x3FF);
    phase = o.inc[g.vib[0]];
    i = 1;
  }
  // At most two vibrato positions in a block: two runs of one increment.
  const size_t split = g.vib_split > i ? g.vib_split : i;
  if (i == 0 && split == kBlock) {
    phase = fill_phase_block(ph, phase, o.inc[g.vib[0]]);  // the usual case
  } else {
    phase = fill_phase(ph + i, split - i, phase, o.inc[g.vib[0]]);
    if (split < n) phase = fill_phase(ph + split, n - split, phase, o.inc[g.vib[split]]);
  }
  o.phase = phase;
}

struct OpBlock {
  uint16_t env8[kBlock];
  uint16_t ph[kBlock];
};

// The phase's advance over a stretch, from its vibrato positions.
inline uint32_t phase_advance(const Opl2Operator& o, const uint32_t* vib_count) {
  uint32_t d = 0;
  for (int v = 0; v < 8; v++) d += o.inc[v] * vib_count[v];
  return d;
}

// An operator through the block: its levels and phases. One that cannot be
// heard (levels not wanted) needs no levels, and in a waveform without a
// negative half no phases either: every output is 0.
inline void run_op(Opl2Operator& o, const Tables& t, const Globals& g, OpBlock& b, bool levels = true) {
  if (!levels && o.wave) {
    envelope_pass(o, t, g, nullptr);
    o.phase += phase_advance(o, g.vib_count);
    return;
  }
  phase_pass(o, g, envelope_pass(o, t, g, levels ? b.env8 : nullptr), b.ph);
}

// How a channel reaches the mix: on time (channels 0..5), with its carrier
// a sample late (6..8, as the chip mixes them), or as the bass drum
// (carrier only, late, doubled).
enum Kind { ON_TIME, LATE, BASS_DRUM };

template <Kind kKind>
inline int channel_sum(int mod_out, int car_out, bool additive) {
  if (kKind == BASS_DRUM) return 2 * car_out;
  return additive ? mod_out + car_out : car_out;
}

// ---- operators that cannot be heard ---------------------------------------

// At 72 dB down (a level of 0x180) an operator's output is its sign alone,
// whatever its phase: 0, or -1 on a sine's negative half. Outside an attack
// the attenuation only grows, so an operator that starts a block that far
// down stays there to its end; its samples need no lookups.
inline bool inaudible(const Opl2& c, const Opl2Operator& o) {
  const bool attack = o.key && (o.stage == OPL2_ATTACK || o.stage == OPL2_RELEASE);
  return !c.no_shortcuts && !attack && unsigned{o.env} + o.atten >= 0x180;
}

inline int rest_out(unsigned wave, unsigned phase10, int mod) {
  return wave ? 0 : -static_cast<int>(((phase10 + static_cast<unsigned>(mod)) >> 9) & 1);
}

// The sign of a sine: the phase's half turn (bit 9), with or without
// modulation, as 0 or -1. Plain loops the compiler turns into vector code:
// in 16-bit lanes, bit 9 shifted up to the top and spread down.
inline int16_t half_turn(unsigned phase) { return static_cast<int16_t>(static_cast<int16_t>(phase << 6) >> 15); }

inline void sine_sign(int16_t* __restrict out, const uint16_t* __restrict ph, size_t n) {
  for (size_t i = 0; i < n; i++) out[i] = half_turn(ph[i]);
}

inline void sine_sign_mod(int16_t* __restrict out, const uint16_t* __restrict ph, const int16_t* __restrict mod,
                          size_t n) {
  for (size_t i = 0; i < n; i++) out[i] = half_turn(static_cast<unsigned>(ph[i] + mod[i]));
}

inline bool any_half_turn(const uint16_t* __restrict ph, size_t n) {
  unsigned any = 0;
  for (size_t i = 0; i < n; i++) any |= (ph[i] & 0x1FF) == 0;
  return any;
}

// An inaudible modulator's outputs m[2] .. m[n + 1] from its phases, after
// its last two m[0], m[1]. Once both outputs before a sample are 0 or -1, so
// is the feedback, and it moves the sign only where the phase sits on a half
// turn: take the sign, then redo those samples in order (and the first two,
// which follow the outputs before the block).
inline void quiet_modulator(int16_t* m, const uint16_t* ph, unsigned wave, unsigned fb, size_t n) {
  if (wave) {
    std::memset(m + 2, 0, n * sizeof m[0]);
    return;
  }
  sine_sign(m + 2, ph, n);
  if (!fb) return;
  const unsigned shift = 9u - fb;
  for (size_t i = 0; i < 2 && i < n; i++) m[i + 2] = static_cast<int16_t>(rest_out(0, ph[i], (m[i] + m[i + 1]) >> shift));
  if (n > 2 && any_half_turn(ph + 2, n - 2))
    for (size_t i = 2; i < n; i++)
      if ((ph[i] & 0x1FF) == 0) m[i + 2] = static_cast<int16_t>(rest_out(0, ph[i], (m[i] + m[i + 1]) >> shift));
}

// An inaudible carrier's outputs, modulated by mod (null: additive).
inline void quiet_carrier(int16_t* k, const uint16_t* ph, const int16_t* mod, unsigned wave, size_t n) {
  if (wave) std::memset(k, 0, n * sizeof k[0]);
  else if (mod) sine_sign_mod(k, ph, mod, n);
  else sine_sign(k, ph, n);
}

// Where the channels' parts go: by channel, all the same mix buffer, or
// each its own (apart).
struct Mixes {
  int32_t* ch[9];
  bool apart;
};

inline void mix_add(int32_t* __restrict mix, const int16_t* __restrict a, size_t n) {
  for (size_t i = 0; i < n; i++) mix[i] += a[i];
}

// The same into a 16-bit sum, eight at a time.
inline void side_add(int16_t* __restrict side, const int16_t* __restrict a, size_t n, int weight) {
  if (weight == 2)
    for (size_t i = 0; i < n; i++) side[i] = static_cast<int16_t>(side[i] + 2 * a[i]);
  else
    for (size_t i = 0; i < n; i++) side[i] = static_cast<int16_t>(side[i] + a[i]);
}

// What inaudible carriers and heard modulators add to a channel's part goes
// to the mix at once: into a 16-bit sum first when the channels are mixed,
// which holds every inaudible carrier (0 or -1, doubled for the bass drum)
// and up to seven modulators (at most 4091 each) without overflow.
struct Side {
  int16_t sum[kBlock];
  unsigned mods;  // modulators in sum
  bool used;
};

inline void side_put(Side& side, const Mixes& mix, unsigned chn, const int16_t* a, size_t n, int weight, bool modulator) {
  if (mix.apart || (modulator && side.mods == 7)) {
    int32_t* to = mix.ch[chn];
    if (weight == 2)
      for (size_t i = 0; i < n; i++) to[i] += 2 * a[i];
    else
      for (size_t i = 0; i < n; i++) to[i] += a[i];
    return;
  }
  if (!side.used) {
    std::memset(side.sum, 0, n * sizeof side.sum[0]);
    side.used = true;
  }
  side.mods += modulator;
  side_add(side.sum, a, n, weight);
}

// ---- sounding channels ----------------------------------------------------

// Full generation of the sounding channels: first the modulators, then the
// carriers. A modulator with feedback makes its samples as a chain of
// dependent table lookups (every output feeds the next), so those chains
// run side by side; everything else has samples independent of one another.
// Each channel's part of the mix is made apart (its carrier, and its
// modulator when additive) before it is added in.
struct ModWork {
  OpBlock m;
  int16_t mod[kBlock + 2];  // the two outputs before the block, then its block
};

// The chains of w[0] .. w[K - 1]: the last output stays in a register, the
// one before is read back.
template <int K>
void feedback_chains(const Tables& t, ModWork* w, const uint16_t* const* waves, const unsigned* shifts, size_t n) {
  int m0[K];
  const uint16_t* wv[K];
  unsigned sh[K];
  for (int j = 0; j < K; j++) {
    m0[j] = w[j].mod[1];
    wv[j] = waves[j];
    sh[j] = shifts[j];
  }
  for (size_t i = 0; i < n; i++) {
#pragma GCC unroll 8
    for (int j = 0; j < K; j++) {
      int fbm = (m0[j] + w[j].mod[i]) >> sh[j];
      m0[j] = op_out(t, wv[j], w[j].m.ph[i] + static_cast<unsigned>(fbm), w[j].m.env8[i]);
      w[j].mod[i + 2] = static_cast<int16_t>(m0[j]);
    }
  }
}

void plain_modulator(const Tables& t, ModWork& w, const uint16_t* wave, size_t n) {
#pragma GCC unroll 4
  for (size_t i = 0; i < n; i++) w.mod[i + 2] = static_cast<int16_t>(op_out(t, wave, w.m.ph[i], w.m.env8[i]));
}

// A carrier's phases made indices into the wave tables: phase plus
// modulation (none when mod is null), in the carrier's waveform, eight at a
// time where the compiler can. What is left for each sample is its two
// lookups.
inline void carrier_index(uint16_t* __restrict ph, const int16_t* __restrict mod, unsigned wave, size_t n) {
  const uint16_t base = static_cast<uint16_t>(wave << 10);
  if (mod)
    for (size_t i = 0; i < n; i++) ph[i] = static_cast<uint16_t>(((ph[i] + mod[i]) & 0x3FF) | base);
  else
    for (size_t i = 0; i < n; i++) ph[i] = static_cast<uint16_t>(ph[i] | base);
}

// The carriers k[0] .. k[K - 1], their phases made indices, together into
// the mix, or apart each into mix[j]. last[j]: each one's last output, for
// the kinds that hear it a sample late.
template <Kind kKind, int K, bool kApart>
void carriers(const Tables& t, const OpBlock* k, int* last, int32_t* const* mix, size_t n) {
  int l[K];
  for (int j = 0; j < K; j++) l[j] = last[j];
  constexpr int kWeight = kKind == BASS_DRUM ? 2 : 1;
  for (size_t i = 0; i < n; i++) {
    int acc = 0;
#pragma GCC unroll 8
    for (int j = 0; j < K; j++) {
      int out = t.exp[unsigned{t.wave[k[j].ph[i]]} + k[j].env8[i]];
      int part = kKind == ON_TIME ? out : kWeight * l[j];
      if (kApart)
        mix[j][i] += part;
      else
        acc += part;
      l[j] = out;
    }
    if (!kApart) mix[0][i] += acc;
  }
  for (int j = 0; j < K; j++) last[j] = l[j];
}

template <Kind kKind, bool kApart>
void carriers(const Tables& t, const OpBlock* k, int* last, int32_t* const* mix, size_t n, unsigned count) {
  switch (count) {
    case 1: carriers<kKind, 1, kApart>(t, k, last, mix, n); break;
    case 2: carriers<kKind, 2, kApart>(t, k, last, mix, n); break;
    case 3: carriers<kKind, 3, kApart>(t, k, last, mix, n); break;
    case 4: carriers<kKind, 4, kApart>(t, k, last, mix, n); break;
    case 5: carriers<kKind, 5, kApart>(t, k, last, mix, n); break;
    case 6: carriers<kKind, 6, kApart>(t, k, last, mix, n); break;
    default: break;
  }
}

template <Kind kKind>
void carriers(const Tables& t, const OpBlock* k, int* last, int32_t* const* mix, size_t n, unsigned count,
              bool apart) {
  if (apart)
    carriers<kKind, true>(t, k, last, mix, n, count);
  else
    carriers<kKind, false>(t, k, last, mix, n, count);
}

// The sounding channels of the block (at most nine; channels 6 to 8 are
// heard a sample late, channel 6 as the bass drum in rhythm mode).
// Modulators are made in the order: loud with feedback (all their chains side
// by side, so that there are as many as can be to keep the processor busy),
// the other loud ones, the inaudible ones; carriers: loud on time, loud late,
// inaudible.
void sounding_channels(Opl2& c, const Tables& t, const Globals& g, const unsigned* list, unsigned count,
                       const Mixes& mix) {
  const size_t n = g.n;
  const bool bass_drum = c.rhythm & 0x20;
  ModWork mw[9];
  OpBlock kw[9];
  unsigned mslot[9], kslot[9];
  bool mquiet[9], kquiet[9];
  unsigned nchain = 0, nloud = 0, non_time = 0, nlate = 0;
  Side side;
  side.mods = 0;
  side.used = false;
  for (unsigned j = 0; j < count; j++) {
    const unsigned chn = list[j], ms = (chn / 3) * 6 + chn % 3;
    mquiet[j] = inaudible(c, c.op[ms]);
    kquiet[j] = inaudible(c, c.op[ms + 3]);
    if (!mquiet[j]) {
      nloud++;
      if (c.ch[chn].fb) nchain++;
    }
    if (!kquiet[j]) (chn < 6 ? non_time : nlate)++;
  }
  {
    unsigned chain = 0, other = nchain, quiet = nloud, on_time = 0, late = non_time, kq = non_time + nlate;
    for (unsigned j = 0; j < count; j++) {
      const unsigned chn = list[j];
      mslot[j] = mquiet[j] ? quiet++ : c.ch[chn].fb ? chain++ : other++;
      kslot[j] = kquiet[j] ? kq++ : chn < 6 ? on_time++ : late++;
    }
  }

  const uint16_t* mwave[9] = {};
  unsigned shift[9] = {};
  int last[9] = {};
  int32_t* into[9] = {};
  for (unsigned j = 0; j < count; j++) {
    const unsigned chn = list[j], ms = (chn / 3) * 6 + chn % 3;
    Opl2Operator& mo = c.op[ms];
    Opl2Operator& ko = c.op[ms + 3];
    ModWork& m = mw[mslot[j]];
    run_op(mo, t, g, m.m, !mquiet[j]);
    run_op(ko, t, g, kw[kslot[j]], !kquiet[j]);
    m.mod[0] = mo.prev_out;
    m.mod[1] = mo.out;
    mwave[mslot[j]] = wave_table(t, mo.wave);
    shift[mslot[j]] = 9u - c.ch[chn].fb;
    last[kslot[j]] = ko.out;
    into[kslot[j]] = mix.ch[chn];
    if (mquiet[j]) quiet_modulator(m.mod, m.m.ph, mo.wave, c.ch[chn].fb, n);
    else if (mslot[j] >= nchain) plain_modulator(t, m, mwave[mslot[j]], n);
  }
  switch (nchain) {
    case 1: feedback_chains<1>(t, mw, mwave, shift, n); break;
    case 2: feedback_chains<2>(t, mw, mwave, shift, n); break;
    case 3: feedback_chains<3>(t, mw, mwave, shift, n); break;
    case 4: feedback_chains<4>(t, mw, mwave, shift, n); break;
    case 5: feedback_chains<5>(t, mw, mwave, shift, n); break;
    case 6: feedback_chains<6>(t, mw, mwave, shift, n); break;
    case 7: feedback_chains<7>(t, mw, mwave, shift, n); break;
    case 8: feedback_chains<8>(t, mw, mwave, shift, n); break;
    case 9: feedback_chains<9>(t, mw, mwave, shift, n); break;
    default: break;
  }
  for (unsigned j = 0; j < count; j++) {
    const unsigned chn = list[j], ms = (chn / 3) * 6 + chn % 3;
    Opl2Operator& mo = c.op[ms];
    const Opl2Operator& ko = c.op[ms + 3];
    const ModWork& m = mw[mslot[j]];
    if (n) {
      mo.prev_out = m.mod[n];
      mo.out = m.mod[n + 1];
    }
    // Additive: the modulator is heard (but for the bass drum) and does not
    // modulate the carrier.
    const bool additive = c.ch[chn].con;
    if (additive && !(bass_drum && chn == 6)) side_put(side, mix, chn, m.mod + 2, n, 1, true);
    OpBlock& k = kw[kslot[j]];
    const int16_t* mod = additive ? nullptr : m.mod + 2;
    if (!kquiet[j]) {
      carrier_index(k.ph, mod, ko.wave, n);
      continue;
    }
    // q[0]: the carrier's last output, then this block's.
    int16_t q[kBlock + 1];
    q[0] = static_cast<int16_t>(last[kslot[j]]);
    quiet_carrier(q + 1, k.ph, mod, ko.wave, n);
    side_put(side, mix, chn, chn < 6 ? q + 1 : q, n, chn == 6 && bass_drum ? 2 : 1, false);
    last[kslot[j]] = q[n];
  }
  if (side.used) mix_add(mix.ch[0], side.sum, n);
  carriers<ON_TIME>(t, kw, last, into, n, non_time, mix.apart);
  if (bass_drum)
    carriers<BASS_DRUM>(t, kw + non_time, last + non_time, into + non_time, n, nlate, mix.apart);
  else
    carriers<LATE>(t, kw + non_time, last + non_time, into + non_time, n, nlate, mix.apart);
  for (unsigned j = 0; j < count; j++) c.op[(list[j] / 3) * 6 + list[j] % 3 + 3].out = static_cast<int16_t>(last[kslot[j]]);
}

template <Kind kKind>
void channel_rest(Opl2& c, unsigned chn, const Globals& g, int32_t* mix) {
  const Opl2Channel& ch = c.ch[chn];
  unsigned ms = (chn / 3) * 6 + chn % 3;
  Opl2Operator& mo = c.op[ms];
  Opl2Operator& ko = c.op[ms + 3];
  uint32_t mph = mo.phase, kph = ko.phase;
  int mout = mo.out, mprev = mo.prev_out, kout = ko.out;
  const unsigned fb = ch.fb;
  const bool additive = ch.con;
  const unsigned mw = mo.wave, kw = ko.wave;
  for (size_t i = 0; i < g.n; i++) {
    unsigned v = g.vib[i];
    unsigned mp = mph >> 9;
    mph += mo.inc[v];
    int fbm = fb ? (mprev + mout) >> (9 - fb) : 0;
    mprev = mout;
    mout = rest_out(mw, mp, fbm);
    if (kKind != ON_TIME) mix[i] += channel_sum<kKind>(mout, kout, additive);
    unsigned kp = kph >> 9;
    kph += ko.inc[v];
    kout = rest_out(kw, kp, additive ? 0 : mout);
    if (kKind == ON_TIME) mix[i] += channel_sum<kKind>(mout, kout, additive);
  }
  mo.phase = mph;
  ko.phase = kph;
  mo.out = static_cast<int16_t>(mout);
  mo.prev_out = static_cast<int16_t>(mprev);
  ko.out = static_cast<int16_t>(kout);
}

// The same for a whole block, in passes the compiler turns into vector
// code.
template <Kind kKind>
void channel_rest_block(Opl2& c, unsigned chn, const Globals& g, int32_t* mix) {
  const Opl2Channel& ch = c.ch[chn];
  unsigned ms = (chn / 3) * 6 + chn % 3;
  Opl2Operator& mo = c.op[ms];
  Opl2Operator& ko = c.op[ms + 3];
  uint16_t mph[kBlock], kph[kBlock];
  phase_pass(mo, g, false, mph);
  phase_pass(ko, g, false, kph);

  // m[0], m[1]: the modulator's last two outputs, then this block's.
  int16_t m[kBlock + 2];
  m[0] = mo.prev_out;
  m[1] = mo.out;
  quiet_modulator(m, mph, mo.wave, ch.fb, kBlock);
  // k[0]: the carrier's last output, then this block's.
  int16_t k[kBlock + 1];
  k[0] = ko.out;
  quiet_carrier(k + 1, kph, ch.con ? nullptr : m + 2, ko.wave, kBlock);

  mix_add(mix, kKind == ON_TIME ? k + 1 : k, kBlock);
  if (ch.con) mix_add(mix, m + 2, kBlock);

  mo.prev_out = m[kBlock];
  mo.out = m[kBlock + 1];
  ko.out = k[kBlock];
}

inline bool inc_zero(const Opl2Operator& o) {
  uint32_t any = 0;
  for (uint32_t v : o.inc) any |= v;
  return any == 0;
}

// A channel at rest whose outputs are all 0 through any block: each
// operator is either not a sine, or a sine held still on its positive half
// with nothing modulating it.
bool channel_dead(const Opl2& c, unsigned chn) {
  unsigned ms = (chn / 3) * 6 + chn % 3;
  const Opl2Operator& mo = c.op[ms];
  const Opl2Operator& ko = c.op[ms + 3];
  if (!at_rest(mo) || !at_rest(ko)) return false;
  auto still_positive = [](const Opl2Operator& o) { return inc_zero(o) && !((o.phase >> 18) & 1); };
  bool mod_dead = mo.wave || (still_positive(mo) && (c.ch[chn].fb == 0 || (mo.out == 0 && mo.prev_out == 0)));
  bool car_dead = ko.wave || (still_positive(ko) && (c.ch[chn].con || mod_dead));
  return mod_dead && car_dead;
}

// Skips a dead channel over a block.
template <Kind kKind>
void channel_skip(Opl2& c, unsigned chn, const Span& g, int32_t* mix) {
  unsigned ms = (chn / 3) * 6 + chn % 3;
  Opl2Operator& mo = c.op[ms];
  Opl2Operator& ko = c.op[ms + 3];
  // A late carrier still brings its last output to the first sample.
  if (kKind != ON_TIME && g.n) mix[0] += channel_sum<kKind>(0, ko.out, c.ch[chn].con);
  mo.phase += phase_advance(mo, g.vib_count);
  ko.phase += phase_advance(ko, g.vib_count);
  if (g.n) {
    // Every output of the block was 0.
    mo.prev_out = g.n > 1 ? 0 : mo.out;
    mo.out = 0;
    ko.out = 0;
  }
}

// A channel at rest: on the light path, or skipped when it cannot sound.
template <Kind kKind>
void quiet_channel(Opl2& c, unsigned chn, const Globals& g, int32_t* mix) {
  if (channel_dead(c, chn)) channel_skip<kKind>(c, chn, g, mix);
  else if (g.n == kBlock) channel_rest_block<kKind>(c, chn, g, mix);
  else channel_rest<kKind>(c, chn, g, mix);
}

inline bool sounding(const Opl2& c, unsigned chn) {
  unsigned ms = (chn / 3) * 6 + chn % 3;
  return c.no_shortcuts || !at_rest(c.op[ms]) || !at_rest(c.op[ms + 3]);
}

// Channels 7 and 8 in rhythm mode: hi-hat (13), tom (14), snare (16) and
// cymbal (17), each doubled in the mix, carriers a sample late. The hi-hat
// and cymbal share a square wave made of both operators' phase bits. The
// hi-hat and snare are channel 7's part, the tom and cymbal channel 8's.
void rhythm_hh_sd_tom_tc(Opl2& c, const Tables& t, const Globals& g, int32_t* mix7, int32_t* mix8) {
  Opl2Operator &hh = c.op[13], &tom = c.op[14], &sd = c.op[16], &tc = c.op[17];
  OpBlock hb, mb, sb, cb;
  run_op(hh, t, g, hb);
  run_op(tom, t, g, mb);
  run_op(sd, t, g, sb);
  run_op(tc, t, g, cb);
  const uint16_t *hw = wave_table(t, hh.wave), *mw = wave_table(t, tom.wave), *sw = wave_table(t, sd.wave),
                 *cw = wave_table(t, tc.wave);
  int hout = hh.out, mout = tom.out, sout = sd.out, cout = tc.out;
  int hprev = hh.prev_out, mprev = tom.prev_out;
  unsigned tc3 = c.tc_bit3, tc5 = c.tc_bit5;
  unsigned hp = 0;
  for (size_t i = 0; i < g.n; i++) {
    unsigned noise = g.noise[i];
    hp = hb.ph[i];
    unsigned h2 = (hp >> 2) & 1, h3 = (hp >> 3) & 1, h7 = (hp >> 7) & 1, h8 = (hp >> 8) & 1;
    unsigned x = (h2 ^ h7) | (h3 ^ tc5) | (tc3 ^ tc5);
    hprev = hout;
    hout = op_out(t, hw, (x << 9) | ((x ^ (noise & 1)) ? 0xD0 : 0x34), hb.env8[i]);
    mprev = mout;
    mout = op_out(t, mw, mb.ph[i], mb.env8[i]);
    mix7[i] += 2 * (hout + sout);
    mix8[i] += 2 * (mout + cout);
    sout = op_out(t, sw, (h8 << 9) | ((h8 ^ (noise >> 1)) << 8), sb.env8[i]);
    unsigned cp = cb.ph[i];
    tc3 = (cp >> 3) & 1;
    tc5 = (cp >> 5) & 1;
    x = (h2 ^ h7) | (h3 ^ tc5) | (tc3 ^ tc5);
    cout = op_out(t, cw, (x << 9) | 0x80, cb.env8[i]);
  }
  hh.out = static_cast<int16_t>(hout);
  hh.prev_out = static_cast<int16_t>(hprev);
  tom.out = static_cast<int16_t>(mout);
  tom.prev_out = static_cast<int16_t>(mprev);
  sd.out = static_cast<int16_t>(sout);
  tc.out = static_cast<int16_t>(cout);
  c.tc_bit3 = static_cast<uint8_t>(tc3);
  c.tc_bit5 = static_cast<uint8_t>(tc5);
}

bool chip_dead(const Opl2& c) {
  if (c.rhythm & 0x20) return false;
  for (unsigned chn = 0; chn < 9; chn++)
    if (!channel_dead(c, chn)) return false;
  return true;
}

// Where the samples go: the mix, or, when mix is null, each channel's part
// apart, from sample `at` of parts[channel] on.
struct Out {
  int16_t* mix;
  int16_t* const* parts;
  size_t at;
  void advance(size_t k) {
    if (mix)
      mix += k;
    else
      at += k;
  }
};

// Nothing sounds: only the late carriers' last outputs remain, in the
// first sample.
void skip_chip(Opl2& c, const Tables& t, const Out& out, size_t n) {
  Span s;
  skip_globals(c, s, n, t);
  int32_t first[9] = {};
  for (unsigned chn = 0; chn < 6; chn++) channel_skip<ON_TIME>(c, chn, s, &first[chn]);
  for (unsigned chn = 6; chn < 9; chn++) channel_skip<LATE>(c, chn, s, &first[chn]);
  if (!out.mix) {
    for (unsigned chn = 0; chn < 9; chn++) {
      int16_t* part = out.parts[chn] + out.at;
      std::memset(part, 0, n * sizeof *part);
      part[0] = static_cast<int16_t>(first[chn]);
    }
    return;
  }
  std::memset(out.mix, 0, n * sizeof *out.mix);
  out.mix[0] = clip(first[6] + first[7] + first[8]);
}

inline bool all_at_rest(const Opl2& c) {
  if (c.rhythm & 0x20) return false;
  for (const Opl2Operator& o : c.op)
    if (!at_rest(o)) return false;
  return true;
}

void clip_block(int16_t* __restrict out, const int32_t* __restrict mix) {
  for (size_t i = 0; i < kBlock; i++) out[i] = clip(mix[i]);
}

void generate_block(Opl2& c, const Tables& t, const Out& out, size_t n) {
  Globals g;
  if (!c.no_shortcuts && all_at_rest(c)) {
    // Channels at rest need only the vibrato positions.
    skip_globals(c, g, n, t, g.vib, &g.vib_split);
  } else {
    run_globals(c, t, g, n, c.rhythm & 0x20);
  }
  // One mix buffer, or one a channel when they are wanted apart.
  int32_t mixes[9][kBlock];
  Mixes mix;
  mix.apart = out.mix == nullptr;
  for (unsigned chn = 0; chn < 9; chn++) mix.ch[chn] = mixes[mix.apart ? chn : 0];
  for (unsigned chn = 0; chn < (mix.apart ? 9u : 1u); chn++) std::memset(mixes[chn], 0, n * sizeof mixes[0][0]);
  const bool rhythm = c.rhythm & 0x20;
  unsigned list[9], count = 0;
  for (unsigned chn = 0; chn < 6; chn++) {
    if (sounding(c, chn)) list[count++] = chn;
    else quiet_channel<ON_TIME>(c, chn, g, mix.ch[chn]);
  }
  if (rhythm) {
    list[count++] = 6;  // the bass drum
  } else {
    for (unsigned chn = 6; chn < 9; chn++) {
      if (sounding(c, chn)) list[count++] = chn;
      else quiet_channel<LATE>(c, chn, g, mix.ch[chn]);
    }
  }
  sounding_channels(c, t, g, list, count, mix);
  if (rhythm) rhythm_hh_sd_tom_tc(c, t, g, mix.ch[7], mix.ch[8]);
  if (mix.apart) {
    // A channel's part always fits: two operators, or two rhythm sounds, doubled.
    for (unsigned chn = 0; chn < 9; chn++)
      for (size_t i = 0; i < n; i++) out.parts[chn][out.at + i] = static_cast<int16_t>(mixes[chn][i]);
  } else if (n == kBlock) {
    clip_block(out.mix, mixes[0]);
  } else {
    for (size_t i = 0; i < n; i++) out.mix[i] = clip(mixes[0][i]);
  }
}

}  // namespace

namespace {

// Below this many samples a call is made sample by sample.
constexpr size_t kFewSamples = 8;

void generate(Opl2& c, const Tables& t, Out out, size_t n) {
  if (n && !c.no_shortcuts && chip_dead(c)) {
    skip_chip(c, t, out, n);
    return;
  }
  if (n < kFewSamples && !(c.rhythm & 0x20)) {
    if (out.mix) {
      step_samples(c, t, out.mix, nullptr, n);
    } else {
      int16_t* parts[9];
      for (unsigned chn = 0; chn < 9; chn++) parts[chn] = out.parts[chn] + out.at;
      step_samples(c, t, nullptr, parts, n);
    }
    return;
  }
  while (n) {
    size_t k = n < kBlock ? n : kBlock;
    generate_block(c, t, out, k);
    out.advance(k);
    n -= k;
  }
}

void run(Opl2& c, Out out, size_t n) {
  const Tables& t = tables();
  Opl2Timers& tm = c.timers;
  // With CSM, each timer 1 overflow keys every operator on for its sample.
  while (c.csm && tm.t1_run && n) {
    opl2_timers_advance(tm, c.sample);
    if (tm.t1_next >= c.sample + n) break;
    size_t k = static_cast<size_t>(tm.t1_next - c.sample);
    generate(c, t, out, k);
    opl2_timers_advance(tm, tm.t1_next + 1);
    for (Opl2Operator& o : c.op) o.key |= OPL2_KEY_CSM;
    out.advance(k);
    generate_block(c, t, out, 1);
    for (Opl2Operator& o : c.op) o.key &= static_cast<uint8_t>(~OPL2_KEY_CSM);
    c.sample += k + 1;
    out.advance(1);
    n -= k + 1;
  }
  generate(c, t, out, n);
  c.sample += n;
}

}  // namespace

void opl2_generate(Opl2& c, int16_t* out, size_t n) { run(c, Out{out, nullptr, 0}, n); }

void opl2_generate_parts(Opl2& c, int16_t* const parts[9], size_t n) { run(c, Out{nullptr, parts, 0}, n); }
