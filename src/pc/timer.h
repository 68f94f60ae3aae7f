// Channel 0 of the programmable interval timer, which raises IRQ 0 (INT 08h)
// at every tick, and the machine clock that drives it.
#pragma once

struct Pc;

void timer_init(Pc& pc);
void timer_attach(Pc& pc);
