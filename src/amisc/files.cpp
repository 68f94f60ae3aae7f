// The bank's directory and the song file name.
#include <algorithm>
#include <cstring>

#include "editor/vordane.h"

void setupfiles(Vordane& v) { v.insf = pc_dos_program_dir(*v.pc); }

void titlefile(Vordane& v, const char* name) {
  v.musf = name;
  size_t slash = v.musf.rfind('/');
  size_t part = slash == std::string::npos ? 0 : slash + 1;
  // The extension follows the last dot of the name part; a leading dot
  // belongs to the name (".song" is a name, not an extension).
  size_t dot = v.musf.rfind('.');
  if (dot != std::string::npos && dot > part) v.musf.erase(dot);
  std::memset(v.titlebar + 66, ' ', 8);
  size_t shown = std::min<size_t>(v.musf.size() - part, 8);
  std::memcpy(v.titlebar + 66, v.musf.data() + part, shown);
}
