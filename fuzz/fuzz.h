// What the fuzz targets share: a scratch directory, the input as a file, and
// a fresh program at its start-up state on a PC made once.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "editor/vordane.h"

namespace fuzz {

// One directory per fuzzing process; every input overwrites the same files.
inline const std::string& scratch() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/vordane-fuzz-XXXXXX";
    if (!mkdtemp(name.data())) abort();
    return name;
  }();
  return dir;
}

inline void put_file(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  for (size_t put = 0; put < size;) {
    ssize_t w = write(fd, data + put, size - put);
    if (w <= 0) abort();
    put += size_t(w);
  }
  close(fd);
}

// Keys for the program's reads: the list, then the PC goes off.
struct Keys {
  Pc* pc;
  const uint16_t* list;
  size_t count;
  size_t next;
};

inline void feed(void* data, PcWait what) {
  Keys& k = *static_cast<Keys*>(data);
  // The program's wait has given the CPU up already.
  if (what == PC_WAIT_TICK) {
    pc_clock_ticks(*k.pc, 1, nullptr, nullptr);
    return;
  }
  if (k.next < k.count)
    pc_pushkey(*k.pc, k.list[k.next++]);
  else
    pc_switch_off(*k.pc);
}

// One PC per card for the whole fuzzing process, made once: an input costs
// neither a new PC nor a new card. Written files are not flushed to the
// disk.
inline Pc& machine(CardKind card) {
  static std::unique_ptr<Pc> made[4];
  std::unique_ptr<Pc>& pc = made[card & 3];
  if (!pc) {
    pc = std::make_unique<Pc>();
    pc_init(*pc, card, PcHost{feed, nullptr});
    pc->sync_files = false;
  }
  return *pc;
}

// A fresh program on the card's PC, at its start-up state: the song and the
// editor as start-up leaves them, the driver installed.
struct Program {
  Pc* pc;
  std::unique_ptr<Vordane> v;
  Keys keys{};

  // Holds the CPU from here on, as the program's main flow does.
  explicit Program(CardKind card) : pc(&machine(card)) {
    keys.pc = pc;
    pc->host = PcHost{feed, &keys};
    pc->power_off = false;
    pc->key_count = 0;
    pc_cpu_take(*pc);
    v = newprogram(*pc);
    install_bmus(v->bmus, 2);
    setupscreen(*v);
    v->insf = scratch() + "/VORDANE.DAT";
    v->musf = scratch() + "/SONG.QRX";
  }
  ~Program() {
    uninstall_bmus(v->bmus);
    pc_cpu_give(*pc);
  }

  // The play image in MUSB plays for n ticks with the tracer on INT 1Ch.
  void play(uint64_t n) {
    Driver& d = v->bmus;
    pc_setvect(*pc, 0x1C, PcVector{traceint, v.get()});
    d.BMUSON = 0;
    musicat(d, v->MUSB.get());
    setorder(d, v->ORD);
    d.ALLOWI = 1;
    d.BMUSON = 1;
    pc_cpu_give(*pc);
    pc_clock_ticks(*pc, n, nullptr, nullptr);
    pc_cpu_take(*pc);
    d.ALLOWI = 0;
    stopmusic(d);
    nullify_1c(d);
  }
};

// A bound on the timer ticks an input may take: sound costs time.
struct Ticks {
  Pc* pc;
  uint64_t left;
};

// Runs up to n ticks of the budget; false once it is spent.
inline bool spend(Ticks& t, uint64_t n) {
  if (t.left == 0) return false;
  n = std::min(n, t.left);
  t.left -= n;
  pc_clock_ticks(*t.pc, n, nullptr, nullptr);
  return true;
}

// The whole program on the PC (made with the input's host), on a new song
// in the scratch directory, until it ends or the PC is switched off.
inline void run_editor(Pc& pc) {
  static const std::string dir = scratch();
  setenv("VORDANE_DIR", dir.c_str(), 1);
  std::string song = dir + "/SONG";
  unlink((song + ".QRX").c_str());  // every input starts from a new song
  char name[] = "vordane";
  char* argv[] = {name, song.data(), nullptr};
  pc_cpu_take(pc);
  vordane_main(pc, 2, argv);
  pc_cpu_give(pc);
}

}  // namespace fuzz
