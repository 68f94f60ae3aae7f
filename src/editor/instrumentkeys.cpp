#include "editor/modes.h"
#include "editor/vordane.h"

void instrumentkey(Vordane&, uint16_t) {}
