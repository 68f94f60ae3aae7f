// What taking the voices apart costs: the PC's clock over the demo song in
// the audio callback's blocks of 256 frames, the card mixing as ever and the
// card giving each voice's part too (what the scope panel asks of it), and
// one display frame of the scope panel (the traces looked up in the ring of
// the voices' frames, the panel drawn). Prints each as a share of one core:
// the clock for a second of music, the panel at 60 frames a second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/scope.h"
#include "host/font.h"
#include "tools/playtrack.h"
#include "tools/songload.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t FRAMES = 256;

void nowait(void*, PcWait) {}

// Seconds of CPU a second of the demo's music takes, and the music's length;
// the voices' parts of the first `keep` frames kept.
double clock_share(const std::string& song, bool voices, std::vector<int16_t>* kept, size_t keep, double* music) {
  auto pc = std::make_unique<Pc>();
  pc_init(*pc, CARD_SBPRO, PcHost{nowait, pc.get()});
  pc_cpu_take(*pc);
  auto v = newsongplay(*pc);
  std::string why;
  auto t = std::make_unique<Track>();
  if (!startfile(*v, song, &why)) {
    std::fprintf(stderr, "voices_bench: %s\n", why.c_str());
    std::exit(1);
  }
  track_start(*t, v->bmus, 1, -1);
  pc_cpu_give(*pc);
  std::vector<int16_t> out(2 * FRAMES), parts(CARD_VOICE_VALUES * FRAMES);
  uint64_t frames = 0;
  auto start = Clock::now();
  for (;;) {
    pc_cpu_take(*pc);
    bool ended = t->ENDED;
    pc_cpu_give(*pc);
    if (ended) break;
    if (voices) {
      pc_clock_voices(*pc, FRAMES, out.data(), parts.data());
      if (kept && frames < keep) kept->insert(kept->end(), parts.begin(), parts.end());
    } else {
      pc_clock(*pc, FRAMES, out.data());
    }
    frames += FRAMES;
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  *music = double(frames) / PC_SAMPLE_RATE;
  return wall / *music;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::string demo = std::string(VORDANE_SOURCE_DIR) + "/songs/DEMO.QRX";
  // The voices of the song's first 20 seconds, for the panel.
  const size_t keep = size_t(20 * PC_SAMPLE_RATE);
  std::vector<int16_t> kept;
  std::vector<double> mix, apart;
  double music = 0;
  for (int run = 0; run < 5; run++) {
    mix.push_back(clock_share(demo, false, nullptr, 0, &music));
    apart.push_back(clock_share(demo, true, run == 0 ? &kept : nullptr, keep, &music));
  }
  std::printf("the clock over songs/DEMO.QRX (%.1f s), two-chip card, blocks of %zu frames, median of 5:\n", music,
              FRAMES);
  std::printf("  mixed: %.3f %% of one core; voices apart as well: %.3f %% (%.3f %% more)\n", 100 * median(mix),
              100 * median(apart), 100 * (median(apart) - median(mix)));

  // The panel as the window runs it: the audio callback hands on a display
  // frame's worth of the voices' frames, the window looks at the ring and
  // draws what changed; the song's first 20 seconds, at 60 frames a second.
  Font font;
  font_clear(font);
  font_load(font);
  std::vector<uint32_t> pixels(size_t(SCOPE_PANEL_W) * SCOPE_PANEL_H);
  const size_t per = size_t(PC_SAMPLE_RATE / 60);
  const size_t count = kept.size() / CARD_VOICE_VALUES / per;
  std::vector<double> take, look, draw;
  double shown = 0, sent = 0;
  for (int run = 0; run < 5; run++) {
    auto ring = std::make_unique<ScopeRing>();
    ring->written = 0;
    auto view = std::make_unique<ScopeView>(), was = std::make_unique<ScopeView>();
    view->voices = CARD_VOICES;
    for (int v = 0; v < CARD_VOICES; v++) view->chips[v] = uint8_t(1u << (v & 1));
    view->silent = 0;
    *was = *view;
    was->voices = -1;
    scope_speakers(*ring, *view);
    double taking = 0, looking = 0, drawing = 0;
    size_t changed = 0, pixels_sent = 0;
    for (size_t f = 0; f < count; f++) {
      auto a = Clock::now();
      scope_take(ring.get(), kept.data() + f * per * CARD_VOICE_VALUES, per);
      auto b = Clock::now();
      scope_look(*ring, *view);
      auto c = Clock::now();
      ScopeCell drawn[CARD_VOICES];
      int n = scope_draw(*view, was->voices < 0 ? nullptr : was.get(), font, pixels.data(), drawn);
      *was = *view;
      auto d = Clock::now();
      changed += n != 0;
      for (int i = 0; i < n; i++) pixels_sent += size_t(drawn[i].w) * size_t(drawn[i].h);
      taking += std::chrono::duration<double>(b - a).count();
      looking += std::chrono::duration<double>(c - b).count();
      drawing += std::chrono::duration<double>(d - c).count();
    }
    take.push_back(taking / double(count));
    look.push_back(looking / double(count));
    draw.push_back(drawing / double(count));
    shown = double(changed) / double(count);
    sent = double(pixels_sent) / double(count);
  }
  double t = median(take), l = median(look), d = median(draw);
  std::printf("the scope panel, a display frame: the callback's frames into the ring %.1f us, the traces looked up "
              "%.1f us, what changed drawn %.1f us; at 60 a second %.3f %% of one core\n",
              t * 1e6, l * 1e6, d * 1e6, (t + l + d) * 60 * 100);
  std::printf("  frames in which a scope changed (the window shown again): %.0f %%; pixels drawn over a frame: %.0f "
              "of the scopes' %d\n",
              shown * 100, sent, CARD_VOICES * SCOPE_COLUMNS * 43);
  return 0;
}
