// Running the program on a PC.
#include "editor/vordane.h"
#include "host/host.h"

int host_run_program(Pc& pc, const HostOptions& o) {
  std::vector<std::string> words{"vordane"};
  words.insert(words.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pc_cpu_take(pc);
  pc.midi_velocity = o.midi_velocity;
  pc.note_instrument = o.note_instrument;
  pc.start_follow = o.follow;
  pc.start_record = o.record;
  pc.start_wide = o.wide_view;
  pc.notes_by_place = o.notes_by_place;
  pc.host_notice = o.notice;
  int code = vordane_main(pc, int(words.size()), argv.data());
  pc_cpu_give(pc);
  return code;
}
