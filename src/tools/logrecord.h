// A play recorded as a register log: the PC's bus record decoded into chip
// writes tick by tick, so that the record itself never holds more than a
// tick, then shaped for a format with a loop point or for one without.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include "formats/opllog.h"
#include "tools/busdecode.h"
#include "tools/playing.h"

struct Recorded {
  OplLog log;      // every write from the machine's start, at BUS_RATE
  size_t stop;     // the writes from here on are the silencing at the end
  LogMarks marks;
  bool capped;     // a day of sound ran out first
};

// Runs the play to its end on the PC, whose recorder is `record` (set since
// the machine started, so that the log begins with the card's detection),
// then silences it. Expects the CPU not to be held. False with *why when
// *stop was set.
bool recordplay(Pc& pc, const Playing& p, std::vector<PcBusRecord>& record, Recorded* r,
                const volatile std::sig_atomic_t* stop, std::string* why);

// The recorded log as a format keeps it. With a loop point (`loops`): up to
// where the play came back to its loop, the loop marked. Without: the play
// and the silencing after it. A play asked for several loops or a fade has
// no loop and keeps everything.
void shaperecorded(Recorded& r, bool loops);

// A one-chip log played on a two-chip card goes through 0x388, which
// reaches both chips: the record holds each write twice. Leaves the first
// chip's, as the log had them.
void onechip(OplLog& log);
