// YM3812 (OPL2) FM synthesis chip, generated at its native rate:
// the 3,579,545 Hz master clock divided by 72, about 49716 samples a second.
//
// The chip is a plain struct. Everything that follows from a register write
// (phase increments, key scale values, envelope rates, attenuations) is
// worked out in opl2_write, so opl2_generate only runs the generators.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t OPL2_CLOCK_HZ = 3579545;
inline constexpr uint32_t OPL2_CLOCKS_PER_SAMPLE = 72;

// Timer steps in samples: 288 chip clocks (80.457 us) for timer 1, 1,152
// (321.8 us) for timer 2.
inline constexpr uint32_t OPL2_TIMER1_STEP = 4;
inline constexpr uint32_t OPL2_TIMER2_STEP = 16;

// Low five bits of the status register: a YM3812 reads them as 00110
// (an OPL3 reads zeros there, which is how programs tell the two apart).
inline constexpr uint8_t OPL2_STATUS_LOW_BITS = 0x06;

// Envelope stages.
enum : uint8_t { OPL2_ATTACK, OPL2_DECAY, OPL2_SUSTAIN, OPL2_RELEASE };

// Who holds an operator's key: its channel (0xB0 bit 5), the rhythm bits
// of 0xBD, or a CSM timer overflow.
enum : uint8_t { OPL2_KEY_CHANNEL = 1, OPL2_KEY_RHYTHM = 2, OPL2_KEY_CSM = 4 };

struct Opl2Operator {
  // Worked out from the registers.
  uint32_t inc[8];   // phase increment for each of the 8 vibrato positions
  uint16_t atten;    // total level + key scale level, in envelope units
  uint8_t am_mask;   // 0xFF with tremolo, else 0
  uint8_t wave;      // waveform in effect (0 while waveform select is off)
  uint8_t rate[4];   // rate code for attack, decay, sustain, release
  uint8_t sl;        // sustain level, compared with env >> 4
  uint8_t ksl_shift; // shift applied to the channel's key scale level

  // Generator state.
  uint32_t phase;    // phase accumulator; bits 9..18 are the 10-bit phase
  uint16_t env;      // envelope attenuation, 0 (loud) .. 0x1FF (silent)
  uint8_t stage;     // OPL2_ATTACK .. OPL2_RELEASE
  uint8_t key;       // OPL2_KEY_* bits; any bit set means keyed
  uint8_t ksl_att;   // key scale level attenuation of the channel's pitch
  int16_t out;       // last output
  int16_t prev_out;  // output before that, for feedback (modulators only)
};

// The two timers and the status flags, counted on the sample clock. A
// timer started (0x04 bit 0 or 1 going from 0 to 1) by a write that acts at
// sample s overflows STEP x (256 - preset) samples after s, and again every
// period after that, the preset read again at each overflow. Its flag rises
// on the overflow sample unless the timer is masked; masking clears it, and
// writing 0x04 with bit 7 clears both flags and does nothing else.
struct Opl2Timers {
  uint64_t t1_next;  // sample of the next overflow, while running
  uint64_t t2_next;
  uint64_t seen;     // the overflows at samples before this are counted
  uint64_t next_ns;  // bus time of the first overflow not counted (UINT64_MAX: none)
  uint8_t preset1, preset2;
  uint8_t t1_run, t2_run;
  uint8_t t1_mask, t2_mask;
  uint8_t flags;     // status bits 6 (timer 1) and 5 (timer 2)
  uint8_t status;    // the status register those flags give
};

struct Opl2Channel {
  uint16_t fnum;   // 10-bit F-number
  uint8_t block;   // octave 0..7
  uint8_t ksv;     // key scale value: block and one F-number bit
  uint8_t fb;      // feedback 0..7
  uint8_t con;     // 0: FM, 1: additive
  uint8_t pad_[2];
};

struct Opl2 {
  // Operators in the chip's slot order: slot s belongs to channel
  // (s / 6) * 3 + s % 3 and is the carrier when s % 6 >= 3.
  Opl2Operator op[18];
  Opl2Channel ch[9];
  uint8_t regs[256];  // every register as last written

  // Global generators.
  uint32_t noise;       // 23-bit noise shift register
  uint32_t lfo_timer;   // sample counter driving tremolo and vibrato
  uint64_t eg_timer;    // envelope timer, counts every other sample
  uint8_t eg_odd;       // 1 on the samples where the envelope timer counts
  uint8_t eg_add;       // derived from eg_timer: which slow rates step
  uint8_t eg_timer_lo;  // low two bits of eg_timer, for the fast rates
  uint8_t trem_pos;     // 0..209, triangle
  uint8_t trem;         // tremolo attenuation in effect
  uint8_t trem_shift;   // 4: 1 dB depth, 2: 4.8 dB depth
  uint8_t vib_pos;      // 0..7
  uint8_t vib_shift;    // 1: 7 cent depth, 0: 14 cent depth
  uint8_t rhythm;       // register 0xBD bits 0..5
  uint8_t nts;          // note select (0x08 bit 6)
  uint8_t wse;          // waveform select enable (0x01 bit 5)
  uint8_t csm;          // CSM mode (0x08 bit 7)
  // Cymbal phase bits carried into the next block (rhythm mode).
  uint8_t tc_bit3, tc_bit5;

  // The sample clock: the number of the next sample to be made. Sample k
  // begins at bus time opl2_sample_time_ns(k).
  uint64_t sample;
  Opl2Timers timers;

  // For tests: when set, every operator is generated in full, without the
  // shortcuts for operators at rest or too far down to be heard (which must
  // give the same samples).
  uint8_t no_shortcuts;
};

// Power-on state: every register 0, all operators silent.
void opl2_reset(Opl2& c);

// A register write that takes effect before the next generated sample.
// now_ns is the bus time, used only by the timers: a timer write acts at
// the first sample that begins at or after it.
//
// With CSM (0x08 bit 7) each timer 1 overflow keys every channel on for
// its overflow sample, as the samples are made.
void opl2_write(Opl2& c, uint8_t reg, uint8_t val, uint64_t now_ns);

// The status register at bus time now_ns: bit 7 IRQ (a flag is set), bit 6
// timer 1 flag, bit 5 timer 2 flag, low bits OPL2_STATUS_LOW_BITS. A flag
// is seen from the bus time its overflow sample begins.
uint8_t opl2_status(Opl2& c, uint64_t now_ns);

// n mono samples at the native rate, nine channels summed and clipped.
void opl2_generate(Opl2& c, int16_t* out, size_t n);
// The same n samples with the channels apart: parts[k] gets channel k's part
// of each (in rhythm mode the bass drum is channel 6's, the hi-hat and snare
// drum 7's, the tom-tom and cymbal 8's), so that the nine summed and clipped
// are what opl2_generate gives. Slower than the mix; for when it is asked.
void opl2_generate_parts(Opl2& c, int16_t* const parts[9], size_t n);

// The sample clock against bus time: when sample k begins, and the first
// sample that begins at or after a bus time.
uint64_t opl2_sample_time_ns(uint64_t sample);
uint64_t opl2_sample_at(uint64_t ns);

// The timers alone, for a bus that answers status reads ahead of the
// samples made (its own copy, fed every timer write).
void opl2_timers_reset(Opl2Timers& t);
void opl2_timers_write(Opl2Timers& t, uint8_t reg, uint8_t val, uint64_t sample);
// Counts the overflows at samples before `upto`, or of the samples begun
// by bus time now_ns.
void opl2_timers_advance(Opl2Timers& t, uint64_t upto);
void opl2_timers_advance_ns(Opl2Timers& t, uint64_t now_ns);
// The status register at bus time now_ns; until the next overflow's bus
// time it is one comparison.
inline uint8_t opl2_timers_status(Opl2Timers& t, uint64_t now_ns) {
  if (now_ns >= t.next_ns) opl2_timers_advance_ns(t, now_ns);
  return t.status;
}
