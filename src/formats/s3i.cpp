#include "formats/s3i.h"

#include <cstring>

#include "formats/sbi.h"

namespace {

constexpr size_t REGS = 16, VOLUME = 28, NAME = 48, SIGNATURE = 76;
constexpr uint8_t MELODIC = 2, LAST_DRUM = 7;

}  // namespace

bool s3i_is(const uint8_t* data, size_t n) {
  return n >= S3I_SIZE && std::memcmp(data + SIGNATURE, "SCRI", 4) == 0;
}

bool s3i_read(const uint8_t* data, size_t n, InsFile& f) {
  f = InsFile{};
  f.kind = "S3I";
  if (!s3i_is(data, n)) return ins_refuse(f, "not an S3I file");
  // Type 1 is a sample: no register bytes to take.
  if (data[0] < MELODIC || data[0] > LAST_DRUM)
    return ins_refuse(f, "not an AdLib instrument (type " + std::to_string(data[0]) + ")");
  Instrument ins{};
  ins_name(data + NAME, 28, ins.name);
  ins_take(SBI_LAYOUT, data + REGS, 11, ins.rec);
  f.ins.push_back(ins);
  ins_lose(f, "the rhythm voice", data[0] != MELODIC);
  // 63 is full volume: below it the tracker plays the instrument quieter.
  ins_lose(f, "the volume", data[VOLUME] < 63);
  return true;
}
