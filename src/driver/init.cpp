// The driver's state at program load.
#include "driver/inner.h"

void driver_init(Driver& d, Pc& pc) {
  d = Driver{};
  d.pc = &pc;
  d.BMUSON = 1;
  // Voice mode 0 never reaches a writer; a harmless one stands there anyway.
  d.EVENW = out_none;
  d.ODDW = out_none;
}
