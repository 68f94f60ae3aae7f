// The driver's state at program load.
#include "abmus/driver.h"

void abmus_init(Abmus& d, Pc& pc) {
  d = Abmus{};
  d.pc = &pc;
  d.BMUSON = 1;
  // Voice mode 0 never reaches a writer; a harmless one stands there anyway.
  d.EVENW = out_none;
  d.ODDW = out_none;
}
