// The chip alone at the log's clock, its samples through libsoxr, into
// libsndfile or to whoever reads the stream.
#include "tools/chiprender.h"

#include <sndfile.h>
#include <soxr.h>

#include <cstring>
#include <vector>

#include "opl/opl2.h"
#include "pc/safefile.h"
#include "tools/cardtiming.h"
#include "tools/render.h"

namespace {

constexpr size_t BLOCK = 1024;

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

// Log ticks as the chip's clocks, rounded up: a write is heard from the
// first sample at or after its time.
uint64_t clocks(uint64_t ticks, uint32_t rate, uint32_t clock) {
  return uint64_t(((unsigned __int128)ticks * clock + rate - 1) / rate);
}

}  // namespace

// The log's passes walked a step at a time: a write, a block of samples up
// to the next one, or a piece of the resampler's tail.
struct ChipStream {
  enum Phase { WRITES, TAIL, DRAIN, PAD, DONE };
  const OplLog* log = nullptr;
  Chips c;
  soxr_t soxr = nullptr;
  std::vector<int16_t> buf;  // resampled frames of one call
  size_t room = 0;           // frames of buf
  uint64_t want = 0;         // frames the sound takes: the log's length
  uint64_t frames = 0;       // made
  bool failed = false;
  std::vector<int16_t> ready;  // made and not yet read, from `taken` on
  size_t taken = 0;

  int passes = 1;
  uint64_t total = 0;     // log ticks of all passes
  uint64_t endclock = 0;  // chip clocks of all passes
  Phase phase = WRITES;
  int pass = 0;
  size_t next = 0;       // the write
  bool placed = false;   // its sample is known
  uint64_t target = 0;   // that sample
  CardTiming timing{false, 0};
  int drains = 0;
};

namespace {

void put(ChipStream& s, const int16_t* f, size_t n) {
  if (s.frames + n > s.want) n = size_t(s.want - s.frames);
  if (s.failed || n == 0) return;
  s.ready.insert(s.ready.end(), f, f + 2 * n);
  s.frames += n;
}

void feed(ChipStream& s, const int16_t* f, size_t n) {
  for (;;) {
    size_t used = 0, made = 0;
    if (soxr_process(s.soxr, f, n, &used, s.buf.data(), s.room, &made)) {
      s.failed = true;
      return;
    }
    put(s, s.buf.data(), made);
    f += 2 * used;
    n -= used;
    if (n == 0 || (used == 0 && made == 0)) return;
  }
}

// One block of samples towards `upto`, into the resampler.
void run(ChipStream& s, uint64_t upto) {
  Chips& c = s.c;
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
  feed(s, c.frames, n);
  c.made += n;
}

void nextpass(ChipStream& s) {
  s.pass++;
  s.next = s.log->loopwrite;  // pass p > 0 replays the loop from where the pass before ended
  s.placed = false;
}

void step_writes(ChipStream& s) {
  const OplLog& log = *s.log;
  if (s.pass >= s.passes) {
    s.phase = ChipStream::TAIL;
    return;
  }
  if (!s.placed) {
    if (s.next >= log.writes.size()) return nextpass(s);
    const OplWrite& w = log.writes[s.next];
    if (w.chip >= s.c.n) {
      s.next++;
      return;
    }
    uint64_t base = s.pass == 0 ? 0 : log.length + uint64_t(s.pass - 1) * (log.length - log.looptime);
    uint64_t t = s.pass == 0 ? w.time : base + (w.time - log.looptime);
    if (t > s.total) return nextpass(s);
    const uint32_t clock = log.clock ? log.clock : OPL2_CLOCK_HZ;
    uint64_t at = cardtiming_place(s.timing, clocks(t, log.rate, clock));
    if (at > s.endclock) return nextpass(s);
    s.target = cardtiming_sample(at);
    s.placed = true;
  }
  if (s.c.made < s.target) return run(s, s.target);
  const OplWrite& w = log.writes[s.next];
  opl2_write(s.c.chip[w.chip], w.reg, w.value, opl2_sample_time_ns(s.target));
  s.placed = false;
  s.next++;
}

// One step of the walk; false once the sound is all made.
bool step(ChipStream& s) {
  if (s.failed) return false;
  switch (s.phase) {
    case ChipStream::WRITES:
      step_writes(s);
      return true;
    case ChipStream::TAIL: {
      uint64_t last = cardtiming_sample(s.endclock);
      if (s.c.made < last)
        run(s, last);
      else
        s.phase = ChipStream::DRAIN;
      return true;
    }
    case ChipStream::DRAIN: {
      size_t made = 0;
      if (soxr_process(s.soxr, nullptr, 0, nullptr, s.buf.data(), s.room, &made)) s.failed = true;
      put(s, s.buf.data(), made);
      if (made == 0 || ++s.drains == 1000) s.phase = ChipStream::PAD;
      return true;
    }
    case ChipStream::PAD: {
      // The resampler's delay may leave the last frames short of the length.
      static const int16_t zeros[2 * BLOCK] = {};
      if (s.frames < s.want)
        put(s, zeros, BLOCK);
      else
        s.phase = ChipStream::DONE;
      return true;
    }
    case ChipStream::DONE:
      break;
  }
  return false;
}

}  // namespace

void ChipStreamEnd::operator()(ChipStream* s) const {
  if (s->soxr) soxr_delete(s->soxr);
  delete s;
}

ChipStreamPtr chipstream_open(const OplLog& log, int loops, int chips, uint32_t silent, int rate, std::string* why) {
  const uint32_t clock = log.clock ? log.clock : OPL2_CLOCK_HZ;
  const int outrate = rate ? rate : RENDER_CHIP_RATE;
  const bool loop = log.looped && log.looptime < log.length && log.loopwrite <= log.writes.size();
  ChipStreamPtr s(new ChipStream);
  s->log = &log;
  s->passes = loop ? loops : 1;
  s->total = log.length + uint64_t(s->passes - 1) * (loop ? log.length - log.looptime : 0);
  const uint64_t day = OPLLOG_MAX_SECONDS * log.rate;
  if (s->total > day) s->total = day;
  s->want = opllog_convert(s->total, log.rate, uint32_t(outrate));
  s->endclock = clocks(s->total, log.rate, clock);

  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;  // a render is repeated sample for sample
  soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  soxr_error_t e = nullptr;
  const double chiprate = double(clock) / OPL2_CLOCKS_PER_SAMPLE;
  s->soxr = soxr_create(chiprate, double(outrate), 2, &e, &io, &q, nullptr);
  if (e) {
    *why = std::string("resampler: ") + e;
    s->soxr = nullptr;
    return nullptr;
  }
  s->room = size_t(double(BLOCK) * outrate / chiprate) + 256;
  s->buf.resize(2 * s->room);

  Chips& c = s->c;
  c.n = chips == 2 && log.chips == 2 ? 2 : 1;
  for (int k = 0; k < 2; k++) {
    opl2_reset(c.chip[k]);
    c.silent[k] = 0;
    for (int ch = 0; ch < 9; ch++) {
      int v = c.n == 2 ? 2 * ch + k : 2 * ch;
      if (silent >> v & 1) c.silent[k] = uint16_t(c.silent[k] | 1u << ch);
    }
  }
  return s;
}

size_t chipstream_read(ChipStream& s, int16_t* frames, size_t n) {
  while ((s.ready.size() - s.taken) / 2 < n && step(s)) {
  }
  size_t have = (s.ready.size() - s.taken) / 2;
  if (have > n) have = n;
  std::memcpy(frames, s.ready.data() + s.taken, 2 * have * sizeof(int16_t));
  s.taken += 2 * have;
  if (s.taken == s.ready.size()) {
    s.ready.clear();
    s.taken = 0;
  }
  return have;
}

uint64_t chipstream_length(const ChipStream& s) { return s.want; }
bool chipstream_failed(const ChipStream& s) { return s.failed; }

long long chiprender(const OplLog& log, int loops, int chips, uint32_t silent, const std::string& path, int rate,
                     const volatile std::sig_atomic_t* stop, std::string* why) {
  int format;
  if (!soundformat(path, &format)) {
    *why = "the output must end in .wav or .flac";
    return -1;
  }
  ChipStreamPtr s = chipstream_open(log, loops, chips, silent, rate, why);
  if (!s) return -1;
  SafeFile file;
  if (!safefile_open(file, path)) {
    *why = std::strerror(file.error);
    return -1;
  }
  SF_INFO info{};
  info.samplerate = rate ? rate : RENDER_CHIP_RATE;
  info.channels = 2;
  info.format = format;
  SNDFILE* sf = sf_open_fd(file.fd, SFM_WRITE, &info, SF_FALSE);
  if (!sf) {
    *why = sf_strerror(nullptr);
    safefile_abandon(file);
    return -1;
  }
  std::vector<int16_t> frames(2 * BLOCK);
  long long written = 0;
  bool failed = false;
  while (!*stop && !failed) {
    size_t n = chipstream_read(*s, frames.data(), BLOCK);
    if (n == 0) break;
    if (sf_writef_short(sf, frames.data(), sf_count_t(n)) != sf_count_t(n)) failed = true;
    written += (long long)n;
  }
  if (failed) *why = std::string("cannot write: ") + sf_strerror(sf);
  if (chipstream_failed(*s)) {
    *why = "the resampler failed";
    failed = true;
  }
  bool whole = !*stop && !failed;
  bool closed = sf_close(sf) == 0;
  if (whole && !closed) {
    *why = "cannot write the file whole";
    whole = false;
  }
  if (*stop) *why = "interrupted";
  if (!whole) {
    safefile_abandon(file);
    return -1;
  }
  if (!safefile_commit(file)) {
    *why = std::strerror(file.error);
    return -1;
  }
  return written;
}
