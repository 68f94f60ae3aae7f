#include "editor/vordane.h"

void compilesong(Vordane&) {}
