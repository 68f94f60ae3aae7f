// An SB bank from anyone, read; what it gave is written out again as SBI
// files.
#include "formats/sb.h"
#include "formats/sbi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InsFile f;
  if (!sb_read(data, size, f)) return 0;
  uint8_t sbi[SBI_SIZE];
  for (const Instrument& ins : f.ins) sbi_write(ins, sbi);
  return 0;
}
