// vordane-bank export and list: the bank as SBI or IBK files, or as lines.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/shown.h"
#include "formats/ibk.h"
#include "formats/sbi.h"
#include "pc/safefile.h"
#include "tools/bankcmd.h"

namespace {

Instrument instrument(const BankStore& b, unsigned i) {
  Instrument ins;
  std::memcpy(ins.name, b.SAVINS + i * BANK_RECORD, 8);
  std::memcpy(ins.rec, b.SAVINS + i * BANK_RECORD + 8, 11);
  return ins;
}

// Numbers from 1, at least 3 digits, as wide as the largest.
std::string number(unsigned i, unsigned count) {
  int width = count >= 1000 ? 4 : 3;
  char s[16];
  std::snprintf(s, sizeof s, "%0*u", width, i + 1);
  return s;
}

// A name as a part of a file name: printable ASCII, without the characters
// that file systems or shells take for their own.
std::string file_part(const Instrument& ins) {
  std::string s;
  for (size_t i = 0; i < ins_name_length(ins.name); i++) {
    uint8_t c = ins.name[i];
    bool plain = c >= 0x20 && c < 0x7F && !std::strchr("/\\:*?\"<>|", c);
    s += plain ? char(c) : '_';
  }
  return s;
}

// What an export made, so that one that stops halfway (a full disk) takes
// it away again: the files that were not there before, and the folder when
// it made that too. Files it replaced are whole either way.
struct Made {
  std::vector<std::string> files;
  std::string dir;
};

bool put(Made& made, const std::string& path, const void* data, size_t n) {
  struct stat st;
  bool fresh = lstat(path.c_str(), &st) != 0;
  int error = 0;
  if (safefile_put(path, data, n, &error)) {
    if (fresh) made.files.push_back(path);
    return true;
  }
  std::fprintf(stderr, "vordane-bank: %s: %s\n", cli::shown(path).c_str(), std::strerror(error));
  return false;
}

int undo_export(const Made& made) {
  for (const std::string& f : made.files) unlink(f.c_str());
  if (!made.dir.empty()) rmdir(made.dir.c_str());
  std::fprintf(stderr, "vordane-bank: export stopped: the %zu new file%s it wrote %s removed\n", made.files.size(),
               made.files.size() == 1 ? "" : "s", made.files.size() == 1 ? "was" : "were");
  return 1;
}

int export_sbi(const BankStore& b, const std::string& dir) {
  Made made;
  if (mkdir(dir.c_str(), 0777) == 0) {
    made.dir = dir;
  } else if (errno != EEXIST) {
    std::fprintf(stderr, "vordane-bank: %s: %s\n", cli::shown(dir).c_str(), std::strerror(errno));
    return 1;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "vordane-bank: %s: not a directory\n", cli::shown(dir).c_str());
    return 1;
  }
  for (unsigned i = 0; i < b.NOIS; i++) {
    Instrument ins = instrument(b, i);
    std::string part = file_part(ins);
    std::string path = dir + "/" + number(i, b.NOIS) + (part.empty() ? "" : " " + part) + ".sbi";
    uint8_t out[SBI_SIZE];
    sbi_write(ins, out);
    if (!put(made, path, out, sizeof out)) return undo_export(made);
  }
  std::printf("%u instrument%s written to %s/\n", b.NOIS, b.NOIS == 1 ? "" : "s", dir.c_str());
  return 0;
}

int export_ibk(const BankStore& b, std::string out) {
  // A typed extension is not doubled.
  if (out.size() > 4 && strcasecmp(out.c_str() + out.size() - 4, ".ibk") == 0) out.resize(out.size() - 4);
  std::string names;
  Made made;
  for (unsigned first = 0, k = 1; first < b.NOIS; first += IBK_COUNT, k++) {
    Instrument ins[IBK_COUNT];
    unsigned n = 0;
    for (; n < IBK_COUNT && first + n < b.NOIS; n++) ins[n] = instrument(b, first + n);
    auto image = std::make_unique<uint8_t[]>(IBK_SIZE);
    ibk_write(ins, n, image.get());
    char tail[24] = ".ibk";
    if (k > 1) std::snprintf(tail, sizeof tail, "-%u.ibk", k);
    std::string path = out + tail;
    if (!put(made, path, image.get(), IBK_SIZE)) return undo_export(made);
    names += (k == 1 ? "" : ", ") + path;
  }
  std::printf("%u instrument%s written to %s\n", b.NOIS, b.NOIS == 1 ? "" : "s", names.c_str());
  return 0;
}

// A name in UTF-8 for the terminal, 8 columns. Control bytes are never
// printed (an escape in a name from elsewhere would reach the terminal).
std::string shown(iconv_t cd, const uint8_t name[8]) {
  std::string s;
  for (int i = 0; i < 8; i++) {
    uint8_t c = name[i];
    if (c == 0) {
      s += ' ';
    } else if (c < 0x20) {
      s += '?';
    } else if (c < 0x7F) {
      s += char(c);
    } else if (c == 0x7F) {
      s += "\u2302";
    } else {
      char in[1] = {char(c)}, out[8];
      char *ip = in, *op = out;
      size_t il = 1, ol = sizeof out;
      if (cd != iconv_t(-1) && iconv(cd, &ip, &il, &op, &ol) != size_t(-1))
        s.append(out, size_t(op - out));
      else
        s += '?';
    }
  }
  return s;
}

}  // namespace

int bank_export(const std::string& bank, const std::string& format, const std::string& out) {
  auto b = read_bank(bank);
  if (!b) return 1;
  if (b->NOIS == 0) {
    std::printf("%s holds no instrument; nothing written\n", bank.c_str());
    return 0;
  }
  return format == "sbi" ? export_sbi(*b, out) : export_ibk(*b, out);
}

int bank_list(const std::string& bank) {
  auto b = read_bank(bank);
  if (!b) return 1;
  iconv_t cd = iconv_open("UTF-8", "CP437");
  for (unsigned i = 0; i < b->NOIS; i++) {
    const uint8_t* r = b->SAVINS + i * BANK_RECORD;
    std::string line = number(i, b->NOIS) + "  " + shown(cd, r) + " ";
    char hex[4];
    for (int k = 0; k < 11; k++) {
      std::snprintf(hex, sizeof hex, " %02X", r[8 + k]);
      line += hex;
    }
    std::puts(line.c_str());
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  return 0;
}
