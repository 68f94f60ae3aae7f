// A real FM chip board beside the PC: the card's register writes go to it
// over a serial line (the boards' three-byte pass-through layout) or the
// parallel port (ppdev), in the order and at the times the PC made them.
//
// The card hands each chip write to board_tap with the CPU held (the main
// flow or the timer handler); the tap only leaves out what the board
// already holds and queues the rest. A thread of the board's own drains
// the queue, so a slow line never holds up the sound or the program.
//
// Time: a write is due at the wall time its bus time falls on, the bus
// time being tied to the wall clock whenever the line is idle. Lag is how
// far behind its due time the oldest queued write is. Over BOARD_MAX_LAG
// behind, the queue keeps only the last write to each register, and the
// board is tied to the clock again: the lag stays bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "board/lpt.h"

enum BoardLine : uint8_t { BOARD_SERIAL, BOARD_LPT };

// What --opl names.
struct BoardSetup {
  BoardLine line;
  std::string device;
  int baud;   // serial
  bool duo;   // serial: the two-chip OPL3 board
  // Serial: opening the line resets the board's microcontroller, which
  // takes this long to listen; the writes meanwhile wait and go out at once.
  int settle_ms;
};

constexpr int BOARD_SETTLE_MS = 2000;

constexpr int BOARD_BAUD = 115200;
constexpr std::chrono::milliseconds BOARD_MAX_LAG{1000};
constexpr std::chrono::milliseconds BOARD_SHOWN_LAG{100};  // less is not worth telling
constexpr std::chrono::milliseconds BOARD_CLOSE_WAIT{2000};  // for the queue to drain at the end

// One register write for the board: bank = chip << 1 | register set, as
// the serial layout has it.
struct BoardWrite {
  uint64_t bus_ns;
  uint8_t bank;
  uint8_t reg;
  uint8_t value;
};

struct Board {
  BoardSetup setup;
  int fd;           // -1: not open
  BoardLpt lpt;     // the parallel port's calls
  int card_chips;   // of the card it listens to

  // The producer's side, under lock.
  std::mutex lock;
  std::condition_variable wake;
  std::deque<BoardWrite> queue;
  bool stop;
  bool busy;                 // the thread is sending what it took
  bool tied;                 // bus time is tied to the wall clock
  uint64_t tie_bus;
  std::chrono::steady_clock::time_point tie_wall;
  std::chrono::steady_clock::time_point line_free;  // the serial line has carried what it was given
  uint8_t held[4][256];      // what each bank's registers hold, as far as sent
  bool known[4][256];
  uint64_t taken;            // writes the card made to the chips sent
  uint64_t same;             // left out: the register held the value already
  uint64_t dropped;          // left out: overwritten while over a second behind
  bool dropped_told;
  bool failed;               // the line went away: nothing more is queued
  std::string failure;
  bool failure_told;

  bool done;                 // the thread has ended
  std::atomic<bool> give_up;  // board_close waited long enough: stop sending
  std::atomic<int64_t> lag_ns;  // the thread's last look
  std::thread thread;

  ~Board();  // closes it, should its owner not have
};

// Reads "serial:DEVICE[,BAUD][,opl2|duo]" or "lpt:/dev/parportN"; false with
// *why naming what is wrong.
bool board_parse(const std::string& text, BoardSetup* setup, std::string* why);

// Opens the device and starts the thread; false with *why (one line). The
// board listens to a card of `card_chips` chips: a one-chip board takes the
// left one, the duo each on its side.
bool board_open(Board& b, const BoardSetup& setup, int card_chips, std::string* why);
// The same through a given set of parallel-port calls (tests).
bool board_open_lpt(Board& b, const BoardSetup& setup, int card_chips, const BoardLpt& calls, std::string* why);
// Lets the queue drain for up to BOARD_CLOSE_WAIT, stops the thread and
// closes the device. Harmless on a board never opened.
void board_close(Board& b);

// The card's hook (Card::tap): data is the Board.
void board_tap(void* data, int chip, uint8_t reg, uint8_t value, uint64_t bus_ns);

// How far behind the board is, in milliseconds (0 when it keeps up).
int64_t board_lag_ms(const Board& b);
// Lag worth showing: "board 350 ms behind", or empty.
std::string board_lag_text(const Board& b);
// What the board has to say once (the line went away, writes dropped):
// true with one line each call until nothing is left.
bool board_news(Board& b, std::string* line);

// The three bytes of a write on the serial line.
void board_encode(const BoardWrite& w, uint8_t out[3]);
