// The chip alone at the log's clock, its samples through libsoxr into
// libsndfile.
#include "tools/chiprender.h"

#include <sndfile.h>
#include <soxr.h>

#include <cstring>
#include <memory>
#include <vector>

#include "opl/opl2.h"
#include "pc/safefile.h"
#include "tools/cardtiming.h"
#include "tools/render.h"

namespace {

constexpr size_t BLOCK = 1024;

struct Out {
  SafeFile file;
  SNDFILE* sf = nullptr;
  soxr_t soxr = nullptr;
  std::vector<int16_t> buf;  // resampled frames
  size_t room = 0;           // frames of buf
  uint64_t want = 0;         // frames the file takes: the log's length
  uint64_t frames = 0;       // written
  bool failed = false;
};

void put(Out& o, const int16_t* f, size_t n) {
  if (o.frames + n > o.want) n = size_t(o.want - o.frames);
  if (o.failed || n == 0) return;
  if (sf_writef_short(o.sf, f, sf_count_t(n)) != sf_count_t(n)) o.failed = true;
  o.frames += n;
}

void feed(Out& o, const int16_t* f, size_t n) {
  for (;;) {
    size_t used = 0, made = 0;
    if (soxr_process(o.soxr, f, n, &used, o.buf.data(), o.room, &made)) {
      o.failed = true;
      return;
    }
    put(o, o.buf.data(), made);
    f += 2 * used;
    n -= used;
    if (n == 0 || (used == 0 && made == 0)) return;
  }
}

void drain(Out& o) {
  for (int i = 0; i < 1000 && !o.failed; i++) {
    size_t made = 0;
    if (soxr_process(o.soxr, nullptr, 0, nullptr, o.buf.data(), o.room, &made)) o.failed = true;
    if (made == 0) break;
    put(o, o.buf.data(), made);
  }
  // The resampler's delay may leave the last frames short of the length.
  static const int16_t zeros[2 * BLOCK] = {};
  while (!o.failed && o.frames < o.want) put(o, zeros, BLOCK);
}

void close(Out& o) {
  if (o.soxr) soxr_delete(o.soxr);
  o.soxr = nullptr;
  if (o.sf) sf_close(o.sf);
  o.sf = nullptr;
}

struct Chips {
  Opl2 chip[2];
  int n;
  uint16_t silent[2];  // channels left out, by chip
  uint64_t made = 0;   // samples made
  int16_t mono[2][BLOCK];
  int16_t part[9][BLOCK];
  int16_t frames[2 * BLOCK];
};

int16_t clip(int32_t x) { return int16_t(x > 32767 ? 32767 : x < -32768 ? -32768 : x); }

// Samples up to `upto`, into the resampler.
void run(Chips& c, Out& o, uint64_t upto) {
  while (c.made < upto && !o.failed) {
    size_t n = upto - c.made < BLOCK ? size_t(upto - c.made) : BLOCK;
    for (int k = 0; k < c.n; k++) {
      if (!c.silent[k]) {
        opl2_generate(c.chip[k], c.mono[k], n);
        continue;
      }
      int16_t* parts[9];
      for (int ch = 0; ch < 9; ch++) parts[ch] = c.part[ch];
      opl2_generate_parts(c.chip[k], parts, n);
      for (size_t i = 0; i < n; i++) {
        int32_t sum = 0;
        for (int ch = 0; ch < 9; ch++)
          if (!(c.silent[k] >> ch & 1)) sum += c.part[ch][i];
        c.mono[k][i] = clip(sum);
      }
    }
    for (size_t i = 0; i < n; i++) {
      c.frames[2 * i] = c.mono[0][i];
      c.frames[2 * i + 1] = c.mono[c.n - 1][i];
    }
    feed(o, c.frames, n);
    c.made += n;
  }
}

// Log ticks as the chip's clocks, rounded up: a write is heard from the
// first sample at or after its time.
uint64_t clocks(uint64_t ticks, uint32_t rate, uint32_t clock) {
  return uint64_t(((unsigned __int128)ticks * clock + rate - 1) / rate);
}

}  // namespace

long long chiprender(const OplLog& log, int loops, int chips, uint32_t silent, const std::string& path, int rate,
                     const volatile std::sig_atomic_t* stop, std::string* why) {
  int format;
  if (!soundformat(path, &format)) {
    *why = "the output must end in .wav or .flac";
    return -1;
  }
  const uint32_t clock = log.clock ? log.clock : OPL2_CLOCK_HZ;
  const int outrate = rate ? rate : RENDER_CHIP_RATE;
  const bool loop = log.looped && log.looptime < log.length && log.loopwrite <= log.writes.size();
  const int passes = loop ? loops : 1;
  uint64_t total = log.length + uint64_t(passes - 1) * (loop ? log.length - log.looptime : 0);
  const uint64_t day = OPLLOG_MAX_SECONDS * log.rate;
  if (total > day) total = day;

  auto o = std::make_unique<Out>();
  o->want = opllog_convert(total, log.rate, uint32_t(outrate));
  if (!safefile_open(o->file, path)) {
    *why = std::strerror(o->file.error);
    return -1;
  }
  SF_INFO info{};
  info.samplerate = outrate;
  info.channels = 2;
  info.format = format;
  o->sf = sf_open_fd(o->file.fd, SFM_WRITE, &info, SF_FALSE);
  if (!o->sf) {
    *why = sf_strerror(nullptr);
    safefile_abandon(o->file);
    return -1;
  }
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;  // a render is repeated sample for sample
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t e = nullptr;
  const double chiprate = double(clock) / OPL2_CLOCKS_PER_SAMPLE;
  o->soxr = soxr_create(chiprate, double(outrate), 2, &e, &io, &q, nullptr);
  if (e) {
    *why = std::string("resampler: ") + e;
    close(*o);
    safefile_abandon(o->file);
    return -1;
  }
  o->room = size_t(double(BLOCK) * outrate / chiprate) + 256;
  o->buf.resize(2 * o->room);

  auto c = std::make_unique<Chips>();
  c->n = chips == 2 && log.chips == 2 ? 2 : 1;
  for (int k = 0; k < 2; k++) {
    opl2_reset(c->chip[k]);
    c->silent[k] = 0;
    for (int ch = 0; ch < 9; ch++) {
      int v = c->n == 2 ? 2 * ch + k : 2 * ch;
      if (silent >> v & 1) c->silent[k] = uint16_t(c->silent[k] | 1u << ch);
    }
  }
  CardTiming timing{false, 0};
  const uint64_t endclock = clocks(total, log.rate, clock);
  for (int p = 0; p < passes && !*stop && !o->failed; p++) {
    // Pass p > 0 replays the loop from where the pass before ended.
    uint64_t base = p == 0 ? 0 : log.length + uint64_t(p - 1) * (log.length - log.looptime);
    for (size_t i = p == 0 ? 0 : log.loopwrite; i < log.writes.size() && !*stop && !o->failed; i++) {
      const OplWrite& w = log.writes[i];
      if (w.chip >= c->n) continue;
      uint64_t t = p == 0 ? w.time : base + (w.time - log.looptime);
      if (t > total) break;
      uint64_t at = cardtiming_place(timing, clocks(t, log.rate, clock));
      if (at > endclock) break;
      uint64_t sample = cardtiming_sample(at);
      run(*c, *o, sample);
      opl2_write(c->chip[w.chip], w.reg, w.value, opl2_sample_time_ns(sample));
    }
  }
  uint64_t last = cardtiming_sample(endclock);
  if (!*stop) run(*c, *o, last);
  if (!*stop && !o->failed) drain(*o);
  bool whole = !*stop && !o->failed;
  if (o->failed) *why = std::string("cannot write: ") + sf_strerror(o->sf);
  soxr_delete(o->soxr);
  o->soxr = nullptr;
  bool closed = sf_close(o->sf) == 0;
  o->sf = nullptr;
  if (whole && !closed) {
    *why = "cannot write the file whole";
    whole = false;
  }
  if (*stop) *why = "interrupted";
  if (!whole) {
    safefile_abandon(o->file);
    return -1;
  }
  if (!safefile_commit(o->file)) {
    *why = std::strerror(o->file.error);
    return -1;
  }
  return (long long)o->frames;
}
