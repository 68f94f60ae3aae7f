// The bank file: read at start-up, written after every change to it and at
// every confirmed quit, while the editor holds its lock.
//
//   offset 0   NOIS, 16-bit little-endian, 1..1666
//   offset 2   NOIS records of 19 bytes: 8-character name, instrument record
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "song/song.h"
#include "pc/filelock.h"

namespace {

const uint8_t defi[BANKREC] = {'P', 'i', 'a', 'n', 'o', ' ', ' ', ' ', 0x00, 0x91,
                               0x10, 0xF0, 0x01, 0x00, 0x11, 0x00, 0xF0, 0x03, 0x00};

void take_default(Song& s) {
  s.NOIS = 1;
  std::memcpy(s.SAVINS.get(), defi, BANKREC);
}

// Keeps a copy of the bank file beside it before the first write of a run
// rewrites it with fewer records than the file holds.
void keep_backup(Song& s, Pc& pc) { pc_dos_keepcopy(pc, s.insf.c_str(), (s.insf + ".bak").c_str()); }

// Creates a new bank file holding the default record.
void create_bank(Song& s, Pc& pc) {
  take_default(s);
  if (s.BANKBUSY) return;
  int h = pc_dos_create(pc, s.insf.c_str());
  if (h < 0) return;
  uint8_t count[2] = {1, 0};
  pc_dos_write(pc, h, count, 2);
  pc_dos_write(pc, h, defi, BANKREC);
  pc_dos_close(pc, h);
}

}  // namespace

BankRead readbank(Song& s, Pc& pc) {
  s.BANKBAD = 0;
  s.BANKERROR = 0;
  int h = pc_dos_open(pc, s.insf.c_str());
  if (h < 0) {
    // Only a missing bank is made anew; one that cannot be read is left
    // alone, and never written over.
    if (pc.dos_error == ENOENT) {
      create_bank(s, pc);
      return BANK_MADE;
    }
    take_default(s);
    s.BANKBAD = 1;
    s.BANKERROR = pc.dos_error;
    return BANK_UNREADABLE;
  }
  long size = pc_dos_seek(pc, h, 0, SEEK_END);
  pc_dos_seek(pc, h, 0, SEEK_SET);
  uint8_t count[2] = {0, 0};
  long got = pc_dos_read(pc, h, count, 2);
  long whole = got == 2 && size >= 2 ? (size - 2) / BANKREC : 0;
  unsigned claimed = count[0] | count[1] << 8;
  // A count that disagrees with the records the file holds is mended: every
  // whole record is taken (as many as the bank holds), and the file is kept
  // as it was before the first write.
  unsigned records = claimed;
  bool mended = long(claimed) != whole || claimed > unsigned(BANKMAX) || (got == 2 && (size - 2) % BANKREC != 0);
  if (mended) records = unsigned(whole < BANKMAX ? whole : BANKMAX);
  long read = records ? pc_dos_read(pc, h, s.SAVINS.get(), size_t(records) * BANKREC) : 0;
  int error = pc.dos_error;
  pc_dos_close(pc, h);
  if (read < 0 || (records > 0 && read < long(records) * BANKREC)) {
    take_default(s);
    s.BANKBAD = 1;
    s.BANKERROR = read < 0 ? error : EIO;
    return BANK_UNREADABLE;
  }
  if (records == 0) {
    take_default(s);
    // An empty file holds nothing to lose; bytes that are no whole record
    // may be someone's, and stay.
    if (size == 0) {
      s.BANKBAK = 1;
      return BANK_MENDED;
    }
    s.BANKBAD = 1;
    return BANK_DAMAGED;
  }
  s.NOIS = uint16_t(records);
  s.BANKBAK = mended;
  return mended ? BANK_MENDED : BANK_READ;
}

void lockbank(Song& s) {
  s.BANKLOCK = filelock_take(s.insf);
  // A lock file that cannot be made leaves the bank to the writes, which
  // then say why they fail.
  s.BANKBUSY = s.BANKLOCK < 0 && errno == EWOULDBLOCK;
}

void dropbank(Song& s) {
  filelock_drop(s.insf, s.BANKLOCK);
  s.BANKLOCK = -1;
}

bool writebank(Song& s, Pc& pc) {
  if (s.BANKBUSY) {
    pc.dos_error = EWOULDBLOCK;
    return false;
  }
  if (s.BANKBAD) {
    pc.dos_error = s.BANKERROR ? s.BANKERROR : EIO;
    return false;
  }
  if (s.BANKBAK) {
    keep_backup(s, pc);
    s.BANKBAK = 0;
  }
  int h = pc_dos_create(pc, s.insf.c_str());
  if (h < 0) return false;
  uint8_t count[2] = {uint8_t(s.NOIS), uint8_t(s.NOIS >> 8)};
  pc_dos_write(pc, h, count, 2);
  pc_dos_write(pc, h, s.SAVINS.get(), size_t(s.NOIS) * BANKREC);
  return pc_dos_close(pc, h);
}
