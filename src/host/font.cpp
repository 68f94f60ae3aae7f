// Console fonts (PSF1 and PSF2, 8 x 8, with a Unicode table) to the glyphs
// of code page 437.
#include "host/font.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "host/host.h"

const char* const FONT_FILES[] = {
    "/usr/share/consolefonts/Uni2-VGA8.psf.gz",
    "/usr/share/consolefonts/Uni1-VGA8.psf.gz",
    "/usr/share/consolefonts/Lat15-VGA8.psf.gz",
};
const size_t FONT_FILE_COUNT = sizeof FONT_FILES / sizeof FONT_FILES[0];

namespace {

constexpr uint8_t PSF1_MAGIC[2] = {0x36, 0x04};
constexpr uint8_t PSF1_MODE512 = 0x01;
constexpr uint8_t PSF1_MODEHASTAB = 0x02;
constexpr uint8_t PSF1_MODESEQ = 0x04;
constexpr uint16_t PSF1_SEPARATOR = 0xFFFF;
constexpr uint16_t PSF1_STARTSEQ = 0xFFFE;

constexpr uint8_t PSF2_MAGIC[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t PSF2_HAS_UNICODE_TABLE = 0x01;
constexpr size_t PSF2_HEADER = 32;
constexpr uint8_t PSF2_SEPARATOR = 0xFF;
constexpr uint8_t PSF2_STARTSEQ = 0xFE;

// Glyphs the fonts we look for lack, drawn for this program.
struct OwnGlyph {
  uint8_t ch;
  uint8_t rows[FONT_HEIGHT];
};

const OwnGlyph OWN_GLYPHS[] = {
    {0x10, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // right-pointing pointer
    {0x11, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // left-pointing pointer
    {0x9E, {0xF0, 0x88, 0x88, 0xF4, 0x8E, 0x84, 0x85, 0x82}},  // peseta
    {0xA9, {0x00, 0x00, 0x00, 0xFE, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not
    {0xEC, {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00}},  // infinity
    {0xEF, {0x00, 0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {0xF0, {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00}},  // identical to
};

uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Gives glyph g of the font to every character of code page 437 that shows
// code point u and has no glyph yet.
void take_glyph(Font& f, const uint8_t* glyph, char32_t u) {
  for (int c = 0; c < 256; c++) {
    if (cp437[c] != u || f.has[c]) continue;
    std::memcpy(f.glyph[c], glyph, FONT_HEIGHT);
    f.has[c] = true;
  }
}

bool take_psf1(Font& f, const uint8_t* data, size_t size) {
  if (size < 4) return false;
  uint8_t mode = data[2];
  if (data[3] != FONT_HEIGHT || !(mode & (PSF1_MODEHASTAB | PSF1_MODESEQ))) return false;
  size_t glyphs = mode & PSF1_MODE512 ? 512 : 256;
  size_t table = 4 + glyphs * FONT_HEIGHT;
  if (table > size) return false;
  size_t g = 0;
  bool in_sequence = false;
  for (size_t p = table; p + 2 <= size && g < glyphs; p += 2) {
    uint16_t u = uint16_t(data[p] | data[p + 1] << 8);
    if (u == PSF1_SEPARATOR) {
      g++;
      in_sequence = false;
    } else if (u == PSF1_STARTSEQ) {
      in_sequence = true;  // combining sequences show no character of ours
    } else if (!in_sequence) {
      take_glyph(f, data + 4 + g * FONT_HEIGHT, u);
    }
  }
  return true;
}

// One UTF-8 code point at data[*p]; malformed bytes are skipped one by one
// and give 0xFFFD, which no character of ours shows.
char32_t next_utf8(const uint8_t* data, size_t size, size_t* p) {
  uint8_t b = data[(*p)++];
  int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (b >= 0x80 && more == 0) return 0xFFFD;
  if (b >= 0xF8) return 0xFFFD;
  char32_t u = more == 0 ? b : b & (0x3F >> more);
  for (int i = 0; i < more; i++) {
    if (*p >= size || (data[*p] & 0xC0) != 0x80) return 0xFFFD;
    u = u << 6 | (data[(*p)++] & 0x3F);
  }
  return u;
}

bool take_psf2(Font& f, const uint8_t* data, size_t size) {
  if (size < PSF2_HEADER) return false;
  uint32_t header = le32(data + 8), flags = le32(data + 12), length = le32(data + 16);
  uint32_t charsize = le32(data + 20), height = le32(data + 24), width = le32(data + 28);
  if (!(flags & PSF2_HAS_UNICODE_TABLE) || width != 8 || height != FONT_HEIGHT || charsize != FONT_HEIGHT)
    return false;
  if (header < PSF2_HEADER || header > size || length > (size - header) / FONT_HEIGHT) return false;
  size_t table = header + size_t(length) * FONT_HEIGHT;
  size_t g = 0;
  bool in_sequence = false;
  for (size_t p = table; p < size && g < length;) {
    if (data[p] == PSF2_SEPARATOR) {
      p++;
      g++;
      in_sequence = false;
    } else if (data[p] == PSF2_STARTSEQ) {
      p++;
      in_sequence = true;
    } else {
      char32_t u = next_utf8(data, size, &p);
      if (!in_sequence) take_glyph(f, data + header + g * FONT_HEIGHT, u);
    }
  }
  return true;
}

}  // namespace

void font_clear(Font& f) {
  std::memset(f.glyph, 0, sizeof f.glyph);
  std::memset(f.has, 0, sizeof f.has);
}

bool font_take_psf(Font& f, const uint8_t* data, size_t size) {
  if (size >= 2 && std::memcmp(data, PSF1_MAGIC, 2) == 0) return take_psf1(f, data, size);
  if (size >= 4 && std::memcmp(data, PSF2_MAGIC, 4) == 0) return take_psf2(f, data, size);
  return false;
}

bool font_read_file(Font& f, const char* path) {
  gzFile z = gzopen(path, "rb");  // reads plain files as they are
  if (z == nullptr) return false;
  std::vector<uint8_t> data(FONT_MAX_FILE + 1);
  size_t size = 0;
  for (;;) {
    int n = gzread(z, data.data() + size, unsigned(data.size() - size));
    if (n < 0) {
      gzclose(z);
      return false;
    }
    if (n == 0) break;
    size += size_t(n);
    if (size > FONT_MAX_FILE) {
      gzclose(z);
      return false;
    }
  }
  gzclose(z);
  return font_take_psf(f, data.data(), size);
}

void font_take_builtin(Font& f) {
  for (const OwnGlyph& g : OWN_GLYPHS) {
    if (f.has[g.ch]) continue;
    std::memcpy(f.glyph[g.ch], g.rows, FONT_HEIGHT);
    f.has[g.ch] = true;
  }
}

int font_load(Font& f) {
  font_clear(f);
  int read = 0;
  for (size_t i = 0; i < FONT_FILE_COUNT; i++)
    if (font_read_file(f, FONT_FILES[i])) read++;
  font_take_builtin(f);
  return read;
}
