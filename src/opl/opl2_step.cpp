// Samples one at a time: each sample steps every operator's envelope and
// phase and makes the channels' outputs in one pass. The same samples as the
// block generator makes; this one has no fixed costs beyond the sample's
// own, so it serves calls of a few samples (writes every few samples, an
// audio callback asking for one).
#include "opl/opl2.h"
#include "opl/opl2_tables.h"

namespace opl2_detail {

namespace {

// An operator's attenuation << 3 and 10-bit phase for this sample.
struct OpNow {
  unsigned env8;
  unsigned phase;
};

// One operator through one sample: what it sounds with now, then its
// envelope and phase stepped, as the block generator's passes do.
[[gnu::always_inline]] inline OpNow op_step(Opl2Operator& o, const Tables& t, unsigned eg, unsigned vib, unsigned trem) {
  int env = o.env;
  unsigned stage = o.stage;
  unsigned l = static_cast<unsigned>(env) + o.atten + (trem & o.am_mask);
  const OpNow now{(l > 0x1FF ? 0x1FFu : l) << 3, (o.phase >> 9) & 0x3FF};
  const bool keyed = o.key != 0;
  bool reset = false;
  if (keyed == (stage == OPL2_RELEASE)) {
    // A key change: key-on from release, or key-off.
    reset = keyed;
    const unsigned code = o.rate[reset ? unsigned{OPL2_ATTACK} : stage];
    const unsigned shift = t.eg_shift[code][eg];
    const bool off = (env & 0x1F8) == 0x1F8;
    int next = env;
    if (reset && (code >> 2) == 15) next = 0;  // AR 15 attacks at once
    if (stage != OPL2_ATTACK && !reset && off) next = 0x1FF;
    int inc = 0;
    bool at_sustain = stage == OPL2_DECAY && (env >> 4) == o.sl;
    if (!at_sustain && stage != OPL2_ATTACK && !off && !reset && shift > 0) inc = 1 << (shift - 1);
    env = (next + inc) & 0x1FF;
    stage = keyed ? unsigned{OPL2_ATTACK} : unsigned{OPL2_RELEASE};
  } else if (stage == OPL2_ATTACK) {
    if (env == 0) {
      stage = OPL2_DECAY;
    } else {
      const unsigned code = o.rate[OPL2_ATTACK];
      const unsigned shift = t.eg_shift[code][eg];
      if (shift && (code >> 2) != 15) env = (env + ((~env) >> (4 - shift))) & 0x1FF;
    }
  } else if (stage == OPL2_DECAY) {
    const bool off = (env & 0x1F8) == 0x1F8;
    if ((env >> 4) == o.sl) {
      stage = OPL2_SUSTAIN;
      if (off) env = 0x1FF;
    } else {
      env = off ? 0x1FF : env + t.eg_inc[o.rate[OPL2_DECAY]][eg];
    }
  } else {
    const unsigned code = o.rate[stage];
    if ((env & 0x1F8) == 0x1F8) env = 0x1FF;
    else if (code != RATE_ZERO) env += t.eg_inc[code][eg];
  }
  o.env = static_cast<uint16_t>(env);
  o.stage = static_cast<uint8_t>(stage);
  o.phase = reset ? o.inc[vib] : o.phase + o.inc[vib];
  return now;
}

}  // namespace

namespace {

template <bool kApart>
void steps(Opl2& c, const Tables& t, int16_t* out, int16_t* const* parts, size_t n) {
  uint32_t lfo = c.lfo_timer;
  uint64_t eg_timer = c.eg_timer;
  unsigned odd = c.eg_odd, add = c.eg_add, lo = c.eg_timer_lo;
  unsigned trem_pos = c.trem_pos, vib_pos = c.vib_pos, trem = c.trem;
  uint32_t nz = c.noise;
  for (size_t i = 0; i < n; i++) {
    const unsigned eg = static_cast<unsigned>(eg_state_index(static_cast<int>(odd), static_cast<int>(add), static_cast<int>(lo)));
    // Envelopes and phases first, then the modulators, then the carriers:
    // each pass a row of independent work.
    OpNow now[18];
    for (unsigned s = 0; s < 18; s++) now[s] = op_step(c.op[s], t, eg, vib_pos, trem);
    int mout[9];
    for (unsigned chn = 0; chn < 9; chn++) {
      const unsigned ms = (chn / 3) * 6 + chn % 3;
      const Opl2Operator& mo = c.op[ms];
      const unsigned fb = c.ch[chn].fb;
      const int fbm = fb ? (mo.prev_out + mo.out) >> (9 - fb) : 0;
      mout[chn] = op_out(t, wave_table(t, mo.wave), now[ms].phase + static_cast<unsigned>(fbm), now[ms].env8);
    }
    int acc = 0;
    for (unsigned chn = 0; chn < 9; chn++) {
      const unsigned ms = (chn / 3) * 6 + chn % 3;
      Opl2Operator& mo = c.op[ms];
      Opl2Operator& ko = c.op[ms + 3];
      const Opl2Channel& ch = c.ch[chn];
      const int kout = op_out(t, wave_table(t, ko.wave), now[ms + 3].phase + static_cast<unsigned>(ch.con ? 0 : mout[chn]),
                              now[ms + 3].env8);
      // Channels 6 to 8 bring their carrier a sample late, as the chip
      // mixes them.
      const int part = (chn < 6 ? kout : ko.out) + (ch.con ? mout[chn] : 0);
      if (kApart)
        parts[chn][i] = static_cast<int16_t>(part);
      else
        acc += part;
      mo.prev_out = mo.out;
      mo.out = static_cast<int16_t>(mout[chn]);
      ko.out = static_cast<int16_t>(kout);
    }
    if (!kApart) out[i] = clip(acc);

    if ((lfo & 0x3F) == 0x3F) trem_pos = trem_pos == 209 ? 0 : trem_pos + 1;
    trem = trem_of(trem_pos, c.trem_shift);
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

}  // namespace

void step_samples(Opl2& c, const Tables& t, int16_t* out, int16_t* const* parts, size_t n) {
  if (out)
    steps<false>(c, t, out, nullptr, n);
  else
    steps<true>(c, t, nullptr, parts, n);
}

}  // namespace opl2_detail
