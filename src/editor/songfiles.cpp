// The pattern store and the song file as the editor keeps them: what the
// song layer could not keep is said on row 0 until the next key.
#include <cstdio>
#include <cstring>

#include "editor/vordane.h"

namespace {

void notsaved(Vordane& v) {
  char text[81];
  std::snprintf(text, sizeof text, "  Song not saved: %s", pc_dos_reason(v.pc->dos_error).c_str());
  putnotice(v, text);
}

std::string filename(const std::string& path) { return path.substr(namepart(path)); }

// Entries behind the first end of the order list: a song file holds none.
bool pastend(const Vordane& v) {
  int end = 0;
  while (end < 128 && v.ord[end] != 255) end++;
  for (int i = end; i < 128; i++)
    if (v.ord[i] != 255) return true;
  return false;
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
  // Another program, or another editor on the same song, may have written
  // the file since this one read or saved it.
  if (orderlength(v) > 0 && v.ondisk.taken && !samefile(stampfile(*v.pc, v.musf), v.ondisk) &&
      !ask(v, ("  Song changed " + v.pc->other_writers + ". Save over it?").c_str()))
    return false;
  SongSave r = savefile(v, *v.pc);
  if (!r.stored) notstored(v);
  switch (r.result) {
    case SAVE_NOCOPY: {
      char text[81];
      std::snprintf(text, sizeof text, "  Song not saved: the old file could not be kept as .bak: %s",
                    pc_dos_reason(v.pc->dos_error).c_str());
      putnotice(v, text);
      return false;
    }
    case SAVE_NOORDER:
      putnotice(v, "  Song not saved: the order list is empty");
      return false;
    case SAVE_FAILED:
      notsaved(v);
      return false;
    case SAVE_CUT:
      if (r.stored) putnotice(v, "  Saved: only the first 64 order entries are kept");
      break;
    case SAVE_DONE:
      break;
  }
  if (r.stored && pastend(v)) waitnotice(v, "  Saved: the order entries after the list's end are not kept");
  if (r.kept) waitnotice(v, "  Saved: the old file is kept as " + filename(v.musf) + ".bak");
  return true;
}

void tellsong(Vordane& v, LoadResult r) {
  if (r == LOAD_DONE && v.TRAILERBAD)
    v.waiting.push_back("  Song's trailer damaged: its effects and tempo not read; F10 saves without them");
  std::string why;
  if (r == LOAD_UNREADABLE)
    why = pc_dos_reason(v.pc->dos_error);
  else if (r == LOAD_NOTSONG)
    why = "not a song file";
  else
    return;
  v.waiting.push_back("  Song not loaded: " + why + "; F10 keeps the file as " + filename(v.musf) + ".bak");
}

void tellbank(Vordane& v, BankRead r) {
  switch (r) {
    case BANK_UNREADABLE:
      v.waiting.push_back("  Bank not read: " + pc_dos_reason(v.BANKERROR) + "; changes to it are not saved");
      break;
    case BANK_DAMAGED:
      v.waiting.push_back("  Bank not read: it holds no whole instrument; changes to it are not saved");
      break;
    case BANK_MENDED:
      v.waiting.push_back("  Bank's count mended: " + std::to_string(v.NOIS) + " instruments; the old file kept as .bak");
      break;
    case BANK_READ:
    case BANK_MADE:
      break;
  }
}

std::string bankreason(Vordane& v) {
  if (v.BANKBUSY) return "in use by another editor";
  if (v.BANKBAD) return "it could not be read at start";
  return pc_dos_reason(v.pc->dos_error);
}

void waitnotice(Vordane& v, const std::string& text) {
  v.waiting.push_back(text);
  if (!v.NOTICE) nextnotice(v);
}

void nextnotice(Vordane& v) {
  if (v.waiting.empty() || v.NOTICE) return;
  std::string text = v.waiting.front();
  v.waiting.erase(v.waiting.begin());
  putnotice(v, text.c_str());
}
