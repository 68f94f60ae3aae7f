// Sample generation: envelope, phase and waveform of the 18 operators,
// then the channel mix.
#include "opl/opl2.h"
#include "opl/opl2_tables.h"

using namespace opl2_detail;

namespace {

// One envelope step. Sets env_out for this sample (from the envelope
// before the step, as the chip does) and returns whether the key-on
// restarts the phase.
inline bool envelope(Opl2Operator& o, const uint8_t* shift_row, unsigned trem) {
  unsigned level = o.env + o.atten + (trem & o.am_mask);
  o.env_out = static_cast<uint16_t>(level > 0x1FF ? 0x1FF : level);

  bool reset = o.key && o.stage == OPL2_RELEASE;
  unsigned code = o.rate[reset ? unsigned{OPL2_ATTACK} : unsigned{o.stage}];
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
      else if (o.key && shift > 0 && rate_hi != 15) inc = (~env) >> (4 - shift);
      break;
    case OPL2_DECAY:
      if ((env >> 4) == o.sl) o.stage = OPL2_SUSTAIN;
      else if (!off && !reset && shift > 0) inc = 1 << (shift - 1);
      break;
    default:
      if (!off && !reset && shift > 0) inc = 1 << (shift - 1);
      break;
  }
  o.env = static_cast<uint16_t>((next + inc) & 0x1FF);
  if (reset) o.stage = OPL2_ATTACK;
  if (!o.key) o.stage = OPL2_RELEASE;
  return reset;
}

// Advances the phase; returns the 10-bit phase of this sample (the one
// before the step).
inline unsigned phase(Opl2Operator& o, unsigned vib, bool reset) {
  unsigned p = (o.phase >> 9) & 0x3FF;
  if (reset) o.phase = 0;
  o.phase += o.inc[vib];
  return p;
}

inline void output(Opl2Operator& o, const Tables& t, unsigned p, int mod) {
  o.out = wave_out(t, o.wave, static_cast<unsigned>(static_cast<int>(p) + mod), o.env_out);
}

inline int feedback(const Opl2Operator& o, unsigned fb) {
  return fb ? (o.prev_out + o.out) >> (9 - fb) : 0;
}

// A modulator or carrier with its phase, no rhythm.
inline void run_op(Opl2Operator& o, const Tables& t, const uint8_t* row, unsigned trem,
                   unsigned vib, int mod) {
  bool reset = envelope(o, row, trem);
  unsigned p = phase(o, vib, reset);
  o.prev_out = o.out;
  output(o, t, p, mod);
}

// Cymbal and hi-hat share a square wave made of both operators' phase bits.
inline unsigned rhythm_xor(const Opl2& c) {
  return ((c.hh_bit2 ^ c.hh_bit7) | (c.hh_bit3 ^ c.tc_bit5) | (c.tc_bit3 ^ c.tc_bit5)) & 1;
}

int16_t clip(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// Tremolo, vibrato, envelope timer and noise, after each sample.
void step_globals(Opl2& c) {
  if ((c.lfo_timer & 0x3F) == 0x3F) c.trem_pos = static_cast<uint8_t>((c.trem_pos + 1) % 210);
  c.trem = static_cast<uint8_t>((c.trem_pos < 105 ? c.trem_pos : 210 - c.trem_pos) >> c.trem_shift);
  if ((c.lfo_timer & 0x3FF) == 0x3FF) c.vib_pos = (c.vib_pos + 1) & 7;
  c.lfo_timer++;
  if (c.eg_odd) {
    // eg_add: one more than the number of trailing zeros of the timer
    // (0 when there are more than 12); slow rates step when it matches.
    unsigned tz = 0;
    while (tz < 13 && !((c.eg_timer >> tz) & 1)) tz++;
    c.eg_add = static_cast<uint8_t>(tz > 12 ? 0 : tz + 1);
    c.eg_timer_lo = static_cast<uint8_t>(c.eg_timer & 3);
    c.eg_timer = (c.eg_timer + 1) & 0xFFFFFFFFFull;
  }
  c.eg_odd ^= 1;
  // 36 steps of x^23 + x^14 + 1, nine at a time.
  uint32_t nz = c.noise;
  for (int i = 0; i < 4; i++) nz = (nz >> 9) | (((nz ^ (nz >> 14)) & 0x1FF) << 14);
  c.noise = nz;
}

int16_t sample(Opl2& c, const Tables& t) {
  const uint8_t* row = t.eg_shift[eg_state_index(c.eg_odd, c.eg_add, c.eg_timer_lo)];
  const unsigned vib = c.vib_pos;
  const unsigned trem = c.trem;
  const bool rhy = c.rhythm & 0x20;
  // The noise register steps once per operator slot, 36 a sample; the
  // hi-hat and snare (slots 13, 16) see its low bit after 13 and 16 steps.
  const unsigned noise13 = (c.noise >> 13) & 1;
  const unsigned noise16 = (c.noise >> 16) & 1;
  int32_t mix = 0;

  for (unsigned chn = 0; chn < 6; chn++) {
    const Opl2Channel& ch = c.ch[chn];
    unsigned m = (chn / 3) * 6 + chn % 3;
    Opl2Operator& mo = c.op[m];
    Opl2Operator& co = c.op[m + 3];
    run_op(mo, t, row, trem, vib, feedback(mo, ch.fb));
    run_op(co, t, row, trem, vib, ch.con ? 0 : mo.out);
    mix += ch.con ? mo.out + co.out : co.out;
  }

  // Slots 12..17 in the chip's order: the three modulators, the mix, then
  // the three carriers, which so reach the mix a sample late.
  Opl2Operator* op = c.op;
  run_op(op[12], t, row, trem, vib, feedback(op[12], c.ch[6].fb));
  {
    Opl2Operator& hh = op[13];
    bool reset = envelope(hh, row, trem);
    unsigned p = phase(hh, vib, reset);
    c.hh_bit2 = (p >> 2) & 1;
    c.hh_bit3 = (p >> 3) & 1;
    c.hh_bit7 = (p >> 7) & 1;
    c.hh_bit8 = (p >> 8) & 1;
    int mod = 0;
    if (rhy) {
      unsigned x = rhythm_xor(c);
      p = (x << 9) | ((x ^ noise13) ? 0xD0 : 0x34);
    } else {
      mod = feedback(hh, c.ch[7].fb);
    }
    hh.prev_out = hh.out;
    output(hh, t, p, mod);
  }
  run_op(op[14], t, row, trem, vib, rhy ? 0 : feedback(op[14], c.ch[8].fb));

  if (!rhy) {
    for (unsigned chn = 6; chn < 9; chn++)
      mix += c.ch[chn].con ? op[chn + 6].out + op[chn + 9].out : op[chn + 9].out;
  } else {
    // Bass drum carrier, hi-hat + snare, tom + cymbal, each doubled.
    mix += 2 * (op[15].out + op[13].out + op[16].out + op[14].out + op[17].out);
  }

  run_op(op[15], t, row, trem, vib, c.ch[6].con ? 0 : op[12].out);
  if (!rhy) {
    run_op(op[16], t, row, trem, vib, c.ch[7].con ? 0 : op[13].out);
    run_op(op[17], t, row, trem, vib, c.ch[8].con ? 0 : op[14].out);
  } else {
    {
      Opl2Operator& sd = op[16];
      bool reset = envelope(sd, row, trem);
      phase(sd, vib, reset);
      unsigned p = (c.hh_bit8 << 9) | ((c.hh_bit8 ^ noise16) << 8);
      sd.prev_out = sd.out;
      output(sd, t, p, 0);
    }
    {
      Opl2Operator& tc = op[17];
      bool reset = envelope(tc, row, trem);
      unsigned p = phase(tc, vib, reset);
      c.tc_bit3 = (p >> 3) & 1;
      c.tc_bit5 = (p >> 5) & 1;
      p = (rhythm_xor(c) << 9) | 0x80;
      tc.prev_out = tc.out;
      output(tc, t, p, 0);
    }
  }
  step_globals(c);
  return clip(mix);
}

}  // namespace

void opl2_generate(Opl2& c, int16_t* out, size_t n) {
  const Tables& t = tables();
  for (size_t i = 0; i < n; i++) {
    out[i] = sample(c, t);
    if (c.csm_keyed) {
      for (Opl2Operator& o : c.op) o.key &= static_cast<uint8_t>(~OPL2_KEY_CSM);
      c.csm_keyed = 0;
    }
  }
}
