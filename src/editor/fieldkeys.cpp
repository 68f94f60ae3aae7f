#include "editor/modes.h"
#include "editor/vordane.h"

void fieldkey(Vordane&, uint16_t) {}
