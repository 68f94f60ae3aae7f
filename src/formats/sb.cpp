#include "formats/sb.h"

#include "formats/sbi.h"

namespace {

bool zeros(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (p[i]) return false;
  return true;
}

}  // namespace

bool sb_is(const uint8_t* data, size_t n) {
  if (n <= SBI_SIZE || !(sbi_is(data, n) || zeros(data, SBI_SIZE))) return false;
  for (size_t at = 0; at + SBI_SIZE <= n; at += SBI_SIZE)
    if (sbi_is(data + at, SBI_SIZE)) return true;
  return false;
}

bool sb_read(const uint8_t* data, size_t n, InsFile& f) {
  f = InsFile{};
  f.kind = "SB bank";
  if (!sb_is(data, n)) return ins_refuse(f, "not an SB bank");
  size_t records = n / SBI_SIZE;
  if (!zeros(data + records * SBI_SIZE, n % SBI_SIZE))
    return ins_refuse(f, "ends inside record " + std::to_string(records) + " (" + std::to_string(n % SBI_SIZE) +
                             " of 52 bytes)");
  unsigned extra = 0;
  for (size_t k = 0; k < records; k++) {
    const uint8_t* r = data + k * SBI_SIZE;
    if (zeros(r, SBI_SIZE)) {
      f.skipped++;
      continue;
    }
    if (!sbi_is(r, SBI_SIZE))
      return ins_refuse(f, "record " + std::to_string(k) + " is neither an SBI instrument nor an empty place");
    if (r[4] == 0 && zeros(r + 36, 11)) {
      f.skipped++;
      continue;
    }
    InsFile one;
    sbi_read(r, SBI_SIZE, one);
    f.ins.push_back(one.ins[0]);
    extra += !one.lost.empty();
  }
  if (f.ins.empty()) return ins_refuse(f, "holds no instrument (" + std::to_string(records) + " empty places)");
  ins_lose(f, "percussion and transpose bytes", extra);
  return true;
}
