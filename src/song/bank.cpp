#include "editor/vordane.h"

void loadins(Vordane&) {}
void saveins(Vordane&) {}
