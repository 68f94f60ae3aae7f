// Rendering a started song to a sound file, as fast as the chip allows; with
// stems, each voice to a file of its own beside it.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tools/playing.h"

constexpr int RENDER_CHIP_RATE = 49716;  // the chip's rate as a file states it
constexpr int RENDER_MIN_RATE = 1000;
constexpr int RENDER_MAX_RATE = 384000;

// The libsndfile format a file name's ending asks for (.wav, .flac); false
// for any other.
bool soundformat(const std::string& path, int* format);

// The file of voice v's stem: OUT less its extension, ".vNN", the extension
// ("OUT.wav" gives "OUT.v07.wav").
std::string stempath(const std::string& path, int voice);

// Runs the PC from where it stands until the play has ended (a song from
// its first reading on, a log from its start), writing stereo 16-bit frames
// to path at the chip's rate, or at `rate` (resampled) when it is not 0,
// then stops the play. With `stems`, every voice that sounds in the play and
// is not left out of the mix gets a file of its own too (stempath), each
// voice on its speaker(s) as in the mix, and *stems the voices written: at
// the chip's rate the stems add up to the mix wherever it does not clip.
// Files are safe files, renamed over their paths when all are complete; on
// failure, or when *stop is set, nothing is left behind. Expects the CPU not
// to be held. `threads`: 2 makes a two-chip card's right chip on a thread
// of its own (not with stems), 1 both on the caller's, 0 as the process's
// CPU set allows. Returns the frames written, or -1 with *why.
long long render(Pc& pc, const Playing& p, const std::string& path, int rate,
                 const volatile std::sig_atomic_t* stop, std::string* why, std::vector<int>* stems = nullptr,
                 int threads = 0);
