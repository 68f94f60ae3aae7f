// The follower of the driver on INT 1Ch.
#include "tools/playtrack.h"

namespace {

// Where a reading left the driver: order index, read position and tempo.
uint64_t trackat(const Driver& d) {
  return uint64_t(d.ORDIDX & 0xFF) << 40 | uint64_t(d.MUSPOS) << 24 | uint64_t(d.MTEMPO) << 16 | d.BPMV;
}

void ended(Track& t) {
  t.ENDED = 1;
  t.ENDSAMPLE = t.d->pc->sample;
}

void loopdone(Track& t) {
  t.DONE++;
  t.LOOPTICK = t.TICKS;
  if (t.DONE < t.LOOPS) return;
  if (t.FADE >= 0) {
    if (!t.FADING) fademus(*t.d, t.FADE);
    t.FADING = 1;
  } else {
    // Frozen where it stands: the program stops it.
    t.d->BMUSON = 0;
    ended(t);
  }
}

// A reading took place at this tick: the row that follows the read position
// it started at.
void reading(Track& t) {
  Driver& d = *t.d;
  uint8_t first = d.IMAGE[t.LASTPOS];
  if (t.TICKS == 1 || first == 0xFB || first == 0xFC)
    t.ROW = 0;
  else
    t.ROW = uint16_t(t.ROW + d.IMAGE[uint16_t(t.LASTPOS - 1)]);
  if (t.FADING) return;
  uint64_t at = trackat(d);
  if (!t.REPEAT) {
    auto [first, fresh] = t.READS.emplace(at, d.pc->sample);
    if (fresh) return;
    t.REPEAT = 1;
    t.REPAT = at;
    t.REPSAMPLE = first->second;
    t.READS = {};
    loopdone(t);
  } else if (at == t.REPAT) {
    loopdone(t);
  }
}

}  // namespace

void track_start(Track& t, Driver& d, int loops, int fade) {
  t.d = &d;
  t.LOOPS = uint8_t(loops);
  t.FADE = fade;
  t.TICKS = t.LOOPTICK = 0;
  t.LASTWAIT = d.ROWWAIT;
  t.LASTPOS = d.MUSPOS;
  t.ROW = 0;
  t.DONE = t.REPEAT = t.CAPPED = t.FADING = t.ENDED = 0;
  t.REPAT = 0;
  t.REPSAMPLE = t.ENDSAMPLE = 0;
  t.READS.clear();
  pc_setvect(*d.pc, 0x1C, PcVector{track_tick, &t});
  d.ALLOWI = 1;
}

void track_tick(void* data) {
  Track& t = *static_cast<Track*>(data);
  Driver& d = *t.d;
  if (t.ENDED) return;
  t.TICKS++;
  // A row wait that ran out at this tick means the driver read its events.
  if (t.LASTWAIT == 1 && d.IMAGE) reading(t);
  t.LASTWAIT = d.ROWWAIT;
  t.LASTPOS = d.MUSPOS;
  if (!d.PLAYING) {
    ended(t);
    return;
  }
  if (!t.FADING && t.TICKS - t.LOOPTICK >= TRACK_MAXLOOP) {
    t.CAPPED = 1;
    loopdone(t);
  }
}

uint8_t track_pattern(const Track& t) {
  const Driver& d = *t.d;
  if (!d.IMAGE) return 0;
  return d.IMAGE[uint16_t(d.ORDTAB + d.ORDIDX)];
}

namespace {

uint64_t sample_ns(uint64_t sample) {
  return uint64_t((unsigned __int128)sample * 72000000000ull / 3579545ull);
}

bool track_ended(void* data) { return static_cast<Track*>(data)->ENDED; }

uint64_t track_endsample(void* data) { return static_cast<Track*>(data)->ENDSAMPLE; }

void track_stop(void* data) {
  Driver& d = *static_cast<Track*>(data)->d;
  stopmusic(d);
  uninstall_bmus(d);
}

// The writes of a tick come after its sample's time on the bus.
void track_marks(void* data, LogMarks* m) {
  const Track& t = *static_cast<Track*>(data);
  *m = LogMarks{};
  m->looped = t.LOOPS == 1 && t.FADE < 0 && t.REPEAT && !t.CAPPED;
  m->loop_ns = m->looptime_ns = sample_ns(t.REPSAMPLE);
  m->cut = m->looped;
  m->cut_ns = m->end_ns = sample_ns(t.ENDSAMPLE);
}

}  // namespace

bool track_first(Track& t, std::string* why) {
  pc_clock_ticks(*t.d->pc, 1, nullptr, nullptr);
  pc_cpu_take(*t.d->pc);
  bool over = t.ENDED;
  pc_cpu_give(*t.d->pc);
  if (over) *why = "nothing to play: it stops at its first row";
  return !over;
}

Playing track_playing(Track& t) { return Playing{&t, track_ended, track_endsample, track_stop, track_marks}; }
