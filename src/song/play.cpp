/*
 * Play and trace calls that do nothing and leave their arguments untouched.
 */
#include "editor/vordane.h"

void playwhole(Vordane&) {}
void playpattern(Vordane&) {}
void playorder(Vordane&) {}
void playsong(Vordane&, uint8_t) {}
void traceint(void*) {}
