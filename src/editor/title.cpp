// The title a window may show. The program knows no window: it tells the PC
// what it calls itself, and a host that has a title bar reads it there.
#include "editor/vordane.h"

void telltitle(Vordane& v) {
  std::string title = v.musf.substr(namepart(v.musf));
  if (v.UNSAVED) title += " *";
  title += " \u2014 VORDANE";
  v.pc->title = title;
}
