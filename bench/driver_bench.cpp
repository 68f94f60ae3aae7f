// The driver's timer handler: a tick with no event due, and a tick that
// reads a full row (18 voices, each with instrument, volume and note), on a
// PC with the two-chip card.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "driver/inner.h"

namespace {

void no_wait(void*, PcWait) {}

struct Bench {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  Driver d;
  std::vector<uint8_t> img = std::vector<uint8_t>(65536, 0);

  // One pattern of one row, played over and over.
  explicit Bench(const std::vector<uint8_t>& row) {
    pc_init(*pc, CARD_SBPRO, PcHost{no_wait, nullptr});
    driver_init(d, *pc);
    install_bmus(d, 2);
    img[0] = 7;  // tempo
    img[1] = 1;  // instruments
    img[2] = 1;  // order length
    img[3] = 1;  // patterns
    const uint8_t ins[11] = {0x0E, 0x21, 0x8A, 0xF2, 0x53, 0x01, 0x31, 0x40, 0xF4, 0x64, 0x02};
    for (int i = 0; i < 11; i++) img[7 + i] = ins[i];
    for (size_t i = 0; i < row.size(); i++) img[18 + i] = row[i];
    musicat(d, img.data());
  }
};

void BM_TickNoEventDue(benchmark::State& state) {
  Bench b({0, 0x43, 0xFF, 0xFF, 0xFB});
  for (auto _ : state) {
    if (b.d.ROWWAIT < 2) b.d.ROWWAIT = 60000;
    bmus_timer(&b.d);
  }
  benchmark::DoNotOptimize(b.d.COUNTER);
}
BENCHMARK(BM_TickNoEventDue);

void BM_TickBusyRow(benchmark::State& state) {
  std::vector<uint8_t> row;
  for (uint8_t v = 0; v < 18; v++)
    for (uint8_t x : {uint8_t(0xFE), v, uint8_t(0), uint8_t(0xFD), v, uint8_t(0x10), v, uint8_t(0x43)})
      row.push_back(x);
  for (uint8_t x : {0xFF, 0x01, 0xFB}) row.push_back(x);
  Bench b(row);
  for (auto _ : state) {
    b.d.ROWWAIT = 1;
    bmus_timer(&b.d);
  }
  state.counters["writes_per_row"] = 18 * (11 + 1 + 3);
}
BENCHMARK(BM_TickBusyRow);

}  // namespace

BENCHMARK_MAIN();
