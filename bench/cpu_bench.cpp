// How long the audio callback waits for the CPU while the editor works: the
// editor runs on the demo song as in a window or a terminal, keys arrive as
// a person types and pastes them (notes, block edits, saves, a play, clears,
// the quit that writes the bank), and a thread calls the clock as the audio
// device does, 256 frames every 5.15 ms. Prints the distribution of the
// callback's waits.
//
//   cpu_bench [--rounds N] [--fsync-ms MS]
//
// --fsync-ms makes every fsync of the editor's files take MS milliseconds, a
// slow disk (a USB stick, a network home): the benchmark runs itself again
// with the write shim preloaded.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor/vordane.h"
#include "host/host.h"
#include "screen/keycodes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int FRAMES = 256;  // the windowed hosts' device buffer

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Keys pushed at once, then a pause.
struct Step {
  std::vector<uint16_t> keys;
  int pause_ms;
};

std::vector<uint16_t> typed(const char* text) {
  std::vector<uint16_t> keys;
  for (const char* c = text; *c; c++) keys.push_back(key_of_char(uint8_t(*c)));
  return keys;
}

// One round of editing: typing, a pasted burst, block edits, saves, a play
// and a cleared pattern.
void round(std::vector<Step>& s) {
  s.push_back({{KEY_F1}, 30});
  for (uint16_t k : typed("zsxdcvgbhnjm")) s.push_back({{k}, 25});
  s.push_back({typed("qwertyuiqwertyuiqwertyuiqwertyui"), 150});
  for (uint16_t k : {KEY_ALT_L, KEY_ALT_C, KEY_TAB, KEY_ALT_O, KEY_ALT_Q, KEY_ALT_W, KEY_ALT_U})
    s.push_back({{k}, 30});
  s.push_back({{KEY_F10}, 100});
  s.push_back({{KEY_PGDN}, 30});
  s.push_back({typed("zxcvbnm,"), 100});
  s.push_back({{KEY_F10}, 100});
  s.push_back({{KEY_F5}, 400});
  s.push_back({{KEY_ESC}, 50});
  s.push_back({{KEY_F8, key_of_char('y')}, 50});
  s.push_back({{KEY_F10}, 100});
}

struct Run {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  std::vector<uint32_t> waits;
  std::atomic<bool> stop{false};
};

// The audio device: a block of the clock every 256 frames of real time.
void callback(Run& r) {
  std::vector<int16_t> out(2 * FRAMES);
  const auto period = std::chrono::nanoseconds(int64_t(FRAMES * 1e9 / PC_SAMPLE_RATE));
  for (auto next = Clock::now(); !r.stop; next += period) {
    std::this_thread::sleep_until(next);
    pc_clock(*r.pc, FRAMES, out.data());
  }
}

void push(Pc& pc, uint16_t key) {
  while (!pc_pushkey(pc, key)) sleep_ms(1);
}

double percentile(const std::vector<uint32_t>& sorted, double p) {
  return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))] / 1000.0;
}

int bench(const fs::path& dir, int rounds, int fsync_ms) {
  fs::path song = dir / "SONG.QRX";
  fs::copy_file(fs::path(VORDANE_SOURCE_DIR) / "songs" / "DEMO.QRX", song, fs::copy_options::overwrite_existing);
  setenv("VORDANE_DIR", dir.c_str(), 1);

  Run r;
  Pc& pc = *r.pc;
  pc_init(pc, CARD_SBPRO, PcHost{[](void* h, PcWait w) { pc_wait_threaded(*static_cast<Pc*>(h), w); }, &pc});
  r.waits.reserve(size_t(rounds) * 1000 + 100000);
  pc.clock_waits = &r.waits;
  std::thread audio(callback, std::ref(r));

  std::string arg = song.string();
  std::thread program([&] {
    char name[] = "vordane";
    char* argv[] = {name, arg.data(), nullptr};
    pc_cpu_take(pc);
    try {
      vordane_main(pc, 2, argv);
    } catch (const PcPowerOff&) {
    }
    pc_cpu_give(pc);
  });

  std::vector<Step> steps;
  for (int i = 0; i < rounds; i++) round(steps);
  steps.push_back({{KEY_ALT_N, key_of_char('y')}, 100});
  steps.push_back({{KEY_ALT_X, key_of_char('y')}, 0});
  sleep_ms(300);  // start-up: the bank and the song are read
  for (const Step& s : steps) {
    for (uint16_t k : s.keys) push(pc, k);
    sleep_ms(s.pause_ms);
  }
  program.join();
  r.stop = true;
  audio.join();

  std::vector<uint32_t> w = r.waits;
  std::sort(w.begin(), w.end());
  size_t waited = size_t(std::count_if(w.begin(), w.end(), [](uint32_t ns) { return ns >= 10000; }));
  size_t over = size_t(std::count_if(w.begin(), w.end(), [](uint32_t ns) { return ns >= 1000000; }));
  std::printf("%d rounds of editing and %d saves of the demo song, two-chip card, %s\n", rounds, 3 * rounds,
              fsync_ms ? ("every fsync " + std::to_string(fsync_ms) + " ms").c_str() : "the disk as it is");
  std::printf("  %zu callbacks; wait for the CPU in us: median %.1f, 99%% %.1f, 99.9%% %.1f, longest %.1f\n",
              w.size(), percentile(w, 0.5), percentile(w, 0.99), percentile(w, 0.999), w.back() / 1000.0);
  std::printf("  waits of 10 us or more: %zu; of 1 ms or more: %zu\n", waited, over);
  return over == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10, fsync_ms = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--fsync-ms") == 0) fsync_ms = std::max(0, std::atoi(argv[i + 1]));
  }
  // Again, with the shim making every fsync in the benchmark's directory slow.
  const char* slow = std::getenv("VORDANE_SHIM_MATCH");
  if (fsync_ms > 0 && !slow) {
    char dir[] = "/tmp/vordane-cpu-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    setenv("VORDANE_SHIM_MATCH", dir, 1);
    setenv("VORDANE_SHIM_FSYNC_US", std::to_string(fsync_ms * 1000).c_str(), 1);
    setenv("LD_PRELOAD", VORDANE_BUILD_DIR "/libvordane_writeshim.so", 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    execv("/proc/self/exe", argv);
    std::perror("cpu_bench");
    return 1;
  }
  fs::path dir;
  if (fsync_ms > 0) {
    dir = slow;
  } else {
    char made[] = "/tmp/vordane-cpu-bench-XXXXXX";
    if (!mkdtemp(made)) return 1;
    dir = made;
  }
  int code = bench(dir, rounds, fsync_ms);
  fs::remove_all(dir);
  return code;
}
