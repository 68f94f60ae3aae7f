// VGM files, read and written.
#include "formats/vgm.h"

#include <cstring>

namespace {

// The chip clocks of the header, for saying which chips a file drives.
struct VgmChip {
  uint16_t at;
  const char* name;
};

const VgmChip CHIPS[] = {
    {0x0C, "SN76489"},  {0x10, "YM2413"},   {0x2C, "YM2612"},   {0x30, "YM2151"},   {0x38, "Sega PCM"},
    {0x40, "RF5C68"},   {0x44, "YM2203"},   {0x48, "YM2608"},   {0x4C, "YM2610"},   {0x50, "YM3812"},
    {0x54, "YM3526"},   {0x58, "Y8950"},    {0x5C, "YMF262"},   {0x60, "YMF278B"},  {0x64, "YMF271"},
    {0x68, "YMZ280B"},  {0x6C, "RF5C164"},  {0x70, "PWM"},      {0x74, "AY8910"},   {0x80, "GameBoy DMG"},
    {0x84, "NES APU"},  {0x88, "MultiPCM"}, {0x8C, "uPD7759"},  {0x90, "OKIM6258"}, {0x98, "OKIM6295"},
    {0x9C, "K051649"},  {0xA0, "K054539"},  {0xA4, "HuC6280"},  {0xA8, "C140"},     {0xAC, "K053260"},
    {0xB0, "Pokey"},    {0xB4, "QSound"},   {0xB8, "SCSP"},     {0xC0, "WonderSwan"}, {0xC4, "VSU"},
    {0xC8, "SAA1099"},  {0xCC, "ES5503"},   {0xD0, "ES5506"},   {0xD8, "X1-010"},   {0xDC, "C352"},
    {0xE0, "GA20"},
};

// The OPL2 family, in the order a part is taken: the command of the first
// chip of each (the second chip's is 0x50 more) and its clock's place.
struct OplKind {
  uint8_t command;
  uint16_t clock;
  const char* name;
};
const OplKind KINDS[] = {
    {0x5A, 0x50, "YM3812"}, {0x5B, 0x54, "YM3526"}, {0x5C, 0x58, "Y8950"}, {0x5E, 0x5C, "YMF262"}};
constexpr uint8_t OPL3_PORT0 = 0x5E, OPL3_PORT1 = 0x5F;
constexpr uint32_t OPL3_CLOCK = 14318180;  // four times a YM3812's: the same rate


// Bytes of a command by its first byte, 0 when its length is not known.
// Data blocks (0x67) carry their own length.
size_t command_length(uint8_t c, uint32_t version) {
  if (c >= 0x70 && c <= 0x8F) return 1;
  if (c >= 0x30 && c <= 0x3F) return 2;
  if (c >= 0x40 && c <= 0x4E) return version >= 0x160 ? 3 : 2;
  if (c == 0x4F || c == 0x50) return 2;
  if (c >= 0x51 && c <= 0x5F) return 3;
  if (c >= 0xA0 && c <= 0xBF) return 3;
  if (c >= 0xC0 && c <= 0xDF) return 4;
  if (c >= 0xE0) return 5;
  switch (c) {
    case 0x61: return 3;
    case 0x62:
    case 0x63:
    case 0x66: return 1;
    case 0x64: return 4;
    case 0x68: return 12;
    case 0x90:
    case 0x91:
    case 0x95: return 5;
    case 0x92: return 6;
    case 0x93: return 11;
    case 0x94: return 2;
    default: return 0;
  }
}

// What a YM3526 or Y8950 register means to a YM3812: the same write, a
// masked one, or nothing (the test register, the waveform selects the
// older chips lack, and the Y8950's sample and port registers).
bool kindred(uint8_t* reg, uint8_t* value) {
  uint8_t r = *reg;
  if (r == 0x01 || r == 0x07 || (r >= 0x09 && r <= 0x1F) || r >= 0xE0) return false;
  if (r == 0x08) *value &= 0xC0;
  return true;
}

// What a YMF262 write in OPL2 mode is on a YM3812: the OPL3 offers its
// waveforms whatever 0x01 says, so the YM3812's waveform select stays on;
// it has no CSM.
bool opl3_first_set(uint8_t* reg, uint8_t* value) {
  if (*reg == 0x01) *value |= 0x20;
  if (*reg == 0x08) *value &= 0x40;
  return true;
}

// The UTF-16LE string at p, up to its zero or `end`, as UTF-8.
std::string utf8(const uint8_t* p, const uint8_t* end, const uint8_t** next) {
  std::string s;
  auto put = [&](uint32_t cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | cp >> 6);
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | cp >> 12);
      s += char(0x80 | (cp >> 6 & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | cp >> 18);
      s += char(0x80 | (cp >> 12 & 0x3F));
      s += char(0x80 | (cp >> 6 & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  };
  while (end - p >= 2) {
    uint32_t u = opllog_le16(p);
    p += 2;
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && end - p >= 2 && opllog_le16(p) >= 0xDC00 && opllog_le16(p) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (opllog_le16(p) - 0xDC00);
      p += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = 0xFFFD;
    }
    put(u);
  }
  *next = p;
  return s;
}

// The GD3 tag's fields, when the bytes at `at` are one: its strings cut at
// the end of the file, missing ones empty.
std::vector<std::string> gd3_fields(const uint8_t* data, uint64_t at, uint64_t size) {
  std::vector<std::string> f;
  if (at + 12 > size || std::memcmp(data + at, "Gd3 ", 4) != 0) return f;
  uint64_t end = at + 12 + uint64_t(opllog_le32(data + at + 8));
  if (end > size) end = size;
  const uint8_t* p = data + at + 12;
  for (int i = 0; i < VGM_TAG_FIELDS; i++) f.push_back(utf8(p, data + end, &p));
  return f;
}

std::string hex(unsigned v, int digits) {
  static const char H[] = "0123456789ABCDEF";
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; i--, v >>= 4) s[size_t(i)] = H[v & 15];
  return s;
}

void utf16(std::vector<uint8_t>& b, const std::string& s) {
  size_t i = 0;
  auto unit = [&](uint32_t u) { opllog_put16(b, u); };
  while (i < s.size()) {
    uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 1) {
      cp = c;
    } else if (n && i + n <= s.size()) {
      cp = c & (0x7F >> n);
      for (size_t k = 1; k < n; k++) {
        uint8_t d = uint8_t(s[i + k]);
        if ((d >> 6) != 2) {
          n = k;
          cp = 0xFFFD;
          break;
        }
        cp = cp << 6 | (d & 0x3F);
      }
      static const uint32_t LEAST[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp != 0xFFFD && (cp < LEAST[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) cp = 0xFFFD;
    } else {
      n = 1;
    }
    i += n;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  unit(0);
}

// Waits of `n` samples in the fewest commands of those a player knows best.
void wait(std::vector<uint8_t>& b, uint64_t n) {
  while (n) {
    if (n <= 16) {
      b.push_back(uint8_t(0x70 + n - 1));
      return;
    }
    if (n == 735 || n == 882) {
      b.push_back(n == 735 ? 0x62 : 0x63);
      return;
    }
    uint64_t step = n < 65535 ? n : 65535;
    b.push_back(0x61);
    opllog_put16(b, uint32_t(step));
    n -= step;
  }
}

}  // namespace

bool vgm_read(const uint8_t* data, size_t size, OplLog* log, std::string* why) {
  *log = OplLog{};
  log->rate = VGM_RATE;
  if (size < 0x40 || std::memcmp(data, "Vgm ", 4) != 0) {
    *why = "not a VGM file";
    return false;
  }
  if (size > OPLLOG_MAX_BYTES) {
    *why = "larger than a register log may be (16 MiB)";
    return false;
  }
  uint32_t version = opllog_le32(data + 8);
  uint64_t end = opllog_le32(data + 4) ? uint64_t(opllog_le32(data + 4)) + 4 : size;
  // An end past the file is taken as the file's end; whether the commands
  // are whole there (an end command) decides below.
  uint64_t said = end;
  if (end > size) end = size;
  uint64_t start = 0x40;
  if (version >= 0x150 && opllog_le32(data + 0x34)) start = 0x34 + uint64_t(opllog_le32(data + 0x34));
  if (start < 0x40 || start >= end) {
    *why = "its data offset lies outside the file";
    return false;
  }
  // Header fields overlapped by the data are taken as zero.
  auto field = [&](uint32_t at) { return at + 4 <= start ? opllog_le32(data + at) : 0u; };
  uint64_t gd3 = opllog_le32(data + 0x14) ? 0x14 + uint64_t(opllog_le32(data + 0x14)) : 0;
  if (gd3 && gd3 + 12 > end) {
    *why = "its GD3 offset lies past the end of the file";
    return false;
  }
  uint64_t loop = opllog_le32(data + 0x1C) ? 0x1C + uint64_t(opllog_le32(data + 0x1C)) : 0;
  if (loop && (loop < start || loop >= end)) {
    *why = "its loop offset lies outside its data";
    return false;
  }
  // The commands run to the end command, the GD3 tag or the end of the file.
  uint64_t stop = gd3 > start && gd3 < end ? gd3 : end;

  const OplKind* kind = nullptr;
  std::string others;
  for (const OplKind& k : KINDS)
    if (!kind && (field(k.clock) & 0x3FFFFFFF)) kind = &k;
  for (const VgmChip& c : CHIPS) {
    if (!(field(c.at) & 0x3FFFFFFF) || (kind && c.at == kind->clock)) continue;
    others += others.empty() ? "" : ", ";
    others += c.name;
  }
  if (!kind) {
    *why = "drives no YM3812, YM3526 or Y8950" + (others.empty() ? std::string() : " (it is for " + others + ")");
    return false;
  }
  uint32_t clock = field(kind->clock);
  const bool opl3 = kind->command == OPL3_PORT0;
  log->chips = (clock & VGM_DUAL) ? 2 : 1;
  if (opl3 && log->chips == 2) {
    *why = "a log for two YMF262 (OPL3) chips, not for these chips";
    return false;
  }
  if (!others.empty()) log->notes.push_back("its " + others + " part is left out");
  if (opl3)
    log->notes.push_back("its YMF262 part plays on the first chip: it stays in OPL2 mode and writes only the first "
                         "register set");
  else if (kind->command != 0x5A)
    log->notes.push_back(std::string("its ") + kind->name +
                         " part plays on the YM3812's registers that the two chips share");
  // The clock as a YM3812's: an OPL3 runs four of its clocks to one of those.
  uint32_t hz = clock & 0x3FFFFFFF;
  if (opl3) hz = uint32_t((uint64_t(hz) * VGM_YM3812_CLOCK + OPL3_CLOCK / 2) / OPL3_CLOCK);
  if (hz < VGM_YM3812_CLOCK - VGM_YM3812_CLOCK / 1000 || hz > VGM_YM3812_CLOCK + VGM_YM3812_CLOCK / 1000)
    log->clock = hz;
  if (gd3) log->tag = gd3_fields(data, gd3, end);

  const uint64_t longest = OPLLOG_MAX_SECONDS * VGM_RATE;
  uint64_t t = 0;
  uint64_t pos = start;
  bool ended = false;
  for (;;) {
    if (loop && pos == loop) {
      log->looped = true;
      log->loopwrite = log->writes.size();
      log->looptime = t;
    }
    if (pos >= stop) break;
    uint8_t c = data[pos];
    if (c == 0x66) {
      ended = true;
      break;
    }
    uint64_t len = command_length(c, version);
    if (c == 0x67) {
      if (pos + 7 > stop) len = 7;
      else len = 7 + uint64_t(opllog_le32(data + pos + 3));
    } else if (len == 0) {
      *why = "an unknown command 0x" + hex(c, 2) + " at offset 0x" + hex(unsigned(pos), 8);
      return false;
    }
    if (pos + len > stop) {
      *why = "cut short inside a command at offset 0x" + hex(unsigned(pos), 8);
      return false;
    }
    const uint8_t* p = data + pos;
    uint64_t w = 0;
    if (c == 0x61)
      w = opllog_le16(p + 1);
    else if (c == 0x62)
      w = 735;
    else if (c == 0x63)
      w = 882;
    else if (c >= 0x70 && c <= 0x7F)
      w = c - 0x6F;
    else if (c >= 0x80 && c <= 0x8F)
      w = c - 0x80;
    t += w;
    if (t > longest) {
      *why = "runs for more than a day";
      return false;
    }
    if (opl3 && c == OPL3_PORT1) {
      // Its mode register with OPL3 mode off, and no four-operator voice,
      // say only what OPL2 mode is; any other write is OPL3's own.
      bool mode = p[1] == 0x05 && !(p[2] & 1);
      if (!mode && !(p[1] == 0x04 && p[2] == 0)) {
        *why = p[1] == 0x05 ? "its YMF262 is put in OPL3 mode at offset 0x" + hex(unsigned(pos), 8)
                            : "its YMF262's second register set is written at offset 0x" + hex(unsigned(pos), 8);
        return false;
      }
    }
    int chip = c == kind->command ? 0 : c == kind->command + 0x50 && log->chips == 2 ? 1 : -1;
    if (chip >= 0) {
      uint8_t reg = p[1], value = p[2];
      if (kind->command == 0x5A || (opl3 ? opl3_first_set(&reg, &value) : kindred(&reg, &value)))
        log->writes.push_back(OplWrite{t, uint8_t(chip), reg, value});
    }
    pos += len;
  }
  if (said > size) {
    if (!ended) {
      *why = "cut short: its header gives " + std::to_string(said) + " bytes, the file has " + std::to_string(size);
      return false;
    }
    log->notes.push_back("its header is wrong: it gives " + std::to_string(said) + " bytes, the file has " +
                         std::to_string(size) + " and its commands end whole");
  }
  if (loop && !log->looped) {
    *why = ended && loop > pos ? "its loop offset lies past its end command"
                               : "its loop offset is not at a command";
    return false;
  }
  // The OPL3 keeps its waveforms on without 0x01: a log that writes
  // anything begins by turning them on.
  if (opl3 && !log->writes.empty()) {
    log->writes.insert(log->writes.begin(), OplWrite{0, 0, 0x01, 0x20});
    if (log->looped) log->loopwrite++;
  }
  log->length = t;
  // A loop of no time would spin.
  if (log->looped && log->looptime == log->length) log->looped = false;
  return true;
}

std::vector<uint8_t> vgm_write(const OplLog& log, const VgmTags& tags) {
  std::vector<uint8_t> b(VGM_HEADER, 0);
  std::memcpy(b.data(), "Vgm ", 4);
  opllog_set32(b, 0x08, VGM_VERSION);
  opllog_set32(b, 0x34, uint32_t(VGM_HEADER - 0x34));
  opllog_set32(b, 0x50, (log.clock ? log.clock : VGM_YM3812_CLOCK) | (log.chips == 2 ? VGM_DUAL : 0));

  uint64_t now = 0;
  auto waitto = [&](uint64_t s) {
    if (s > now) wait(b, s - now);
    if (s > now) now = s;
  };
  size_t loopat = 0;
  uint64_t loopstart = 0;
  uint64_t looptime = opllog_convert(log.looptime, log.rate, VGM_RATE);
  for (size_t i = 0;; i++) {
    if (log.looped && i == log.loopwrite) {
      waitto(looptime);
      loopat = b.size();
      loopstart = now;
    }
    if (i >= log.writes.size()) break;
    const OplWrite& w = log.writes[i];
    if (w.chip > 1 || (w.chip == 1 && log.chips != 2)) continue;
    waitto(opllog_convert(w.time, log.rate, VGM_RATE));
    b.push_back(w.chip ? 0xAA : 0x5A);
    b.push_back(w.reg);
    b.push_back(w.value);
  }
  waitto(opllog_convert(log.length, log.rate, VGM_RATE));
  b.push_back(0x66);
  opllog_set32(b, 0x18, uint32_t(now));
  if (loopat && now > loopstart) {
    opllog_set32(b, 0x1C, uint32_t(loopat - 0x1C));
    opllog_set32(b, 0x20, uint32_t(now - loopstart));
  }

  size_t gd3 = b.size();
  opllog_set32(b, 0x14, uint32_t(gd3 - 0x14));
  b.insert(b.end(), {'G', 'd', '3', ' '});
  opllog_put32(b, 0x100);
  opllog_put32(b, 0);
  std::vector<std::string> fields = log.tag;
  if (fields.size() != VGM_TAG_FIELDS) fields = {tags.title, "", "", "", "", "", "", "", "", tags.program, ""};
  for (const std::string& f : fields) utf16(b, f);
  opllog_set32(b, gd3 + 8, uint32_t(b.size() - gd3 - 12));
  opllog_set32(b, 0x04, uint32_t(b.size() - 4));
  return b;
}
