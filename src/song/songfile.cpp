#include "editor/vordane.h"

void loadfile(Vordane&) {}
void savefile(Vordane&) {}
