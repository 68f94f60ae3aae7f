// What live play costs a key: the pattern stored and the song built again
// into the image the driver takes at its next tick, for 11 full patterns,
// without effects and with one on every voice of every fourth row.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "editor/vordane.h"

namespace {

void no_keys(void* host, PcWait) { pc_switch_off(*static_cast<Pc*>(host)); }

void BM_LiveRebuild(benchmark::State& state) {
  auto pc = std::make_unique<Pc>();
  pc_init(*pc, CARD_NONE, PcHost{no_keys, pc.get()});
  pc_cpu_take(*pc);
  auto v = newprogram(*pc);
  for (int p = 10; p >= 0; p--) {
    v->PAT = uint8_t(p);
    for (int c = 0; c < 18 * 32; c++) std::memcpy(&v->pat[c * 3], "\x30\x01\x02", 3);
    if (state.range(0))
      for (int voice = 0; voice < 18; voice++)
        for (int t = 0; t < 32; t += 4) v->FX[fxat(uint8_t(p), voice, t)] = 0x0A, v->FX[fxat(uint8_t(p), voice, t) + 1] = 1;
    putpattern(*v);
  }
  v->ord[0] = 0;
  v->ord[1] = 255;
  v->LIVE = 1;
  v->bmus.PLAYING = 1;
  for (auto _ : state) {
    v->pat[0] ^= 1;
    liveedited(*v);
    benchmark::DoNotOptimize(v->bmus.NEXTIMG);
  }
  v->bmus.NEXTIMG = nullptr;
  pc_cpu_give(*pc);
}
BENCHMARK(BM_LiveRebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
