#include "cli/shown.h"

#include <cstdint>
#include <cstdio>

namespace cli {

namespace {

// The length of the UTF-8 sequence at s[i] when it is valid and encodes a
// printable character (not C0, DEL or C1 controls), else 0.
size_t printable(const std::string& s, size_t i) {
  uint8_t c = uint8_t(s[i]);
  if (c >= 0x20 && c < 0x7F) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; k++) {
    uint8_t b = uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp >= 0x80 && cp < 0xA0) return 0;  // C1 controls: 0x9B begins a sequence on some terminals
  return n;
}

}  // namespace

std::string shown(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = printable(text, i);
    if (n) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(text[i])));
    out += hex;
    i++;
  }
  return out;
}

}  // namespace cli
