/*
 * Builds a machine with the driver on it, records its bus traffic and turns that record into FM
 * register writes. The test's thread of control holds the CPU from the constructor to the
 * destructor and hands it over only while ticks() runs the clock. writes() empties the shared
 * record and keyons() reads through it, so the two use up the same writes.
 */
#include "rig.h"

#include <gtest/gtest.h>

namespace {

void clock_wait(void* host, PcWait) { pc_clock_ticks(*static_cast<Pc*>(host), 1, nullptr, nullptr); }

bool fm_port(uint16_t port) {
  return port == 0x388 || port == 0x389 || (port >= 0x220 && port <= 0x22F) ||
         (port >= 0x240 && port <= 0x24F);
}

}  // namespace

Rig::Rig(CardKind card, bool install, int mode) : pc(std::make_unique<Pc>()) {
  pc_init(*pc, card, PcHost{clock_wait, pc.get()});
  pc_cpu_take(*pc);
  driver_init(d, *pc);
  if (install) install_bmus(d, mode);
  // Attached last, so the writes made by the installation are not in the record.
  pc->recorder = &rec;
}

Rig::~Rig() { pc_cpu_give(*pc); }

void Rig::ticks(uint64_t n) {
  pc_cpu_give(*pc);
  pc_clock_ticks(*pc, n, nullptr, nullptr);
  pc_cpu_take(*pc);
}

std::vector<Write> Rig::writes() {
  std::vector<Write> out;
  uint8_t latched[0x400] = {};
  for (const PcBusRecord& r : rec) {
    if (!r.write || !fm_port(r.port)) continue;
    // An even port latches the register index and the odd port after it carries the value: 0xB0 to
    // 0x220, then 0x32 to 0x221, gives {0x220, 0xB0, 0x32}.
    if ((r.port & 1) == 0)
      latched[r.port] = r.value;
    else
      out.push_back(Write{uint16_t(r.port - 1), latched[r.port - 1], r.value});
  }
  rec.clear();
  return out;
}

std::vector<int> Rig::keyons() {
  std::vector<int> out;
  // Bit 0x20 is key-on. Register 0xB1 at port 0x222 gives (1 * 2) + 1, voice 3.
  for (const Write& w : writes())
    if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20))
      out.push_back((w.reg - 0xB0) * 2 + (w.port == 0x222 ? 1 : 0));
  return out;
}

size_t patdata(const Song& s) { return 4 + 2 * s.patterns.size() + s.order.size() + 11 * s.ins.size(); }

std::vector<uint8_t> build(const Song& s) {
  std::vector<uint8_t> img(65536, 0);
  img[0] = s.tempo;
  img[1] = uint8_t(s.ins.size());
  img[2] = uint8_t(s.order.size());
  img[3] = uint8_t(s.patterns.size());
  size_t at = 4 + 2 * s.patterns.size();
  for (uint8_t p : s.order) img[at++] = p;
  for (const Record& r : s.ins)
    for (uint8_t b : r) img[at++] = b;
  // Offsets count from the start of the pattern data, where `at` now stands, and are stored low
  // byte first.
  size_t off = 0;
  for (size_t p = 0; p < s.patterns.size(); p++) {
    img[4 + 2 * p] = uint8_t(off);
    img[5 + 2 * p] = uint8_t(off >> 8);
    for (uint8_t b : s.patterns[p]) img[at + off++] = b;
  }
  return img;
}

void play(Rig& r, const std::vector<uint8_t>& img, int start) {
  r.d.BMUSON = 0;
  ASSERT_EQ(musicat(r.d, img.data()), 0);
  setorder(r.d, start);
  r.d.BMUSON = 1;
  r.writes();
}
