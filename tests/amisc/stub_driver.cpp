// Stands in for the FM driver until it links: no card.
#include "abmus/abmus.h"

void abmus_init(Abmus& d, Pc& pc) { d.pc = &pc; }
int detect_scard(Abmus&) { return 0; }
