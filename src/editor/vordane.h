// The running editor: the state of every module of the program, and its
// entry point.
#pragma once

#include <memory>

#include "driver/driver.h"
#include "screen/screen.h"
#include "editor/editor.h"
#include "editor/keep.h"
#include "pc/pc.h"
#include "song/song.h"

// One instance per running program; tests build fresh ones.
struct Vordane : Song, Editor, Screen, Keep {
  Pc* pc;
  Driver bmus;
};

// A program on the PC as start-up leaves it before any file is read: the
// driver's state at load (not installed), the buffers, the empty song. The
// tools and the tests begin from it.
std::unique_ptr<Vordane> newprogram(Pc& pc);

// Thrown by leave once the program has said its last word.
struct VordaneExit {};

// The program: runs on the given PC with its command-line arguments (the
// program name first) until it leaves or the PC is switched off. Returns the
// exit code, 0 on every way out. Expects the CPU to be held by the caller.
int vordane_main(Pc& pc, int argc, char** argv);
