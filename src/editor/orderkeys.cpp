#include "editor/modes.h"
#include "editor/vordane.h"

void orderkey(Vordane&, uint16_t) {}
