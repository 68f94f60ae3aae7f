#include "tools/banktext.h"

#include <cstring>

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool fail(BankText& b, size_t line, const char* why) {
  b.line = line;
  b.error = why;
  return false;
}

}  // namespace

bool banktext(const std::string& text, BankText& b) {
  b.size = 2;
  b.NOIS = 0;
  b.line = 0;
  b.error.clear();
  size_t pos = 0, line = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(pos, end - pos);
    pos = end + 1;
    line++;
    size_t hash = l.find('#');
    if (hash != std::string::npos) l.resize(hash);

    size_t i = 0;
    while (i < l.size() && blank(l[i])) i++;
    if (i == l.size()) continue;
    size_t name_start = i;
    while (i < l.size() && !blank(l[i])) i++;
    size_t name_len = i - name_start;
    if (name_len > 8) return fail(b, line, "name longer than 8 characters");
    for (size_t k = name_start; k < i; k++)
      if (uint8_t(l[k]) < 0x21 || uint8_t(l[k]) > 0x7E) return fail(b, line, "name is not printable ASCII");
    if (b.NOIS == BANK_MAX) return fail(b, line, "more than 1666 instruments");

    uint8_t* rec = b.file + b.size;
    std::memset(rec, ' ', 8);
    std::memcpy(rec, l.data() + name_start, name_len);
    for (int n = 0; n < 11; n++) {
      while (i < l.size() && blank(l[i])) i++;
      if (i + 2 > l.size() || hexdigit(l[i]) < 0 || hexdigit(l[i + 1]) < 0 ||
          (i + 2 < l.size() && !blank(l[i + 2])))
        return fail(b, line, "expected 11 bytes of two hex digits");
      rec[8 + n] = uint8_t(hexdigit(l[i]) << 4 | hexdigit(l[i + 1]));
      i += 2;
    }
    while (i < l.size() && blank(l[i])) i++;
    if (i != l.size()) return fail(b, line, "more than 11 bytes");

    // The browser and the store rely on the order the editor keeps.
    if (b.NOIS > 0) {
      int c = std::memcmp(rec - BANK_RECORD, rec, 8);
      if (c == 0) return fail(b, line, "name given twice");
      if (c > 0) return fail(b, line, "names not sorted");
    }
    b.NOIS++;
    b.size += BANK_RECORD;
  }
  if (b.NOIS == 0) return fail(b, line, "no instruments");
  b.file[0] = uint8_t(b.NOIS & 0xFF);
  b.file[1] = uint8_t(b.NOIS >> 8);
  return true;
}
