// Sample generation.
//
// Registers cannot change inside one opl2_generate call, so the chip is run
// in blocks: first the global generators (envelope timer, tremolo, vibrato,
// noise) for every sample of the block, then each channel through the whole
// block with its operators' state in locals, adding into a mix buffer.
//
// A channel whose operators are all at rest (released to silence, not
// keyed) takes a light path: at full attenuation an operator outputs 0, or
// -1 on the negative half of a sine, so only the phases run. When every
// operator of a channel is sure to output 0 the block is skipped, the
// phases advanced in one step.
#include <cstring>

#include "opl/opl2.h"
#include "opl/opl2_tables.h"

using namespace opl2_detail;

namespace {

constexpr size_t kBlock = 256;

// A stretch of samples: how many, and how many at each vibrato position
// (which is all the phases need).
struct Span {
  size_t n;
  uint32_t vib_count[8];
  unsigned last_vib;  // vibrato position of the last sample
};

// Per-sample values of the global generators over one block.
struct Globals : Span {
  uint8_t eg[kBlock];      // envelope timer state (eg_state_index)
  uint8_t vib[kBlock];     // vibrato position
  uint8_t trem[kBlock];    // tremolo attenuation
  uint8_t noise[kBlock];   // bit 0: hi-hat noise bit, bit 1: snare noise bit
};

inline uint8_t eg_add_of(uint64_t timer) {
  // One more than the trailing zeros, 0 past 12 (or a zero timer).
  if (!(timer & 0x1FFF)) return 0;
  return static_cast<uint8_t>(__builtin_ctzll(timer) + 1);
}

uint8_t trem_of(unsigned pos, unsigned shift) {
  return static_cast<uint8_t>((pos < 105 ? pos : 210 - pos) >> shift);
}

inline uint32_t noise_steps9(uint32_t nz) {
  // x^23 + x^14 + 1, nine steps at once.
  return (nz >> 9) | (((nz ^ (nz >> 14)) & 0x1FF) << 14);
}

// Runs the global generators over a block, recording what each sample
// sees.
void run_globals(Opl2& c, Globals& g, size_t n) {
  uint32_t lfo = c.lfo_timer;
  uint64_t eg_timer = c.eg_timer;
  unsigned odd = c.eg_odd, add = c.eg_add, lo = c.eg_timer_lo;
  unsigned trem_pos = c.trem_pos, vib_pos = c.vib_pos, trem = c.trem;
  const unsigned trem_shift = c.trem_shift;
  uint32_t nz = c.noise;
  g.n = n;
  std::memset(g.vib_count, 0, sizeof g.vib_count);
  for (size_t i = 0; i < n; i++) {
    g.eg[i] = static_cast<uint8_t>(eg_state_index(static_cast<int>(odd), static_cast<int>(add), static_cast<int>(lo)));
    g.vib[i] = static_cast<uint8_t>(vib_pos);
    g.vib_count[vib_pos]++;
    g.trem[i] = static_cast<uint8_t>(trem);
    // The noise register steps once per operator slot, 36 a sample; the
    // hi-hat and snare (slots 13, 16) see its low bit after 13 and 16.
    g.noise[i] = static_cast<uint8_t>(((nz >> 13) & 1) | ((nz >> 15) & 2));
    g.last_vib = vib_pos;
    if ((lfo & 0x3F) == 0x3F) trem_pos = trem_pos == 209 ? 0 : trem_pos + 1;
    trem = trem_of(trem_pos, trem_shift);
    if ((lfo & 0x3FF) == 0x3FF) vib_pos = (vib_pos + 1) & 7;
    lfo++;
    if (odd) {
      add = eg_add_of(eg_timer);
      lo = eg_timer & 3;
      eg_timer = (eg_timer + 1) & 0xFFFFFFFFFull;
    }
    odd ^= 1;
    nz = noise_steps9(noise_steps9(noise_steps9(noise_steps9(nz))));
  }
  c.lfo_timer = lfo;
  c.eg_timer = eg_timer;
  c.eg_odd = static_cast<uint8_t>(odd);
  c.eg_add = static_cast<uint8_t>(add);
  c.eg_timer_lo = static_cast<uint8_t>(lo);
  c.trem_pos = static_cast<uint8_t>(trem_pos);
  c.vib_pos = static_cast<uint8_t>(vib_pos);
  c.trem = static_cast<uint8_t>(trem);
  c.noise = nz;
}

// The same over any number of samples, counted rather than run, for when
// nothing needs the individual samples (n > 0).
void skip_globals(Opl2& c, Span& s, size_t n, const Tables& t) {
  const uint32_t lfo = c.lfo_timer;
  s.n = n;
  std::memset(s.vib_count, 0, sizeof s.vib_count);
  // Vibrato moves after each sample whose timer ends in 0x3FF.
  unsigned vib_pos = c.vib_pos;
  uint64_t left = n, run_len = 1024 - (lfo & 0x3FF);
  while (left) {
    uint64_t k = left < run_len ? left : run_len;
    s.vib_count[vib_pos] += static_cast<uint32_t>(k);
    s.last_vib = vib_pos;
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

// An operator's hot state, held in locals through a block.
struct Op {
  uint32_t phase;
  int env;
  int out, prev;
  unsigned stage;
  bool keyed;
  unsigned atten, am, sl, wave;
  uint8_t rate[4];
  const uint32_t* inc;
};

inline Op load(const Opl2Operator& o) {
  Op r;
  r.phase = o.phase;
  r.env = o.env;
  r.out = o.out;
  r.prev = o.prev_out;
  r.stage = o.stage;
  r.keyed = o.key != 0;
  r.atten = o.atten;
  r.am = o.am_mask;
  r.sl = o.sl;
  r.wave = o.wave;
  std::memcpy(r.rate, o.rate, 4);
  r.inc = o.inc;
  return r;
}

inline void store(Opl2Operator& o, const Op& r) {
  o.phase = r.phase;
  o.env = static_cast<uint16_t>(r.env);
  o.out = static_cast<int16_t>(r.out);
  o.prev_out = static_cast<int16_t>(r.prev);
  o.stage = static_cast<uint8_t>(r.stage);
}

inline bool at_rest(const Opl2Operator& o) {
  return !o.key && o.stage == OPL2_RELEASE && o.env == 0x1FF;
}

// Attack, and the samples where the key changes the stage.
bool envelope_slow(Op& o, const uint8_t* shift_row) {
  bool reset = o.keyed && o.stage == OPL2_RELEASE;
  unsigned code = o.rate[reset ? unsigned{OPL2_ATTACK} : o.stage];
  unsigned shift = shift_row[code];
  unsigned rate_hi = code >> 2;
  int env = o.env;
  int next = env;
  if (reset && rate_hi == 15) next = 0;  // AR 15 attacks at once
  bool off = (env & 0x1F8) == 0x1F8;
  if (o.stage != OPL2_ATTACK && !reset && off) next = 0x1FF;
  int inc = 0;
  switch (o.stage) {
    case OPL2_ATTACK:
      if (env == 0) o.stage = OPL2_DECAY;
      else if (o.keyed && shift > 0 && rate_hi != 15) inc = (~env) >> (4 - shift);
      break;
    case OPL2_DECAY:
      if ((env >> 4) == static_cast<int>(o.sl)) o.stage = OPL2_SUSTAIN;
      else if (!off && !reset && shift > 0) inc = 1 << (shift - 1);
      break;
    default:
      if (!off && !reset && shift > 0) inc = 1 << (shift - 1);
      break;
  }
  o.env = (next + inc) & 0x1FF;
  if (reset) o.stage = OPL2_ATTACK;
  if (!o.keyed) o.stage = OPL2_RELEASE;
  return reset;
}

// One envelope step. Returns the attenuation of this sample, which is the
// one from before the step, as on the chip; reset tells a key-on that
// restarts the phase.
inline unsigned envelope(Op& o, const Tables& t, unsigned eg, unsigned trem, bool& reset) {
  unsigned level = static_cast<unsigned>(o.env) + o.atten + (trem & o.am);
  unsigned env_out = level > 0x1FF ? 0x1FF : level;
  reset = false;
  if (o.stage == OPL2_ATTACK || o.keyed == (o.stage == OPL2_RELEASE)) {
    reset = envelope_slow(o, t.eg_shift[eg]);
  } else {
    // Keyed in decay or sustain, or released: a steady climb.
    int inc = t.eg_inc[eg][o.rate[o.stage]];
    if (o.stage == OPL2_DECAY && (o.env >> 4) == static_cast<int>(o.sl)) {
      o.stage = OPL2_SUSTAIN;
      inc = 0;
    }
    o.env = (o.env & 0x1F8) == 0x1F8 ? 0x1FF : o.env + inc;
  }
  return env_out;
}

// Envelope, phase and output of one operator for one sample; returns the
// 10-bit phase of the sample (for the rhythm bits).
inline unsigned run(Op& o, const Tables& t, const Globals& g, size_t i, int mod) {
  bool reset;
  unsigned env_out = envelope(o, t, g.eg[i], g.trem[i], reset);
  unsigned p = (o.phase >> 9) & 0x3FF;
  if (reset) o.phase = 0;
  o.phase += o.inc[g.vib[i]];
  o.prev = o.out;
  o.out = wave_out(t, o.wave, p + static_cast<unsigned>(mod), env_out);
  return p;
}

inline int feedback(const Op& o, unsigned fb) { return fb ? (o.prev + o.out) >> (9 - fb) : 0; }

// How a channel reaches the mix: on time (channels 0..5), with its carrier
// a sample late (6..8, as the chip mixes them), or as the bass drum
// (carrier only, late, doubled).
enum Kind { ON_TIME, LATE, BASS_DRUM };

template <Kind kKind>
inline int channel_sum(int mod_out, int car_out, bool additive) {
  if (kKind == BASS_DRUM) return 2 * car_out;
  return additive ? mod_out + car_out : car_out;
}

// Full generation of a two-operator channel. track_hh keeps the hi-hat
// operator's phase bits for rhythm mode.
template <Kind kKind>
void channel_full(Opl2& c, unsigned chn, const Tables& t, const Globals& g, int32_t* mix) {
  const Opl2Channel& ch = c.ch[chn];
  unsigned ms = (chn / 3) * 6 + chn % 3;
  Op m = load(c.op[ms]);
  Op k = load(c.op[ms + 3]);
  const unsigned fb = ch.fb;
  const bool additive = ch.con;
  unsigned last_mp = 0;
  for (size_t i = 0; i < g.n; i++) {
    last_mp = run(m, t, g, i, feedback(m, fb));
    if (kKind != ON_TIME) mix[i] += channel_sum<kKind>(m.out, k.out, additive);
    run(k, t, g, i, additive ? 0 : m.out);
    if (kKind == ON_TIME) mix[i] += channel_sum<kKind>(m.out, k.out, additive);
  }
  store(c.op[ms], m);
  store(c.op[ms + 3], k);
  if (ms == 13) {
    c.hh_bit2 = (last_mp >> 2) & 1;
    c.hh_bit3 = (last_mp >> 3) & 1;
    c.hh_bit7 = (last_mp >> 7) & 1;
    c.hh_bit8 = (last_mp >> 8) & 1;
  }
}

// Both operators at rest: outputs are 0 or -1.
inline int rest_out(unsigned wave, unsigned phase10, int mod) {
  return wave ? 0 : -static_cast<int>(((phase10 + static_cast<unsigned>(mod)) >> 9) & 1);
}

template <Kind kKind>
void channel_rest(Opl2& c, unsigned chn, const Globals& g, int32_t* mix) {
  const Opl2Channel& ch = c.ch[chn];
  unsigned ms = (chn / 3) * 6 + chn % 3;
  Opl2Operator& mo = c.op[ms];
  Opl2Operator& ko = c.op[ms + 3];
  uint32_t mph = mo.phase, kph = ko.phase;
  int mout = mo.out, mprev = mo.prev_out, kout = ko.out, kprev = ko.prev_out;
  const unsigned fb = ch.fb;
  const bool additive = ch.con;
  const unsigned mw = mo.wave, kw = ko.wave;
  unsigned last_mp = 0;
  for (size_t i = 0; i < g.n; i++) {
    unsigned v = g.vib[i];
    unsigned mp = mph >> 9;
    mph += mo.inc[v];
    int fbm = fb ? (mprev + mout) >> (9 - fb) : 0;
    mprev = mout;
    mout = rest_out(mw, mp, fbm);
    last_mp = mp;
    if (kKind != ON_TIME) mix[i] += channel_sum<kKind>(mout, kout, additive);
    unsigned kp = kph >> 9;
    kph += ko.inc[v];
    kprev = kout;
    kout = rest_out(kw, kp, additive ? 0 : mout);
    if (kKind == ON_TIME) mix[i] += channel_sum<kKind>(mout, kout, additive);
  }
  mo.phase = mph;
  ko.phase = kph;
  mo.out = static_cast<int16_t>(mout);
  mo.prev_out = static_cast<int16_t>(mprev);
  ko.out = static_cast<int16_t>(kout);
  ko.prev_out = static_cast<int16_t>(kprev);
  if (ms == 13) {
    c.hh_bit2 = (last_mp >> 2) & 1;
    c.hh_bit3 = (last_mp >> 3) & 1;
    c.hh_bit7 = (last_mp >> 7) & 1;
    c.hh_bit8 = (last_mp >> 8) & 1;
  }
}

inline bool inc_zero(const Opl2Operator& o) {
  uint32_t any = 0;
  for (uint32_t v : o.inc) any |= v;
  return any == 0;
}

inline uint32_t phase_advance(const Opl2Operator& o, const uint32_t* vib_count) {
  uint32_t d = 0;
  for (int v = 0; v < 8; v++) d += o.inc[v] * vib_count[v];
  return d;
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
  uint32_t last_mp = (mo.phase + phase_advance(mo, g.vib_count) - mo.inc[g.last_vib]) >> 9;
  mo.phase += phase_advance(mo, g.vib_count);
  ko.phase += phase_advance(ko, g.vib_count);
  if (g.n) {
    ko.prev_out = g.n > 1 ? 0 : ko.out;
    ko.out = 0;
  }
  if (ms == 13 && g.n) {
    c.hh_bit2 = (last_mp >> 2) & 1;
    c.hh_bit3 = (last_mp >> 3) & 1;
    c.hh_bit7 = (last_mp >> 7) & 1;
    c.hh_bit8 = (last_mp >> 8) & 1;
  }
}

template <Kind kKind>
void channel(Opl2& c, unsigned chn, const Tables& t, const Globals& g, int32_t* mix) {
  unsigned ms = (chn / 3) * 6 + chn % 3;
  if (!at_rest(c.op[ms]) || !at_rest(c.op[ms + 3])) channel_full<kKind>(c, chn, t, g, mix);
  else if (channel_dead(c, chn)) channel_skip<kKind>(c, chn, g, mix);
  else channel_rest<kKind>(c, chn, g, mix);
}

// Cymbal and hi-hat share a square wave made of both operators' phase bits.
inline unsigned rhythm_xor(const Opl2& c) {
  return ((c.hh_bit2 ^ c.hh_bit7) | (c.hh_bit3 ^ c.tc_bit5) | (c.tc_bit3 ^ c.tc_bit5)) & 1;
}

// Channels 7 and 8 in rhythm mode: hi-hat (13), tom (14), snare (16) and
// cymbal (17), each doubled in the mix, carriers a sample late.
void rhythm_hh_sd_tom_tc(Opl2& c, const Tables& t, const Globals& g, int32_t* mix) {
  Op hh = load(c.op[13]), tom = load(c.op[14]), sd = load(c.op[16]), tc = load(c.op[17]);
  for (size_t i = 0; i < g.n; i++) {
    bool reset;
    unsigned noise = g.noise[i];

    unsigned env_out = envelope(hh, t, g.eg[i], g.trem[i], reset);
    unsigned p = (hh.phase >> 9) & 0x3FF;
    if (reset) hh.phase = 0;
    hh.phase += hh.inc[g.vib[i]];
    c.hh_bit2 = (p >> 2) & 1;
    c.hh_bit3 = (p >> 3) & 1;
    c.hh_bit7 = (p >> 7) & 1;
    c.hh_bit8 = (p >> 8) & 1;
    unsigned x = rhythm_xor(c);
    hh.prev = hh.out;
    hh.out = wave_out(t, hh.wave, (x << 9) | ((x ^ (noise & 1)) ? 0xD0 : 0x34), env_out);

    run(tom, t, g, i, 0);
    mix[i] += 2 * (hh.out + sd.out + tom.out + tc.out);

    env_out = envelope(sd, t, g.eg[i], g.trem[i], reset);
    if (reset) sd.phase = 0;
    sd.phase += sd.inc[g.vib[i]];
    sd.prev = sd.out;
    unsigned b8 = c.hh_bit8;
    sd.out = wave_out(t, sd.wave, (b8 << 9) | ((b8 ^ (noise >> 1)) << 8), env_out);

    env_out = envelope(tc, t, g.eg[i], g.trem[i], reset);
    p = (tc.phase >> 9) & 0x3FF;
    if (reset) tc.phase = 0;
    tc.phase += tc.inc[g.vib[i]];
    c.tc_bit3 = (p >> 3) & 1;
    c.tc_bit5 = (p >> 5) & 1;
    tc.prev = tc.out;
    tc.out = wave_out(t, tc.wave, (rhythm_xor(c) << 9) | 0x80, env_out);
  }
  store(c.op[13], hh);
  store(c.op[14], tom);
  store(c.op[16], sd);
  store(c.op[17], tc);
}

inline int16_t clip(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

bool chip_dead(const Opl2& c) {
  if (c.rhythm & 0x20) return false;
  for (unsigned chn = 0; chn < 9; chn++)
    if (!channel_dead(c, chn)) return false;
  return true;
}

// Nothing sounds: only the late carriers' last outputs remain, in the
// first sample.
void skip_chip(Opl2& c, const Tables& t, int16_t* out, size_t n) {
  Span s;
  skip_globals(c, s, n, t);
  int32_t first = 0;
  for (unsigned chn = 0; chn < 6; chn++) channel_skip<ON_TIME>(c, chn, s, &first);
  for (unsigned chn = 6; chn < 9; chn++) channel_skip<LATE>(c, chn, s, &first);
  std::memset(out, 0, n * sizeof *out);
  out[0] = clip(first);
}

void generate_block(Opl2& c, const Tables& t, int16_t* out, size_t n) {
  Globals g;
  run_globals(c, g, n);
  int32_t mix[kBlock] = {};
  for (unsigned chn = 0; chn < 6; chn++) channel<ON_TIME>(c, chn, t, g, mix);
  if (!(c.rhythm & 0x20)) {
    for (unsigned chn = 6; chn < 9; chn++) channel<LATE>(c, chn, t, g, mix);
  } else {
    channel_full<BASS_DRUM>(c, 6, t, g, mix);
    rhythm_hh_sd_tom_tc(c, t, g, mix);
  }
  for (size_t i = 0; i < n; i++) out[i] = clip(mix[i]);
}

}  // namespace

void opl2_generate(Opl2& c, int16_t* out, size_t n) {
  const Tables& t = tables();
  if (c.csm_keyed && n) {
    // A CSM key-on lasts one sample.
    generate_block(c, t, out, 1);
    for (Opl2Operator& o : c.op) o.key &= static_cast<uint8_t>(~OPL2_KEY_CSM);
    c.csm_keyed = 0;
    out++;
    n--;
  }
  if (n && chip_dead(c)) {
    skip_chip(c, t, out, n);
    return;
  }
  while (n) {
    size_t k = n < kBlock ? n : kBlock;
    generate_block(c, t, out, k);
    out += k;
    n -= k;
  }
}
