// Rendering the dense song (bench/songs/DENSE.QRX: 18 voices, a note in
// every voice on every row of 64 order entries) to WAV, as vordane-play -o
// does: the file read and compiled, the driver playing it on the two-chip
// card with its 42 status reads a register write, every frame written
// through libsndfile. The file goes to /dev/shm when there is one, so the
// disk does not enter the figure. x_realtime: seconds of music a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/playtrack.h"
#include "tools/render.h"
#include "tools/songload.h"

namespace {

void nowait(void*, PcWait) {}

std::string out_path() {
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/vordane-render-bench-" + std::to_string(getpid()) + ".wav";
}

void BM_RenderDense(benchmark::State& state) {
  const std::string song = std::string(VORDANE_SOURCE_DIR) + "/bench/songs/DENSE.QRX";
  const std::string out = out_path();
  volatile std::sig_atomic_t stop = 0;
  double music = 0;
  for (auto _ : state) {
    auto pc = std::make_unique<Pc>();
    pc_init(*pc, CARD_SBPRO, PcHost{nowait, pc.get()});
    pc_cpu_take(*pc);
    // Trees before the song had a library of their own play through a whole
    // program.
#if __has_include("driver/driver.h")
    auto v = newsongplay(*pc);
#else
    auto v = newprogram(*pc);
#endif
    std::string why;
    Track t{};
    bool ok = startfile(*v, song, &why);
    if (ok) track_start(t, v->bmus, 1, -1);
    pc_cpu_give(*pc);
#if __has_include("tools/playing.h")
    ok = ok && track_first(t, &why);
    long long frames = ok ? render(*pc, track_playing(t), out, 0, &stop, &why) : -1;
#else
    // The renderer of earlier trees, for scripts/bench-compare.sh.
    long long frames = ok ? render(*v, t, out, 0, &stop, &why) : -1;
#endif
    if (frames < 0) {
      state.SkipWithError(why.c_str());
      break;
    }
    music += double(frames) / PC_SAMPLE_RATE;
  }
  std::remove(out.c_str());
  state.counters["x_realtime"] = benchmark::Counter(music, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderDense)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
