// From a note to its first sound: the editor on a PC whose clock runs in
// blocks of 256 frames at the pace of the audio device, as the device's
// callback runs it. Each trial waits a random moment, gives the program a
// note and times how long until a block with the note's sound is done (the
// moment the block would go to the device):
//   key   the note key "n", pushed as a host pushes a key
//   midi  MIDI note 69, pushed as the MIDI input's callback pushes it
//   jack  MIDI note 69 sent through a JACK server to the port VORDANE (when
//         a server runs)
// Prints the median, the 90th percentile and the largest, in milliseconds.
// Usage: midi_latency [TRIALS]
#include <RtMidi.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "editor/vordane.h"
#include "host/audio.h"
#include "host/midi/input.h"
#include "screen/keycodes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LOUD = 1000;  // a sample past this is the note's sound

struct Bench {
  Pc pc;
  std::atomic<bool> stop{false};
  std::atomic<bool> loud{false};
  std::atomic<int64_t> loud_at{0};  // ns since the epoch of Clock, when the first loud block was done
};

int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The device's callback: a block every 256 frames' time.
void run_clock(Bench& b) {
  int16_t block[2 * AUDIO_FRAMES];
  auto period = std::chrono::nanoseconds(int64_t(AUDIO_FRAMES * 1e9 / PC_SAMPLE_RATE));
  auto next = Clock::now();
  while (!b.stop) {
    pc_clock(b.pc, AUDIO_FRAMES, block);
    bool loud = std::any_of(block, block + 2 * AUDIO_FRAMES, [](int16_t s) { return s > LOUD || s < -LOUD; });
    if (loud && !b.loud.exchange(true)) b.loud_at = now_ns();
    if (!loud) b.loud = false;
    next += period;
    std::this_thread::sleep_until(next);
  }
}

// Waits until the sound has died away for a while.
void await_silence(Bench& b) {
  for (int quiet = 0; quiet < 20;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    quiet = b.loud ? 0 : quiet + 1;
  }
}

struct Figures {
  const char* name;
  std::vector<double> ms;
  int missed;  // trials whose sound was not told apart from the one before
};

void print(Figures& f) {
  if (f.ms.empty()) return;
  std::sort(f.ms.begin(), f.ms.end());
  std::printf("%-5s %3zu trials: median %.2f ms, 90th percentile %.2f ms, largest %.2f ms (%d not timed)\n", f.name,
              f.ms.size(), f.ms[f.ms.size() / 2], f.ms[f.ms.size() * 9 / 10], f.ms.back(), f.missed);
}

}  // namespace

int main(int argc, char** argv) {
  int trials = argc > 1 ? std::atoi(argv[1]) : 100;
  std::string dir = std::filesystem::temp_directory_path() / ("vordane-latency-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("VORDANE_DIR", dir.c_str(), 1);

  auto b = std::make_unique<Bench>();
  pc_init(b->pc, CARD_SBPRO, PcHost{[](void* h, PcWait w) { pc_wait_threaded(*static_cast<Pc*>(h), w); }, &b->pc});
  std::thread program([&] {
    std::string song = dir + "/SONG";
    char name[] = "vordane";
    char* args[] = {name, song.data(), nullptr};
    pc_cpu_take(b->pc);
    vordane_main(b->pc, 2, args);
    pc_cpu_give(b->pc);
  });
  std::thread clock(run_clock, std::ref(*b));
  MidiInput midi;
  std::string why;
  bool jack = midi_start(midi, b->pc, "", &why) && !midi.ports.empty();
  std::unique_ptr<RtMidiOut> out;
  if (jack) {
    try {
      out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "latency");
      for (unsigned i = 0; i < out->getPortCount() && !out->isPortOpen(); i++)
        if (out->getPortName(i) == "VORDANE:VORDANE") out->openPort(i);
      if (!out->isPortOpen()) out.reset();
    } catch (const RtMidiError&) {
      out.reset();
    }
  }

  // The bank's Piano into instrument 0; order mode sounds the notes.
  for (uint16_t key : {KEY_F2, KEY_BACKSPACE, KEY_ENTER, KEY_F3}) pc_pushkey(b->pc, key);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  Figures figures[3] = {{"key", {}, 0}, {"midi", {}, 0}, {"jack", {}, 0}};
  std::mt19937 random(1);
  for (int t = 0; t < trials; t++) {
    for (int way = 0; way < 3; way++) {
      if (way == 2 && !out) continue;
      await_silence(*b);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
      int64_t sent = now_ns();
      if (way == 0) {
        pc_pushkey(b->pc, 0x316E);  // "n": A of octave 4
      } else if (way == 1) {
        pc_pushnote(b->pc, PcNote{69, 100});
      } else {
        std::vector<unsigned char> on = {0x90, 69, 100};
        out->sendMessage(&on);
      }
      auto give_up = Clock::now() + std::chrono::seconds(1);
      while (!b->loud && Clock::now() < give_up) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (b->loud && b->loud_at >= sent)
        figures[way].ms.push_back(double(b->loud_at - sent) / 1e6);
      else
        figures[way].missed++;
      pc_pushkey(b->pc, 0x0B30);  // "0": every voice silent
    }
  }
  for (Figures& f : figures) print(f);
  if (!out) std::printf("jack: no JACK server (%s)\n", why.empty() ? "or no port" : why.c_str());

  pc_switch_off(b->pc);
  program.join();
  midi_stop(midi);
  b->stop = true;
  clock.join();
  std::filesystem::remove_all(dir);
  return 0;
}
