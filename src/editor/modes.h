// The four editing modes.
#pragma once

struct Vordane;

enum Mode { ORDERMODE, INSTRUMENTMODE, FIELDMODE, PATTERNMODE };

// Runs the modes, from order mode on, until the program leaves.
[[noreturn]] void runmodes(Vordane& v);
