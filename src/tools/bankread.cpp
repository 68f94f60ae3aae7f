#include <cstdio>

#include "cli/shown.h"
#include "pc/readfile.h"
#include "tools/bankcmd.h"

bool read_whole(const std::string& path, size_t limit, std::string& data, std::string* why, int* error) {
  // A file that shrank while it was read is taken as far as it reached.
  ReadResult r;
  bool ok = readfile(path, &data, &r, {.limit = limit});
  *error = r.failure == READ_OPEN ? r.error : 0;
  if (!ok) *why = r.failure == READ_DIRECTORY ? "a directory" : readfile_why(r);
  return ok;
}

std::unique_ptr<BankStore> read_bank(const std::string& bank) {
  std::string data, why;
  int error;
  if (!read_whole(bank, 1 << 20, data, &why, &error)) {
    std::fprintf(stderr, "vordane-bank: %s: %s\n", cli::shown(bank).c_str(), why.c_str());
    return nullptr;
  }
  auto b = std::make_unique<BankStore>();
  bank_parse(*b, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  if (!b->whole)
    std::fprintf(
        stderr,
        "vordane-bank: %s: its record count does not match its size; taking the %u whole records it holds\n",
        bank.c_str(), b->NOIS);
  return b;
}
