// The browser host: the PC on a web page.
//
// Threads (the page's workers): the program runs on one, the clock on
// another, a WAV render on a third; the page's own thread draws, takes the
// keys and keeps the files. The page's thread never waits for the CPU: it
// reads the screen from a copy that the program (each time it waits for a
// key) and the clock (after each block of samples) make under the CPU lock.
//
// Sound: the clock keeps a ring of frames filled ahead of what the page's
// audio worklet has played; the worklet reads the ring straight from the
// program's memory. Until the worklet plays, time runs by the wall clock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "pc/pc.h"

constexpr int WEB_RATE = 49716;              // the chip's rate; the browser resamples
constexpr size_t WEB_RING_FRAMES = 8192;     // a power of two
constexpr uint64_t WEB_RING_AHEAD = 4096;    // frames kept ahead: 82 ms, no gaps on one core (bench/web_ring.py)
constexpr size_t WEB_CLOCK_BLOCK = 512;      // frames made under one take of the CPU
constexpr int WEB_CLOCK_STEP_MS = 10;        // how often the clock looks
constexpr int WEB_WALL_MAX_LAG_MS = 100;     // a longer stall is skipped, not replayed

// Frames on their way to the worklet. The worklet reads `written` and the
// frames and writes `played`; the clock the other way round.
struct WebRing {
  std::atomic<uint64_t> written;  // frames put in since the page opened
  std::atomic<uint64_t> played;   // frames taken out
  int16_t frames[WEB_RING_FRAMES * 2];  // stereo, at index frame % WEB_RING_FRAMES
};
static_assert(sizeof(std::atomic<uint64_t>) == 8, "the worklet reads the counters as 64-bit words");

enum WebRenderState { WEB_RENDER_NONE, WEB_RENDER_RUNNING, WEB_RENDER_DONE, WEB_RENDER_FAILED };

// A WAV render: the program on a PC of its own, in virtual time.
struct WebRender {
  std::thread thread;
  std::atomic<int> state;
  CardKind card;
  std::string song;  // the song file (a copy: nothing of the user's is opened)
  std::string wav;   // where the WAV goes
  std::string why;   // when it failed
  uint64_t frames;   // frames written
};

struct Web {
  HostOptions o;
  std::unique_ptr<Pc> pc;
  std::thread program;
  std::thread clock;

  std::mutex lock;  // guards what follows, up to last_words
  std::condition_variable wake;
  std::vector<uint16_t> script;  // keys of the test interface, one for each read
  size_t script_next;
  bool waiting;  // the program waits for a key and has none
  bool off;      // the page switched the PC off
  bool ended;    // the program has returned
  int code;      // its exit code
  std::string last_words;  // what it printed

  std::atomic<bool> stop;   // the clock ends
  std::atomic<bool> audio;  // the worklet plays: the ring paces the clock
  std::atomic<uint64_t> ahead;  // frames kept ahead, WEB_RING_AHEAD unless measured
  WebRing ring;

  std::mutex screen_lock;
  uint8_t screen[PC_PAGE_SIZE];  // the page as last copied
  uint64_t screen_count;         // copies made
  uint8_t shown[PC_PAGE_SIZE];   // the page thread's own copy
  uint64_t shown_count;
  std::string dump;

  WebRender render;
  PcAnswer answer;  // the page's thread's: the last answer taken
  bool notes_by_place = false;  // the page's note-keys=position
};

// A host with no PC yet.
void web_init(Web& w);

// Makes a PC with `card` and starts the program on it with the one argument
// `song`, and the clock. The program must not be running.
void web_start(Web& w, const std::string& song, CardKind card);

// A key pressed on the page: into the BIOS buffer at once.
void web_key(Web& w, uint16_t code, uint8_t place = 0);
// The page asks the program (PcAsk); an answer once taken is in `answer`.
void web_ask(Web& w, int what);
bool web_take_answer(Web& w, int what);
// Keys of the test interface: each delivered when the program next reads a
// key, as a key script delivers them.
void web_script(Web& w, const uint16_t* codes, size_t n);
// True until the program has read every key given to it and waits for the
// next (or has ended).
bool web_busy(Web& w);
bool web_ended(Web& w);

// Switches the PC off: the program ends at its next wait.
void web_switch_off(Web& w);
// Once the program has ended: stops the clock and joins both threads.
void web_finish(Web& w);

// Copies the visible page for the page's thread (program and clock threads).
void web_copy_screen(Web& w);
// The page's thread takes the latest copy into `shown`; true when it is new.
bool web_take_screen(Web& w);
// The screen dump of the latest copy.
const std::string& web_dump(Web& w);

// The clock's thread (clock.cpp).
void web_clock_run(Web& w);

// Starts a render of the song file `song` to the WAV file `wav` on `card`:
// the song from the first order entry until it comes back to a place it has
// played. Returns false when one is running.
bool web_render_start(Web& w, const std::string& song, const std::string& wav, CardKind card);
// WEB_RENDER_DONE or _FAILED once it has ended; the thread is then joined.
int web_render_poll(Web& w);
