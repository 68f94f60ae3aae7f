// A thread for the right chip of a two-chip card. The two chips are two
// pieces of hardware, each with its own queue of writes, so while the clock
// makes the left chip's samples on its own thread, this one makes the right
// chip's: the same samples, sooner, on a second core. Only whoever runs the
// clock as fast as it can asks for it (a render to a file); the card works
// alone otherwise. A job the thread has not begun when the caller has made
// its left chip the caller makes itself, so the thread gains where a core is
// free for it and costs little where none is; each side spins a few
// microseconds for the other, then sleeps.
//
// The thread works only on jobs given within one call of the clock, while
// the caller holds the CPU; a clock with right_lags set (pc/card.h) lets a
// job run on until the next catch-up, otherwise each catch-up ends its own.
// At any other time the right chip is the caller's alone, as without the
// thread.
#pragma once

#include <cstdint>

#include "pc/card.h"

// The processors this process may run on (its CPU set): a render starts
// the thread only when there are two or more.
int card_thread_cpus();

// Starts the thread for a card with two chips (with one or none it does
// nothing). The caller holds the CPU, or runs the clock itself.
void card_thread_start(Card& card);
// Ends it and waits for it; nothing when there is none.
void card_thread_stop(Card& card);

// For the card. card_thread_begin gives the thread the right chip's
// samples up to `upto` (the writes of its queue up to there, after those
// card_thread_now was given), or makes them `here`; card_thread_end waits
// for them, or makes them when the thread has not begun, and puts them in
// `frames`, a sample every other value from where the chip stood (or
// nowhere). A job begun ends the one before it.
void card_thread_now(CardThread& t, const CardWrite& w);
void card_thread_begin(CardThread& t, uint64_t upto, int16_t* frames, bool here);
void card_thread_end(CardThread& t);
