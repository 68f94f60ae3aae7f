// The bank's directory and the song file name.
#include <algorithm>
#include <cstring>

#include "editor/vordane.h"

void setupfiles(Vordane& v) { v.insf = pc_dos_program_dir(*v.pc); }

size_t namepart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string cutextension(const char* name) {
  std::string s = name;
  // The extension follows the last dot of the name part; a leading dot
  // belongs to the name (".song" is a name, not an extension).
  size_t dot = s.rfind('.');
  if (dot != std::string::npos && dot > namepart(s)) s.erase(dot);
  return s;
}

void titlefile(Vordane& v, const char* name) {
  v.musf = cutextension(name);
  size_t part = namepart(v.musf);
  std::memset(v.titlebar + 66, ' ', 8);
  size_t shown = std::min<size_t>(v.musf.size() - part, 8);
  std::memcpy(v.titlebar + 66, v.musf.data() + part, shown);
}
