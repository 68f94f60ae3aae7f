// Rendering a song to WAV end to end, as vordane-play -o does: the song file
// read and compiled, the driver playing it on the two-chip card, every frame
// written through libsndfile. Plays the demo song when there is one, else a
// busy song of its own: all 18 voices keyed on every row. Reports how many
// times faster than real time it renders.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/playtrack.h"
#include "tools/render.h"
#include "tools/songload.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 16 patterns of 32 rows at the given tempo; every `step` rows each voice
// gets an instrument, a level and a note (from instrument `first` on).
Bytes song(int tempo, int step, int first) {
  Bytes b = {0x51, 0x52};
  b.insert(b.end(), 512, ' ');
  b.push_back(uint8_t(tempo));
  b.push_back(16);
  std::vector<Bytes> pats(128, Bytes{0xFF, 0x20, 0xFB});
  for (int p = 0; p < 16; p++) {
    Bytes& s = pats[p];
    s.clear();
    for (int r = 0; r < 32; r += step) {
      if (r) s.insert(s.end(), {0xFF, uint8_t(step)});
      for (int v = 0; v < 18; v++)
        s.insert(s.end(), {0xFE, uint8_t(v), uint8_t(first + v % 2), 0xFD, uint8_t(v), uint8_t(v % 8), uint8_t(v),
                           uint8_t((2 + (v + r + p) % 5) << 4 | (v * 5 + r) % 12)});
    }
    s.insert(s.end(), {0xFF, uint8_t(step), 0xFB});
  }
  unsigned off = 0;
  for (const Bytes& s : pats) {
    b.push_back(uint8_t(off));
    b.push_back(uint8_t(off >> 8));
    off += unsigned(s.size());
  }
  for (int i = 0; i < 16; i++) b.push_back(uint8_t(i));
  // Sustained: a plain organ, an additive one with feedback. Decaying: two
  // plucks whose envelopes run out while the key is held.
  const uint8_t ins[4][11] = {
      {0x00, 0x21, 0x10, 0xF0, 0x77, 0x00, 0x21, 0x00, 0xF0, 0x77, 0x00},
      {0x0F, 0x22, 0x08, 0xE4, 0x45, 0x02, 0x21, 0x04, 0xF2, 0x56, 0x00},
      {0x06, 0x01, 0x1A, 0xF3, 0x35, 0x01, 0x01, 0x00, 0xF4, 0x26, 0x00},
      {0x0A, 0x11, 0x12, 0xD5, 0x16, 0x00, 0x02, 0x02, 0xC6, 0x17, 0x03},
  };
  for (int i = 0; i < 64; i++) b.insert(b.end(), ins[i % 4], ins[i % 4] + 11);
  for (const Bytes& s : pats) b.insert(b.end(), s.begin(), s.end());
  return b;
}

void nowait(void*, PcWait) {}

// Renders the song five times; prints the figures.
bool bench(const std::string& song, const std::string& which, const std::string& out) {
  volatile std::sig_atomic_t stop = 0;
  std::vector<double> factors;
  double music = 0;
  for (int run = 0; run < 5; run++) {
    auto start = std::chrono::steady_clock::now();
    auto pc = std::make_unique<Pc>();
    pc_init(*pc, CARD_SBPRO, PcHost{nowait, pc.get()});
    pc_cpu_take(*pc);
    auto v = newsongplay(*pc);
    std::string why;
    Track t{};
    bool ok = startfile(*v, song, &why);
    if (ok) track_start(t, v->bmus, 1, -1);
    pc_cpu_give(*pc);
    ok = ok && track_first(t, &why);
    long long frames = ok ? render(*pc, track_playing(t), out, 0, &stop, &why) : -1;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frames < 0) {
      std::fprintf(stderr, "play_bench: %s\n", why.c_str());
      return false;
    }
    music = double(frames) / PC_SAMPLE_RATE;
    factors.push_back(music / wall);
  }
  std::sort(factors.begin(), factors.end());
  std::printf("%s: %.1f s of music, two-chip card, WAV at the chip rate\n", which.c_str(), music);
  std::printf("  real time x: median %.0f, range %.0f..%.0f over %zu runs\n", factors[factors.size() / 2],
              factors.front(), factors.back(), factors.size());
  return true;
}

bool writesong(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(f);
}

}  // namespace

int main() {
  char dir[] = "/tmp/vordane-play-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string out = std::string(dir) + "/OUT.wav";
  std::string demo = std::string(VORDANE_SOURCE_DIR) + "/songs/DEMO.QRX";
  bool ok = true;
  if (access(demo.c_str(), R_OK) == 0) {
    ok = bench(demo, "songs/DEMO.QRX", out);
  } else {
    // No demo song: the worst case, and a song that rests between notes.
    std::string busy = std::string(dir) + "/BUSY.QRX", plucked = std::string(dir) + "/PLUCKED.QRX";
    ok = writesong(busy, song(3, 1, 0)) && writesong(plucked, song(6, 4, 2)) &&
         bench(busy, "busy song (18 sustained voices keyed every row, tempo 3)", out) &&
         bench(plucked, "plucked song (18 decaying voices keyed every 4th row, tempo 6)", out);
  }
  std::system((std::string("rm -rf ") + dir).c_str());
  return ok ? 0 : 1;
}
