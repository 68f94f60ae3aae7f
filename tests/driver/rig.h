// A PC with a card and the driver on it, for the driver's tests. The test
// is the main flow: it holds the CPU except while the clock runs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/inner.h"

// One register write as the bus saw it: index port, register, value.
struct Write {
  uint16_t port;
  uint8_t reg;
  uint8_t value;
  bool operator==(const Write&) const = default;
};

struct Rig {
  std::unique_ptr<Pc> pc;
  Driver d;
  std::vector<PcBusRecord> rec;

  explicit Rig(CardKind card, bool install = true, int mode = 2);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Lets n timer ticks pass.
  void ticks(uint64_t n);
  // The FM register writes since the last call (the record is cleared).
  std::vector<Write> writes();
  // The voices keyed on since the last call, on a two-chip card at 0x220.
  std::vector<int> keyons();
};

using Record = std::array<uint8_t, 11>;

// A play image in a 65536-byte buffer: header, offsets, order, instruments,
// patterns back to back.
struct Song {
  uint8_t tempo = 7;
  std::vector<uint8_t> order;
  std::vector<std::vector<uint8_t>> patterns;
  std::vector<Record> ins;
};
std::vector<uint8_t> build(const Song& s);
// Where the pattern data of the built image starts.
size_t patdata(const Song& s);

// Starts an image the way the editor does, at order entry `start`; the
// record of the start-up writes is cleared.
void play(Rig& r, const std::vector<uint8_t>& img, int start = 0);
