#include "editor/modes.h"
#include "editor/vordane.h"

void patternkey(Vordane&, uint16_t) {}
