// Following the driver as it plays: which order entry, pattern and row it
// has read, and how many loops it has played. Runs on INT 1Ch, after the
// driver's reading of each tick, and reads the driver's state only.
//
// The driver's next reading depends on nothing but its order index, its read
// position and its tempo (ticks a row and beats a minute, which an effect may
// have changed), so the first time it stands where it has stood before at
// that tempo, the song repeats from there: one loop is done, and every later
// return there ends one more.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "driver/driver.h"
#include "tools/playing.h"

// A loop that has not come back after this many ticks (over an hour; the
// longest song the editor makes loops in under ten minutes) is taken as done.
constexpr uint32_t TRACK_MAXLOOP = 1u << 18;

struct Track {
  Driver* d;
  uint8_t LOOPS;   // loops to play
  int FADE;        // fade speed at the end of the last loop; -1: none

  uint32_t TICKS;     // ticks since play began
  uint32_t LOOPTICK;  // tick the last loop ended at
  uint16_t LASTWAIT;  // the driver's row wait after the last tick
  uint16_t LASTPOS;   // its read position before this tick
  uint16_t ROW;       // row of the pattern read last
  uint8_t DONE;       // loops played
  uint8_t REPEAT;     // 1 once the pair the song repeats at is known
  uint64_t REPAT;      // where it repeats, as trackat() gives it
  uint8_t CAPPED;     // 1 when a loop was ended by TRACK_MAXLOOP
  uint8_t FADING;     // 1 once the fade is started
  uint8_t ENDED;      // 1 when the song is over: frozen after the last loop, faded out, or stopped
  uint64_t REPSAMPLE; // the sample of the tick whose reading the song repeats from
  uint64_t ENDSAMPLE; // the sample of the tick the song ended at
  std::unordered_map<uint64_t, uint64_t> READS;  // the sample of every reading by where it left the driver, until the song repeats
};

// Hooks the track onto INT 1Ch of the driver's PC, for a song just started.
void track_start(Track& t, Driver& d, int loops, int fade);
void track_tick(void* data);  // the INT 1Ch handler; data is the Track
// The pattern number of the order entry the driver is at.
uint8_t track_pattern(const Track& t);

// Runs the first tick, at which the driver reads the first row (the CPU not
// held). False with *why when the song ended there: nothing plays.
bool track_first(Track& t, std::string* why);

// The song as the tools play it; stopping it stops the driver and uninstalls
// it. Its log loops from the tick the song repeats from to the tick it came
// back, when one loop without a fade was played.
Playing track_playing(Track& t);
