#include "formats/instrument.h"

#include <cstring>

#include "formats/bnk.h"
#include "formats/ibk.h"
#include "formats/op2.h"
#include "formats/s3i.h"
#include "formats/sb.h"
#include "formats/sbi.h"

void ins_take(const InsReg* layout, const uint8_t* values, size_t n, uint8_t rec[11]) {
  for (size_t i = 0; i < n; i++) {
    int b = ins_byte(layout[i]);
    if (b >= 0) rec[b] = values[i];
  }
}

void ins_give(const InsReg* layout, const uint8_t rec[11], uint8_t* values, size_t n) {
  for (size_t i = 0; i < n; i++) {
    int b = ins_byte(layout[i]);
    values[i] = b >= 0 ? rec[b] : 0;
  }
}

void ins_name(const uint8_t* field, size_t len, uint8_t name[8]) {
  std::memset(name, ' ', 8);
  for (size_t i = 0; i < len && i < 8 && field[i]; i++) name[i] = field[i] < 0x20 ? ' ' : field[i];
}

size_t ins_name_length(const uint8_t name[8]) {
  size_t n = 0;
  while (n < 8 && name[n]) n++;
  while (n > 0 && name[n - 1] == ' ') n--;
  return n;
}

void ins_lose(InsFile& f, const char* what, unsigned count) {
  if (count) f.lost.push_back({what, count});
}

bool ins_refuse(InsFile& f, const std::string& why) {
  f.ins.clear();
  f.lost.clear();
  f.skipped = 0;
  f.error = why;
  return false;
}

bool insfile_read(const uint8_t* data, size_t n, InsFile& f) {
  // A bank of SBI records begins as an SBI does.
  if (sb_is(data, n)) return sb_read(data, n, f);
  if (sbi_is(data, n)) return sbi_read(data, n, f);
  if (ibk_is(data, n)) return ibk_read(data, n, f);
  if (bnk_is(data, n)) return bnk_read(data, n, f);
  if (op2_is(data, n)) return op2_read(data, n, f);
  if (s3i_is(data, n)) return s3i_read(data, n, f);
  f = InsFile{};
  return ins_refuse(f, "not an SBI, IBK, BNK or OP2 file");
}
