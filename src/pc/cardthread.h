// A thread for the right chip of a two-chip card. The two chips are two
// pieces of hardware, each with its own queue of writes, so while the clock
// makes the left chip's samples on its own thread, this one makes the right
// chip's: the same samples, sooner, on a second core. Only whoever runs the
// clock as fast as it can asks for it (a render to a file); the card works
// alone otherwise. While a render runs, each side waits for the other by
// spinning, since the other answers within microseconds; a thread that
// waits longer sleeps.
//
// The thread works only between card_thread_begin and card_thread_end,
// within one catch-up of the card, while the caller holds the CPU; at any
// other time the right chip is the caller's alone, as without the thread.
#pragma once

#include <cstdint>

#include "pc/card.h"

// Starts the thread for a card with two chips (with one or none it does
// nothing). The caller holds the CPU, or runs the clock itself.
void card_thread_start(Card& card);
// Ends it and waits for it; nothing when there is none.
void card_thread_stop(Card& card);

// For the card: the thread makes the right chip's samples up to `upto`
// (card_chip_catch_up), and card_thread_end waits for them and gives them,
// a sample each from where the chip stood.
void card_thread_begin(CardThread& t, uint64_t upto);
const int16_t* card_thread_end(CardThread& t);
