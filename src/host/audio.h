// The machine's clock for the threaded hosts: the audio device's callback
// runs it, so ticks fall on exact sample positions and the sound is heard;
// without a device a thread runs it by the wall clock, silently.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "pc/pc.h"

constexpr int AUDIO_RATE = 49716;        // the chip's rate, 3,579,545 / 72 rounded
constexpr int AUDIO_FRAMES = 256;        // device buffer: about 5 ms
// Wall clock: time is brought up at each tick, and this often at least
// (the timer may be programmed anew while the clock sleeps).
constexpr int AUDIO_WALL_STEP_MS = 20;
constexpr int AUDIO_WALL_MAX_LAG_MS = 100;  // a longer stall is skipped, not replayed

struct Audio {
  const char* program = "vordane";  // whose messages these are
  Pc* pc;
  uint32_t device;  // SDL audio device; 0 when time runs by the wall clock
  bool sdl_up;      // SDL's audio subsystem is initialised

  // The wall clock.
  std::thread wall;
  std::mutex lock;
  std::condition_variable wake;
  bool stop;

  // Besides the frames it plays, the callback hands each voice's part of
  // them (CARD_VOICE_VALUES a frame) to `voices` while voices_on is set; the
  // hook is set before the clock starts.
  void (*voices)(void* data, const int16_t* voices, size_t n) = nullptr;
  void* voices_data = nullptr;
  std::atomic<bool> voices_on{false};
  int16_t voicebuf[AUDIO_FRAMES * CARD_VOICE_VALUES];

  // Frames made elsewhere instead of a PC's (audio_start_frames).
  void (*fill)(void* data, int16_t* frames, size_t n) = nullptr;
  void* fill_data = nullptr;
  int16_t fillbuf[2 * AUDIO_FRAMES];
};

// Starts the clock of `pc`: through the audio device when `want_audio` and
// one opens, else by the wall clock. Returns true when the device sounds;
// otherwise sets *why to one line saying why time runs silently.
bool audio_start(Audio& a, Pc& pc, bool want_audio, std::string* why);

// The device plays what `fill` makes, n frames of 16-bit stereo at
// AUDIO_RATE a call, from the device's thread; without a device the frames
// are asked for by the wall clock and dropped. As audio_start otherwise.
bool audio_start_frames(Audio& a, void (*fill)(void* data, int16_t* frames, size_t n), void* data,
                        std::string* why);

// A device that went away (unplugged, its server gone) stops calling back,
// and with it the machine's time: time then goes on by the wall clock.
// Returns false and sets *why on that change. Called by the host's loop.
bool audio_check(Audio& a, std::string* why);

// Stops the clock; when it returns, no callback or clock thread runs.
void audio_stop(Audio& a);
