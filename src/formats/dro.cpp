// DRO files, read and written.
#include "formats/dro.h"

#include <cstring>

namespace {

const char SIGNATURE[8] = {'D', 'B', 'R', 'A', 'W', 'O', 'P', 'L'};
constexpr size_t HEAD2 = 26;  // version 2.0, up to the codemap

// The registers an OPL2 has: the rest do nothing, and a map too full to hold
// every register a log used leaves them out.
bool opl2_register(uint8_t r) {
  if (r == 0x01 || (r >= 0x02 && r <= 0x04) || r == 0x08 || r == 0xBD) return true;
  unsigned group = r & 0xE0, off = r & 0x1F;
  if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0)
    return off < 0x16 && (off & 7) < 6;
  unsigned top = r & 0xF0;
  return (top == 0xA0 || top == 0xB0 || top == 0xC0) && (r & 0x0F) < 9;
}

bool delay(uint64_t* t, uint64_t ms, std::string* why) {
  *t += ms;
  if (*t > OPLLOG_MAX_SECONDS * DRO_RATE) {
    *why = "runs for more than a day";
    return false;
  }
  return true;
}

// The data of versions 0.1 and 1.0: codes and pairs. With `dump`, the
// pairs it begins with are plain writes while their registers rise, codes
// 0x00 to 0x04 too: the register dump that DOSBox 0.63 to 0.72 write at the
// start of a capture without escaping them.
bool data1(const uint8_t* p, const uint8_t* e, bool dump, OplLog* log, std::string* why) {
  uint64_t t = 0;
  uint8_t chip = 0;
  int last = -1;  // the dump's last register
  while (p < e) {
    uint8_t c = *p++;
    if (dump && c > last && p < e) {
      last = c;
      if (chip < log->chips) log->writes.push_back(OplWrite{t, chip, c, *p});
      p++;
      continue;
    }
    dump = false;
    size_t need = c == 0x00 ? 1 : c == 0x01 || c == 0x04 ? 2 : c == 0x02 || c == 0x03 ? 0 : 1;
    if (size_t(e - p) < need) {
      *why = "cut short inside its data";
      return false;
    }
    switch (c) {
      case 0x00:
        if (!delay(&t, uint64_t(p[0]) + 1, why)) return false;
        break;
      case 0x01:
        if (!delay(&t, uint64_t(opllog_le16(p)) + 1, why)) return false;
        break;
      case 0x02:
      case 0x03:
        chip = c - 0x02;
        break;
      default: {
        // 0x04 escapes a register that would read as a code.
        uint8_t reg = c == 0x04 ? p[0] : c;
        uint8_t value = c == 0x04 ? p[1] : p[0];
        if (chip < log->chips) log->writes.push_back(OplWrite{t, chip, reg, value});
        break;
      }
    }
    p += need;
  }
  log->length = t;
  return true;
}

// Versions 0.1 and 1.0 after their version: the length in milliseconds, the
// bytes of data and the hardware type at `at`; the data at `start`.
bool read1(const uint8_t* data, size_t size, size_t at, size_t start, OplLog* log, std::string* why) {
  uint8_t hardware = data[at + 8];
  if (hardware == 1) {
    *why = "a log for an OPL3 (YMF262), not for these chips";
    return false;
  }
  if (hardware > 2) {
    *why = "an unknown hardware type " + std::to_string(hardware);
    return false;
  }
  log->chips = hardware == 2 ? 2 : 1;
  uint64_t ms = opllog_le32(data + at), bytes = opllog_le32(data + at + 4);
  if (start + bytes > size) {
    *why = "cut short: its header gives " + std::to_string(bytes) + " bytes of data";
    return false;
  }
  const uint8_t* p = data + start;
  if (!data1(p, p + bytes, false, log, why)) return false;
  // The header's length tells a capture that begins with an unescaped
  // register dump: read so, its delays come to that length and read as
  // described they do not.
  OplLog dumped = *log;
  dumped.writes.clear();
  std::string no;
  auto off = [ms](uint64_t t) { return t > ms ? t - ms : ms - t; };
  if (ms && data1(p, p + bytes, true, &dumped, &no) && off(dumped.length) < off(log->length)) *log = dumped;
  return true;
}

bool read2(const uint8_t* data, size_t size, OplLog* log, std::string* why) {
  if (size < HEAD2 || size < HEAD2 + data[25]) {
    *why = "cut short inside its header";
    return false;
  }
  uint8_t hardware = data[20];
  if (hardware == DRO_OPL3) {
    *why = "a log for an OPL3 (YMF262), not for these chips";
    return false;
  }
  if (hardware > DRO_OPL3) {
    *why = "an unknown hardware type " + std::to_string(hardware);
    return false;
  }
  if (data[21] != 0 || data[22] != 0) {
    *why = "its data is laid out or packed in a way not described (format " + std::to_string(data[21]) +
           ", compression " + std::to_string(data[22]) + ")";
    return false;
  }
  log->chips = hardware == DRO_DUAL_OPL2 ? 2 : 1;
  uint8_t shortcode = data[23], longcode = data[24], maplen = data[25];
  if (maplen > 128) {
    *why = "its register map is longer than 128 entries";
    return false;
  }
  const uint8_t* map = data + HEAD2;
  uint64_t pairs = opllog_le32(data + 12);
  size_t start = HEAD2 + maplen;
  if (pairs > (size - start) / 2) {
    *why = "cut short: its header gives " + std::to_string(pairs) + " pairs";
    return false;
  }
  const uint8_t* p = data + start;
  uint64_t t = 0;
  for (uint64_t i = 0; i < pairs; i++, p += 2) {
    uint8_t code = p[0], value = p[1];
    if (code == shortcode) {
      if (!delay(&t, uint64_t(value) + 1, why)) return false;
    } else if (code == longcode) {
      if (!delay(&t, (uint64_t(value) + 1) << 8, why)) return false;
    } else {
      uint8_t index = code & 0x7F, chip = code >> 7;
      if (index >= maplen) {
        *why = "a code past its register map at pair " + std::to_string(i);
        return false;
      }
      if (chip < log->chips) log->writes.push_back(OplWrite{t, chip, map[index], value});
    }
  }
  log->length = t;
  return true;
}

}  // namespace

bool dro_read(const uint8_t* data, size_t size, OplLog* log, std::string* why) {
  *log = OplLog{};
  log->rate = DRO_RATE;
  if (size < 12 || std::memcmp(data, SIGNATURE, 8) != 0) {
    *why = "not a DRO file";
    return false;
  }
  if (size > OPLLOG_MAX_BYTES) {
    *why = "larger than a register log may be (16 MiB)";
    return false;
  }
  uint32_t first = opllog_le16(data + 8), second = opllog_le16(data + 10);
  // Version 2.0 puts the major number first, 1.0 the minor.
  if (first == 2 && second == 0) return read2(data, size, log, why);
  if (first == 0 && second == 1) {
    if (size < 24) {
      *why = "cut short inside its header";
      return false;
    }
    // Early files have a one-byte hardware type and their data right after.
    return read1(data, size, 12, data[21] || data[22] || data[23] ? 21 : 24, log, why);
  }
  // The oldest files have no version: their length in milliseconds follows
  // the signature, then the bytes of data and a one-byte hardware type. Such
  // a file is one when its data fits it.
  if (size >= 17 && data[16] <= 2 && 17 + uint64_t(opllog_le32(data + 12)) <= size)
    return read1(data, size, 8, 17, log, why);
  *why = "a DRO version " + std::to_string(first) + "." + std::to_string(second) + ", not 1.0 or 2.0";
  return false;
}

std::vector<uint8_t> dro_write(const OplLog& log) {
  // Codes 0..125 index the map; 126 and 127 are the delays.
  constexpr uint8_t SHORT = 126, LONG = 127;
  int code[256];
  std::vector<uint8_t> map;
  auto mapall = [&](bool real_only) {
    for (int& c : code) c = -1;
    map.clear();
    bool full = false;
    for (const OplWrite& w : log.writes) {
      if (code[w.reg] >= 0 || w.chip > 1 || (w.chip == 1 && log.chips != 2)) continue;
      if (real_only && !opl2_register(w.reg)) continue;
      if (map.size() == SHORT) {
        full = true;
        continue;
      }
      code[w.reg] = int(map.size());
      map.push_back(w.reg);
    }
    return !full;
  };
  // The chip has fewer registers than the map holds: only a log that also
  // wrote to registers it lacks (which do nothing) can fill it.
  if (!mapall(false)) mapall(true);

  std::vector<uint8_t> pairs;
  uint64_t now = 0;
  auto waitto = [&](uint64_t ms) {
    for (uint64_t d = ms > now ? ms - now : 0; d;) {
      if (d >= 256) {
        uint64_t n = d / 256 < 256 ? d / 256 : 256;
        pairs.push_back(LONG);
        pairs.push_back(uint8_t(n - 1));
        d -= n * 256;
      } else {
        pairs.push_back(SHORT);
        pairs.push_back(uint8_t(d - 1));
        d = 0;
      }
    }
    if (ms > now) now = ms;
  };
  for (const OplWrite& w : log.writes) {
    if (w.chip > 1 || (w.chip == 1 && log.chips != 2) || code[w.reg] < 0) continue;
    waitto(opllog_convert(w.time, log.rate, DRO_RATE));
    pairs.push_back(uint8_t(code[w.reg] | (w.chip ? 0x80 : 0)));
    pairs.push_back(w.value);
  }
  waitto(opllog_convert(log.length, log.rate, DRO_RATE));

  std::vector<uint8_t> b(SIGNATURE, SIGNATURE + 8);
  opllog_put16(b, 2);
  opllog_put16(b, 0);
  opllog_put32(b, uint32_t(pairs.size() / 2));
  opllog_put32(b, uint32_t(now));
  b.push_back(log.chips == 2 ? DRO_DUAL_OPL2 : DRO_OPL2);
  b.push_back(0);  // commands and values interleaved
  b.push_back(0);  // not compressed
  b.push_back(SHORT);
  b.push_back(LONG);
  b.push_back(uint8_t(map.size()));
  b.insert(b.end(), map.begin(), map.end());
  b.insert(b.end(), pairs.begin(), pairs.end());
  return b;
}
