// The scope panel's traces: started at a rising zero crossing, so that a
// steady wave stands still however the frames fall, each voice from its
// own speaker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "host/sdl/scope.h"

namespace {

// Frames in which voice 3 (the right chip's) holds a wave of 100 samples
// and voice 0 (on both chips) one of 64 on its left speaker only.
void feed(ScopeRing& r, uint64_t& t, size_t n) {
  std::vector<int16_t> f(n * CARD_VOICE_VALUES, 0);
  for (size_t i = 0; i < n; i++, t++) {
    f[i * CARD_VOICE_VALUES + 2 * 3 + 1] = int16_t(4000 * std::sin(2 * M_PI * double(t) / 100.0));
    f[i * CARD_VOICE_VALUES + 2 * 0] = int16_t(3000 * std::sin(2 * M_PI * double(t) / 64.0 + 1.0));
  }
  scope_take(&r, f.data(), n);
}

TEST(Scope, ASteadyWaveStandsStillFromItsRisingZeroCrossing) {
  auto r = std::make_unique<ScopeRing>();
  r->written = 0;
  auto a = std::make_unique<ScopeView>(), b = std::make_unique<ScopeView>();
  for (ScopeView* v : {a.get(), b.get()}) {
    v->voices = 18;
    for (int i = 0; i < 18; i++) v->chips[i] = uint8_t(1u << (i & 1));
    v->chips[0] = 3;
  }
  scope_speakers(*r, *a);
  uint64_t t = 0;
  feed(*r, t, 3000);
  scope_look(*r, *a);
  for (size_t more : {37, 256, 1001}) {
    SCOPED_TRACE(more);
    feed(*r, t, more);
    scope_look(*r, *b);
    for (int voice : {0, 3}) {
      EXPECT_EQ(std::memcmp(a->low[voice], b->low[voice], sizeof a->low[voice]), 0) << voice;
      EXPECT_EQ(std::memcmp(a->high[voice], b->high[voice], sizeof a->high[voice]), 0) << voice;
    }
  }
  // The trace begins rising from zero, and runs over the whole wave.
  EXPECT_GE(a->low[3][0], -1);
  EXPECT_GT(a->high[3][2], 1);
  EXPECT_EQ(a->low[3][14], -16) << "4000 is 16 pixels";
  EXPECT_EQ(a->high[5][40], 0) << "a silent voice";
}

}  // namespace
