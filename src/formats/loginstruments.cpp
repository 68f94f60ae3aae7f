#include "formats/loginstruments.h"

#include "formats/instrument.h"

namespace {

// The register of record byte i on channel ch: an operator's registers go
// by its slot (modulator (ch / 3) * 8 + ch % 3, the carrier 3 after it).
uint8_t reg(int i, int ch) {
  const InsReg& r = INS_MAP[i];
  if (r.op == INS_CHANNEL) return uint8_t(r.base + ch);
  int slot = (ch / 3) * 8 + ch % 3 + (r.op == INS_CARRIER ? 3 : 0);
  return uint8_t(r.base + slot);
}

constexpr int LEVEL = ins_byte({INS_CARRIER, 0x40});
constexpr int MODLEVEL = ins_byte({INS_MODULATOR, 0x40});
constexpr int CONNECTION = ins_byte({INS_CHANNEL, 0xC0});

// In additive connection both operators sound, and a volume sets the
// modulator's level as well.
bool same(const LogRecord& a, const LogRecord& b) {
  bool additive = a[CONNECTION] & 1;
  for (int i = 0; i < 11; i++) {
    bool level = i == LEVEL || (additive && i == MODLEVEL);
    if (level ? (a[size_t(i)] & 0xC0) != (b[size_t(i)] & 0xC0) : a[size_t(i)] != b[size_t(i)]) return false;
  }
  return true;
}

}  // namespace

std::vector<LogRecord> log_instruments(const OplLog& log) {
  std::vector<LogRecord> found;
  uint8_t regs[2][256] = {};
  for (const OplWrite& w : log.writes) {
    if (w.chip > 1) continue;
    uint8_t* r = regs[w.chip];
    bool keyon = (w.reg & 0xF0) == 0xB0 && (w.reg & 0x0F) < 9 && (w.value & 0x20) && !(r[w.reg] & 0x20);
    r[w.reg] = w.value;
    if (!keyon) continue;
    LogRecord rec;
    for (int i = 0; i < 11; i++) rec[size_t(i)] = r[reg(i, w.reg & 0x0F)];
    bool known = false;
    for (const LogRecord& f : found) known |= same(f, rec);
    if (!known) found.push_back(rec);
  }
  return found;
}
