// The pattern store and the song file as the editor keeps them: what the
// song layer could not keep is said on row 0 until the next key.
#include <cstdio>
#include <cstring>

#include "editor/vordane.h"

namespace {

void notsaved(Vordane& v) {
  char text[81];
  std::snprintf(text, sizeof text, "  Song not saved: %s", std::strerror(v.pc->dos_error));
  putnotice(v, text);
}

void notstored(Vordane& v) {
  char text[81];
  std::snprintf(text, sizeof text, "  Pattern %02X not stored: the pattern store is full", v.PAT & 127);
  putnotice(v, text);
}

}  // namespace

bool keeppattern(Vordane& v) {
  if (storepattern(v)) return true;
  notstored(v);
  return false;
}

bool savesong(Vordane& v) {
  SongSave r = savefile(v, *v.pc);
  if (!r.stored) notstored(v);
  switch (r.result) {
    case SAVE_NOORDER:
      putnotice(v, "  Song not saved: the order list is empty");
      return false;
    case SAVE_FAILED:
      notsaved(v);
      return false;
    case SAVE_CUT:
      if (r.stored) putnotice(v, "  Saved: only the first 64 order entries are kept");
      return true;
    case SAVE_DONE:
      break;
  }
  return true;
}
