// vordane-bank import: instruments of SBI, IBK, BNK and OP2 files into the
// bank, each file whole or not at all, the bank written once at the end.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "cli/shown.h"
#include "formats/dro.h"
#include "formats/imf.h"
#include "formats/instrument.h"
#include "formats/loginstruments.h"
#include "formats/vgm.h"
#include "tools/gzip.h"
#include "pc/filelock.h"
#include "pc/safefile.h"
#include "tools/bankcmd.h"

namespace {

// The largest of the formats is a BNK of 65535 entries, under 3 MB.
constexpr size_t FILE_LIMIT = 16 << 20;

std::string count(unsigned n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

struct Line {
  bool error;
  std::string text;
};

// A register log (IMF by its ending, the others by their signature): false
// when the file is none. The instruments it keys on, named after its GD3
// title or the file's name, go into f; a log that cannot be read refuses f.
bool logfile(const std::string& path, const std::string& data, InsFile& f) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t n = data.size();
  size_t dot = path.rfind('.'), slash = path.rfind('/');
  bool imf = dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
             strcasecmp(path.c_str() + dot + 1, "imf") == 0;
  bool gz = isgzip(p, n), vgm = gz || (n >= 4 && std::memcmp(p, "Vgm ", 4) == 0);
  bool dro = n >= 8 && std::memcmp(p, "DBRAWOPL", 8) == 0;
  if (!imf && !vgm && !dro) return false;
  f = InsFile{};
  f.kind = imf ? "IMF" : vgm ? "VGM" : "DRO";
  OplLog log;
  std::string why;
  std::vector<uint8_t> plain;
  bool ok;
  if (imf) {
    ok = imf_read(p, n, IMF_RATE, &log, &why);
  } else if (dro) {
    ok = dro_read(p, n, &log, &why);
  } else {
    if (gz && !gunzip(p, n, OPLLOG_MAX_BYTES, &plain, &why)) return ins_refuse(f, why);
    ok = gz ? vgm_read(plain.data(), plain.size(), &log, &why) : vgm_read(p, n, &log, &why);
  }
  if (!ok) return ins_refuse(f, why);
  std::string title = log.tag.empty() ? "" : log.tag[0];
  if (title.empty()) {
    title = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t d = title.rfind('.');
    if (d != std::string::npos && d > 0) title.resize(d);
  }
  for (const LogRecord& r : log_instruments(log)) {
    Instrument ins{};
    ins_name(reinterpret_cast<const uint8_t*>(title.data()), title.size(), ins.name);
    std::copy(r.begin(), r.end(), ins.rec);
    f.ins.push_back(ins);
  }
  if (f.ins.empty()) ins_refuse(f, "keys no instrument on");
  return true;
}

// Adds what the file holds (with `dry`, only says what it would add); the
// line that says how it went.
Line import_file(BankStore& b, const std::string& path, bool dry) {
  std::string data, why;
  int error;
  if (!read_whole(path, FILE_LIMIT, data, &why, &error)) return {true, path + ": refused: " + why};
  InsFile f;
  if (!logfile(path, data, f))
    insfile_read(reinterpret_cast<const uint8_t*>(data.data()), data.size(), f);
  if (!f.error.empty()) return {true, path + ": refused: " + f.error};
  unsigned added = 0;
  std::string listed;
  for (Instrument& ins : f.ins) {
    if (b.NOIS >= BANK_MAX) break;
    bank_unique(b, ins.name);
    bank_add(b, ins.name, ins.rec);
    added++;
    if (!dry) continue;
    char hex[4];
    listed += "\n  " + std::string(reinterpret_cast<const char*>(ins.name), 8) + " ";
    for (uint8_t v : ins.rec) {
      std::snprintf(hex, sizeof hex, " %02X", v);
      listed += hex;
    }
  }
  unsigned total = unsigned(f.ins.size());
  std::string text = path + ": ";
  if (added == total)
    text += count(added, "instrument") + (dry ? " to add (" : " added (") + f.kind + ")";
  else
    text += std::to_string(added) + " of " + count(total, "instrument") + (dry ? " to add (" : " added (") + f.kind +
            ")";
  if (f.skipped) text += ", " + count(f.skipped, "empty place") + " skipped";
  if (!f.lost.empty()) {
    text += "; not kept:";
    for (size_t i = 0; i < f.lost.size(); i++)
      text += (i ? ", " : " ") + f.lost[i].what + " (" + count(f.lost[i].count, "instrument") + ")";
  }
  if (added < total) {
    text += "; the bank is full (" + std::to_string(BANK_MAX) +
            " records): " + std::to_string(total - added) + " left out";
  }
  return {added < total, text + listed};
}

}  // namespace

int bank_import(const std::string& bank, const std::vector<std::string>& files, bool dry) {
  // Held to the end, so that no editor writes the bank between its reading
  // here and its writing.
  int lock = filelock_take(bank);
  if (lock < 0) {
    if (errno == EWOULDBLOCK)
      std::fprintf(stderr, "vordane-bank: %s is in use by a running editor; nothing imported\n",
                   cli::shown(bank).c_str());
    else
      std::fprintf(stderr, "vordane-bank: %s: cannot lock it: %s; nothing imported\n", cli::shown(bank).c_str(),
                   std::strerror(errno));
    return 1;
  }
  auto b = std::make_unique<BankStore>();
  std::string data, why;
  int error;
  if (read_whole(bank, 1 << 20, data, &why, &error)) {
    bank_parse(*b, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    if (!b->whole) {
      std::fprintf(stderr,
                   "vordane-bank: %s: its record count does not match its size; nothing imported (the editor "
                   "mends it, "
                   "keeping a copy)\n",
                   cli::shown(bank).c_str());
      filelock_drop(bank, lock);
      return 1;
    }
  } else if (error != ENOENT) {  // a bank not made yet starts empty
    std::fprintf(stderr, "vordane-bank: %s: %s; nothing imported\n", cli::shown(bank).c_str(), why.c_str());
    filelock_drop(bank, lock);
    return 1;
  }

  unsigned before = b->NOIS;
  bool failed = false;
  std::vector<Line> lines;
  for (const std::string& path : files) {
    lines.push_back(import_file(*b, path, dry));
    failed |= lines.back().error;
  }
  std::string written;
  if (b->NOIS > before && !dry) {
    std::string image = bank_image(*b);
    int werr = 0;
    if (!safefile_put(bank, image.data(), image.size(), &werr))
      written =
          bank + ": cannot write it: " + std::strerror(werr) + "; none of the instruments above was added";
  }
  filelock_drop(bank, lock);
  // A file's line (a dry run's list follows it, a line an instrument).
  for (const Line& l : lines)
    for (size_t at = 0; at <= l.text.size();) {
      size_t end = std::min(l.text.find('\n', at), l.text.size());
      std::fprintf(l.error ? stderr : stdout, "%s\n", cli::shown(l.text.substr(at, end - at)).c_str());
      at = end + 1;
    }
  if (!written.empty()) {
    std::fprintf(stderr, "vordane-bank: %s\n", cli::shown(written).c_str());
    return 1;
  }
  return failed ? 1 : 0;
}
