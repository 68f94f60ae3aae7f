// Recording a play's chip writes.
#include "tools/logrecord.h"

#include <algorithm>

namespace {

constexpr uint64_t DAY_SAMPLES = uint64_t(OPLLOG_MAX_SECONDS * PC_SAMPLE_RATE);

void drain(BusDecoder& d, std::vector<PcBusRecord>& record) {
  busdecode(d, record.data(), record.size());
  record.clear();
}

size_t first_at(const OplLog& log, uint64_t ns) {
  auto at = std::lower_bound(log.writes.begin(), log.writes.end(), ns,
                             [](const OplWrite& w, uint64_t t) { return w.time < t; });
  return size_t(at - log.writes.begin());
}

}  // namespace

bool recordplay(Pc& pc, const Playing& p, std::vector<PcBusRecord>& record, Recorded* r,
                const volatile std::sig_atomic_t* stop, std::string* why) {
  BusDecoder d;
  busdecode_start(d, pc.card.kind, r->log);
  r->capped = false;
  for (;;) {
    pc_cpu_take(pc);
    drain(d, record);
    bool ended = p.ended(p.data);
    if (!ended && pc.sample >= DAY_SAMPLES) ended = r->capped = true;
    pc_cpu_give(pc);
    if (ended || *stop) break;
    pc_clock_ticks(pc, 1, nullptr, nullptr);
  }
  pc_cpu_take(pc);
  r->stop = r->log.writes.size();
  p.marks(p.data, &r->marks);
  if (r->capped) r->marks.end_ns = pc.bus_ns;
  p.stop(p.data);
  drain(d, record);
  pc_cpu_give(pc);
  if (*stop) {
    *why = "interrupted";
    return false;
  }
  return true;
}

void shaperecorded(Recorded& r, bool loops) {
  OplLog& log = r.log;
  const LogMarks& m = r.marks;
  size_t cut = m.cut ? std::min(r.stop, first_at(log, m.cut_ns)) : r.stop;
  bool looped = loops && m.looped && !r.capped;
  if (looped)
    log.writes.erase(log.writes.begin() + long(cut), log.writes.end());
  else if (m.cut)
    log.writes.erase(log.writes.begin() + long(cut), log.writes.begin() + long(r.stop));
  log.looped = looped;
  if (looped) {
    log.loopwrite = first_at(log, m.loop_ns);
    log.looptime = m.looptime_ns;
  }
  log.length = m.end_ns;
  if (!log.writes.empty()) log.length = std::max(log.length, log.writes.back().time);
}

void onechip(OplLog& log) {
  size_t kept = 0, loop = log.loopwrite;
  for (size_t i = 0; i < log.writes.size(); i++) {
    if (i == log.loopwrite) loop = kept;
    if (log.writes[i].chip == 0) log.writes[kept++] = log.writes[i];
  }
  if (log.loopwrite >= log.writes.size()) loop = kept;
  log.writes.resize(kept);
  log.loopwrite = loop;
  log.chips = 1;
}
