// The renderer: the PC's clock run tick by tick, its frames written through
// libsndfile, resampled by libsoxr on request. A stem's file is opened at the
// voice's first sound, its silence before that written then: a voice that
// never sounds leaves no file.
#include "tools/render.h"

#include <sndfile.h>
#include <soxr.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "pc/cardthread.h"
#include "pc/safefile.h"

namespace {

constexpr size_t BLOCK = 1024;  // the most frames the clock gives at once

// One sound file being written: the safe file, libsndfile on it, and the
// resampler when there is one.
struct Sink {
  SafeFile file;
  SNDFILE* sf = nullptr;
  soxr_t soxr = nullptr;
  std::vector<int16_t> out;  // resampled frames
  size_t outframes = 0;      // room in out, in frames
  long long frames = 0;      // written
  bool failed = false;
};

void put(Sink& s, const int16_t* frames, size_t n) {
  if (s.failed || n == 0) return;
  if (sf_writef_short(s.sf, frames, sf_count_t(n)) != sf_count_t(n)) s.failed = true;
  s.frames += (long long)n;
}

void resample(Sink& s, const int16_t* frames, size_t n) {
  // soxr takes all input it is given while there is room for the output.
  for (;;) {
    size_t used = 0, made = 0;
    if (soxr_process(s.soxr, frames, n, &used, s.out.data(), s.outframes, &made)) {
      s.failed = true;
      return;
    }
    put(s, s.out.data(), made);
    frames += 2 * used;
    n -= used;
    if (n == 0 || (used == 0 && made == 0)) return;
  }
}

void feed(Sink& s, const int16_t* frames, size_t n) {
  if (s.soxr)
    resample(s, frames, n);
  else
    put(s, frames, n);
}

// The rest of the resampler's output, once the input has ended.
void drain(Sink& s) {
  for (int i = 0; i < 1000 && !s.failed; i++) {
    size_t made = 0;
    if (soxr_process(s.soxr, nullptr, 0, nullptr, s.out.data(), s.outframes, &made)) s.failed = true;
    if (made == 0) return;
    put(s, s.out.data(), made);
  }
}

bool open(Sink& s, const std::string& path, int format, int rate, std::string* why) {
  if (!safefile_open(s.file, path)) {
    *why = std::strerror(s.file.error);
    return false;
  }
  SF_INFO info{};
  info.samplerate = rate ? rate : RENDER_CHIP_RATE;
  info.channels = 2;
  info.format = format;
  // libsndfile leaves the descriptor open: the safe file closes it.
  s.sf = sf_open_fd(s.file.fd, SFM_WRITE, &info, SF_FALSE);
  if (!s.sf) {
    *why = sf_strerror(nullptr);
    safefile_abandon(s.file);
    return false;
  }
  if (rate) {
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    // Undithered, so that a render can be repeated sample for sample, and
    // the stems add up to the mix.
    io.flags |= SOXR_NO_DITHER;
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t e = nullptr;
    s.soxr = soxr_create(PC_SAMPLE_RATE, double(rate), 2, &e, &io, &q, nullptr);
    if (e) {
      *why = std::string("resampler: ") + e;
      sf_close(s.sf);
      s.sf = nullptr;
      safefile_abandon(s.file);
      return false;
    }
    s.outframes = size_t(double(BLOCK) * rate / PC_SAMPLE_RATE) + 256;
    s.out.resize(2 * s.outframes);
  }
  return true;
}

// Ends the file's sound; false (with *why) when it was not written whole.
bool finish(Sink& s, std::string* why) {
  if (s.soxr) {
    drain(s);
    soxr_delete(s.soxr);
    s.soxr = nullptr;
  }
  if (s.failed) *why = std::string("cannot write: ") + sf_strerror(s.sf);
  bool closed = sf_close(s.sf) == 0;
  s.sf = nullptr;
  if (!s.failed && !closed) *why = "cannot write the file whole";
  return !s.failed && closed;
}

struct Render {
  int format;
  int rate;
  std::string path;
  Sink mix;
  uint32_t silent;               // voices left out of the mix: no stems
  std::unique_ptr<Sink> stem[CARD_VOICES];
  uint64_t made = 0;             // frames made so far
  std::vector<int16_t> frames;   // one voice's frames of a block
  bool failed = false;
  std::string why;
  const Playing* play;
  const volatile std::sig_atomic_t* stop;
};

// A stem begins with the silence before the voice's first sound.
void startstem(Render& r, int v) {
  r.stem[v] = std::make_unique<Sink>();
  Sink& s = *r.stem[v];
  if (!open(s, stempath(r.path, v), r.format, r.rate, &r.why)) {
    r.why = stempath(r.path, v) + ": " + r.why;
    r.stem[v].reset();
    r.failed = true;
    return;
  }
  static const int16_t zeros[2 * BLOCK] = {};
  for (uint64_t left = r.made; left && !s.failed;) {
    size_t n = left < BLOCK ? size_t(left) : BLOCK;
    feed(s, zeros, n);
    left -= n;
  }
}

void stems(Render& r, const int16_t* voices, size_t n) {
  r.frames.resize(2 * n);
  for (int v = 0; v < CARD_VOICES && !r.failed; v++) {
    if (r.silent >> v & 1) continue;
    bool any = false;
    for (size_t i = 0; i < n; i++) {
      r.frames[2 * i] = voices[i * CARD_VOICE_VALUES + 2 * v];
      r.frames[2 * i + 1] = voices[i * CARD_VOICE_VALUES + 2 * v + 1];
      any |= r.frames[2 * i] != 0 || r.frames[2 * i + 1] != 0;
    }
    if (!r.stem[v] && any) startstem(r, v);
    if (r.stem[v]) feed(*r.stem[v], r.frames.data(), n);
  }
}

void sink(void* data, const int16_t* frames, size_t n) {
  Render& r = *static_cast<Render*>(data);
  feed(r.mix, frames, n);
  r.made += n;
}

void sinkvoices(void* data, const int16_t* frames, const int16_t* voices, size_t n) {
  Render& r = *static_cast<Render*>(data);
  stems(r, voices, n);
  sink(data, frames, n);
}

bool anyfailed(const Render& r) {
  if (r.failed || r.mix.failed) return true;
  for (const auto& s : r.stem)
    if (s && s->failed) return true;
  return false;
}

// Whether the render ends after this tick.
bool done(void* data) {
  const Render& r = *static_cast<const Render*>(data);
  return r.play->ended(r.play->data) || *r.stop || anyfailed(r);
}

void abandon(Render& r) {
  auto drop = [](Sink& s) {
    if (s.soxr) soxr_delete(s.soxr);
    s.soxr = nullptr;
    if (s.sf) sf_close(s.sf);
    s.sf = nullptr;
    safefile_abandon(s.file);
  };
  drop(r.mix);
  for (auto& s : r.stem)
    if (s) drop(*s);
}

}  // namespace

bool soundformat(const std::string& path, int* format) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const char* ext = path.c_str() + dot + 1;
  if (strcasecmp(ext, "wav") == 0)
    *format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  else if (strcasecmp(ext, "flac") == 0)
    *format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  else
    return false;
  return true;
}

std::string stempath(const std::string& path, int voice) {
  size_t dot = path.rfind('.');
  char tag[8];
  std::snprintf(tag, sizeof tag, ".v%02d", voice);
  return path.substr(0, dot) + tag + path.substr(dot);
}

long long render(Pc& pc, const Playing& p, const std::string& path, int rate,
                 const volatile std::sig_atomic_t* stop, std::string* why, std::vector<int>* voices, int threads) {
  const bool withstems = voices != nullptr;
  auto r = std::make_unique<Render>();
  if (!soundformat(path, &r->format)) {
    *why = "the output must end in .wav or .flac";
    return -1;
  }
  r->rate = rate;
  r->path = path;
  r->play = &p;
  r->stop = stop;
  if (!open(r->mix, path, r->format, rate, why)) return -1;
  pc_cpu_take(pc);
  r->silent = pc.card.silent_voices;
  // A two-chip card makes its right chip on a second core meanwhile, where
  // the process has one; the voices apart are made on one thread.
  if (threads == 0) threads = card_thread_cpus() >= 2 ? 2 : 1;
  if (threads >= 2 && !withstems) card_thread_start(pc.card);
  pc_cpu_give(pc);

  uint64_t end = 0;
  for (;;) {
    pc_cpu_take(pc);
    bool ended = p.ended(p.data);
    if (ended) end = p.endsample(p.data);
    pc_cpu_give(pc);
    if (ended || *stop || anyfailed(*r)) break;
    if (withstems)
      pc_clock_ticks_voices(pc, 1, sinkvoices, r.get());
    else
      pc_clock_ticks_until(pc, UINT64_MAX, done, sink, r.get());
  }
  // A log ends between ticks.
  std::vector<int16_t> frames(2 * BLOCK), parts(withstems ? CARD_VOICE_VALUES * BLOCK : 0);
  while (!*stop && !anyfailed(*r) && pc.sample < end) {
    size_t n = end - pc.sample < BLOCK ? size_t(end - pc.sample) : BLOCK;
    pc_clock_voices(pc, n, frames.data(), withstems ? parts.data() : nullptr);
    if (withstems)
      sinkvoices(r.get(), frames.data(), parts.data(), n);
    else
      sink(r.get(), frames.data(), n);
  }
  pc_cpu_take(pc);
  card_thread_stop(pc.card);
  p.stop(p.data);
  pc_cpu_give(pc);

  bool whole = !*stop && !r->failed && finish(r->mix, why);
  for (int v = 0; v < CARD_VOICES && whole; v++)
    if (r->stem[v] && !finish(*r->stem[v], why)) {
      *why = stempath(path, v) + ": " + *why;
      whole = false;
    }
  if (!whole) {
    if (*stop)
      *why = "interrupted";
    else if (r->failed)
      *why = r->why;
    abandon(*r);
    return -1;
  }
  // The stems first, the mix last: a mix that stands beside old stems of
  // another play is one that did not finish.
  for (int v = 0; v < CARD_VOICES; v++) {
    if (!r->stem[v]) continue;
    if (!safefile_commit(r->stem[v]->file)) {
      *why = stempath(path, v) + ": " + std::strerror(r->stem[v]->file.error);
      abandon(*r);
      return -1;
    }
    voices->push_back(v);
  }
  if (!safefile_commit(r->mix.file)) {
    *why = std::strerror(r->mix.file.error);
    return -1;
  }
  return r->mix.frames;
}
