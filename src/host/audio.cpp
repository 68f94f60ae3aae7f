// The clock of the threaded hosts: the audio device, or the wall clock.
#include "host/audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "host/quiet.h"

namespace {

// SDL's audio thread asks for the next block: the machine advances by
// exactly that many samples and the card's output is what is played.
void audio_callback(void* data, Uint8* stream, int len) {
  Audio& a = *static_cast<Audio*>(data);
  size_t n = size_t(len) / (2 * sizeof(int16_t));
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  if (a.fill) {
    a.fill(a.fill_data, out, n);
    return;
  }
  if (!a.voices_on.load(std::memory_order_relaxed) || !a.voices) {
    pc_clock(*a.pc, n, out);
    return;
  }
  while (n) {
    size_t k = n < size_t(AUDIO_FRAMES) ? n : size_t(AUDIO_FRAMES);
    pc_clock_voices(*a.pc, k, out, a.voicebuf);
    a.voices(a.voices_data, a.voicebuf, k);
    out += 2 * k;
    n -= k;
  }
}

uint64_t samples_in_ns(uint64_t ns) {
  return uint64_t((unsigned __int128)ns * 3579545u / 72000000000u);
}

uint64_t ns_of_samples(uint64_t samples) {
  return uint64_t(((unsigned __int128)samples * 72000000000u + 3579544u) / 3579545u);
}

// At each tick's time, runs the machine for the samples the wall clock
// says have passed; the sound made on the way is dropped. Waking only for
// ticks keeps an idle machine's clock from waking hundreds of times a
// second, and nothing between ticks is heard.
void wall_clock(Audio& a) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point origin = Clock::now();
  const uint64_t max_lag = samples_in_ns(uint64_t{AUDIO_WALL_MAX_LAG_MS} * 1000000u);
  uint64_t done = 0;
  Clock::time_point next = origin;
  std::unique_lock<std::mutex> g(a.lock);
  for (;;) {
    a.wake.wait_until(g, next, [&] { return a.stop; });
    if (a.stop) return;
    g.unlock();
    uint64_t ns = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count());
    uint64_t due = samples_in_ns(ns);
    // After a stall (a suspended machine, a stopped process) time goes on
    // from now instead of rushing through every tick that was missed.
    if (due - done > max_lag) done = due - max_lag;
    if (a.fill) {
      for (uint64_t at = done; at < due; at += AUDIO_FRAMES)
        a.fill(a.fill_data, a.fillbuf, size_t(std::min<uint64_t>(due - at, AUDIO_FRAMES)));
      done = due;
      next = origin + std::chrono::nanoseconds(ns + uint64_t{AUDIO_WALL_STEP_MS} * 1000000u);
      g.lock();
      continue;
    }
    if (due > done) pc_clock(*a.pc, size_t(due - done), nullptr);
    done = due;
    pc_cpu_take(*a.pc);
    uint64_t left = pc_samples_to_tick(*a.pc);
    pc_cpu_give(*a.pc);
    uint64_t at = std::min<uint64_t>(ns_of_samples(due + (left ? left : 1)), ns + uint64_t{AUDIO_WALL_STEP_MS} * 1000000u);
    next = origin + std::chrono::nanoseconds(at);
    g.lock();
  }
}

bool open_device(Audio& a, std::string* why) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = std::string("no audio device (") + SDL_GetError() + ")";
    return false;
  }
  a.sdl_up = true;
  SDL_AudioSpec want{};
  want.freq = AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = AUDIO_FRAMES;
  want.callback = audio_callback;
  want.userdata = &a;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (a.device == 0) {
    *why = std::string("the audio device did not open (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.sdl_up = false;
    return false;
  }
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

bool start(Audio& a, bool want_audio, std::string* why) {
  a.device = 0;
  a.sdl_up = false;
  a.stop = false;
  std::string reason = "--audio=none";
  if (want_audio) {
    QuietStderr q = quiet_stderr();
    bool open = open_device(a, &reason);
    loud_stderr(q);
    if (open) return true;
  }
  *why = std::string(a.program) + ": no sound: " + reason + "; time runs by the wall clock.";
  a.wall = std::thread(wall_clock, std::ref(a));
  return false;
}

}  // namespace

bool audio_start(Audio& a, Pc& pc, bool want_audio, std::string* why) {
  a.pc = &pc;
  a.fill = nullptr;
  return start(a, want_audio, why);
}

bool audio_start_frames(Audio& a, void (*fill)(void* data, int16_t* frames, size_t n), void* data,
                        std::string* why) {
  a.pc = nullptr;
  a.fill = fill;
  a.fill_data = data;
  return start(a, true, why);
}

bool audio_check(Audio& a, std::string* why) {
  if (a.device == 0 || SDL_GetAudioDeviceStatus(a.device) != SDL_AUDIO_STOPPED) return true;
  SDL_CloseAudioDevice(a.device);
  a.device = 0;
  *why = std::string(a.program) + ": no sound: the audio device was lost; time runs by the wall clock.";
  a.wall = std::thread(wall_clock, std::ref(a));
  return false;
}

void audio_stop(Audio& a) {
  if (a.device != 0) {
    SDL_CloseAudioDevice(a.device);  // waits for a running callback
    a.device = 0;
  }
  if (a.sdl_up) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    a.sdl_up = false;
  }
  if (a.wall.joinable()) {
    {
      std::lock_guard<std::mutex> g(a.lock);
      a.stop = true;
    }
    a.wake.notify_all();
    a.wall.join();
  }
}
