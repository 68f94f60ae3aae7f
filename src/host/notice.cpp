#include "host/notice.h"

#include <cstring>

void notice_set(Notice& n, const std::string& line) {
  std::string text = line;
  const char prefix[] = "vordane: ";
  if (text.compare(0, sizeof prefix - 1, prefix) == 0) text.erase(0, sizeof prefix - 1);
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  text = "  " + text;
  // Too long for the row: the detail in brackets goes (stderr has it whole).
  size_t open = text.find(" ("), close = text.find(')', open);
  if (text.size() > size_t(PC_COLUMNS) && open != std::string::npos && close != std::string::npos)
    text.erase(open, close + 1 - open);
  for (int c = 0; c < PC_COLUMNS; c++) {
    char ch = c < int(text.size()) ? text[size_t(c)] : ' ';
    n.cells[2 * c] = ch >= ' ' && ch < 127 ? uint8_t(ch) : uint8_t('?');
    n.cells[2 * c + 1] = NOTICE_ATTRIBUTE;
  }
  n.on = true;
}

void notice_cover(Notice& n, const Pc& pc, uint8_t* page) {
  // Shown from the program's first wait for a key: until then its screen,
  // and a question on it, may still be coming.
  if (!n.on || pc.top_row_held)
    n.shown = false;
  else if (pc.key_wait)
    n.shown = true;
  if (n.shown) std::memcpy(page, n.cells, sizeof n.cells);
}

bool notice_key(Notice& n) {
  if (!n.shown) return false;
  n.on = n.shown = false;
  return true;
}
