// vordane-bank: instrument files into the bank and out again, as a user runs
// it.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "../instruments/fixtures.h"
#include "pc/filelock.h"
#include "songs.h"

namespace {

struct Ins {
  std::string name;  // 8 bytes
  Bytes rec;
};

Bytes bankfile(const std::vector<Ins>& ins) {
  Bytes b = {uint8_t(ins.size()), uint8_t(ins.size() >> 8)};
  for (const Ins& i : ins) {
    b.insert(b.end(), i.name.begin(), i.name.end());
    b.insert(b.end(), i.rec.begin(), i.rec.end());
  }
  return b;
}

// The list's line of record n (from 1).
std::string line(unsigned n, const std::string& name, const Bytes& rec) {
  char s[80];
  std::snprintf(s, sizeof s, "%03u  %s ", n, name.c_str());
  std::string l = s;
  for (uint8_t b : rec) {
    std::snprintf(s, sizeof s, " %02X", b);
    l += s;
  }
  return l + "\n";
}

std::string list(const TempDir& t, const std::string& bank) {
  std::string out, err;
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "list --bank " + bank, &err, &out), 0) << err;
  return out;
}

ino_t inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

const Bytes DRUM = {0x0E, 0x00, 0x00, 0xF6, 0x06, 0x00, 0x00, 0x00, 0xF6, 0x07, 0x00};
const Bytes PIANO = {0x00, 0x91, 0x10, 0xF0, 0x01, 0x00, 0x11, 0x00, 0xF0, 0x03, 0x00};

TEST(BankImport, EveryKindGoesInByNameWithNamesMadeUnique) {
  TempDir t;
  writebytes(t / "VORDANE.DAT", bankfile({{"Drum    ", DRUM}, {"Piano   ", PIANO}}));
  writebytes(t / "bell.sbi", fixture::sbi());
  writebytes(t / "bell2.sbi", fixture::sbi());
  writebytes(t / "bank.ibk", fixture::ibk());
  writebytes(t / "organ.dat", fixture::bnk());
  writebytes(t / "GENMIDI", fixture::op2());  // a lump has no extension
  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank",
                    "import --bank VORDANE.DAT bell.sbi bell2.sbi bank.ibk organ.dat GENMIDI", &err, &out),
            0)
      << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(out,
            "bell.sbi: 1 instrument added (SBI)\n"
            "bell2.sbi: 1 instrument added (SBI)\n"
            "bank.ibk: 4 instruments added (IBK), 124 empty places skipped; not kept: percussion and "
            "transpose bytes "
            "(1 instrument)\n"
            "organ.dat: 2 instruments added (BNK), 1 empty place skipped; not kept: percussion mode (1 "
            "instrument), "
            "fields too large for their bits (1 instrument)\n"
            "GENMIDI: 2 instruments added (OP2), 173 empty places skipped; not kept: the second voice (1 "
            "instrument), "
            "the note offset (1 instrument), fixed pitch (1 instrument)\n");
  using namespace fixture;
  // In the order the editor's store keeps: byte by byte, a blank before
  // every letter and "~".
  EXPECT_EQ(list(t, "VORDANE.DAT"), line(1, "        ", IBK_NONAME) + line(2, "Acoustic", OP2_PIANO) +
                                        line(3, "Drum    ", DRUM) + line(4, "Drum~2  ", IBK_DRUM) +
                                        line(5, "Gunshot ", OP2_GUNSHOT) + line(6, "Organ   ", BNK_ORGAN) +
                                        line(7, "Piano   ", PIANO) + line(8, "Piano~2 ", IBK_PIANO) +
                                        line(9, "Silence ", Bytes(11, 0)) + line(10, "Snare   ", BNK_SNARE) +
                                        line(11, "Testbell", SBI_REC) + line(12, "Testbe~2", SBI_REC));
  // Imported again, every name is taken and the numbers go on.
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank VORDANE.DAT bell.sbi", &err, &out), 0) << err;
  EXPECT_NE(list(t, "VORDANE.DAT").find(line(13, "Testbe~3", SBI_REC)), std::string::npos);
  // A longer number takes more of the name.
  std::string eight;
  for (int i = 0; i < 8; i++) eight += " bell.sbi";
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank VORDANE.DAT" + eight, &err, &out), 0) << err;
  std::string names = list(t, "VORDANE.DAT");
  EXPECT_NE(names.find("  Testbe~9 "), std::string::npos) << names;
  EXPECT_NE(names.find("  Testb~10 "), std::string::npos) << names;
  EXPECT_NE(names.find("  Testb~11 "), std::string::npos) << names;
}

TEST(BankImport, ARefusedFileSaysWhyAndTheOthersStillGoIn) {
  TempDir t;
  Bytes cut = fixture::ibk();
  cut.resize(3000);
  Bytes counts = fixture::bnk();
  counts[8] = 9;
  writebytes(t / "cut.ibk", cut);
  writebytes(t / "counts.bnk", counts);
  writebytes(t / "song.sbi", Bytes{'Q', 'R', 0, 0});
  writebytes(t / "bell.sbi", fixture::sbi());
  mkdir((t / "folder.sbi").c_str(), 0777);
  std::string out, err;
  EXPECT_EQ(
      runtool(t.dir, "vordane-bank",
              "import --bank B.DAT missing.sbi folder.sbi song.sbi cut.ibk counts.bnk bell.sbi", &err, &out),
      1);
  EXPECT_EQ(err,
            "missing.sbi: refused: No such file or directory\n"
            "folder.sbi: refused: a directory\n"
            "song.sbi: refused: not an SBI, IBK, BNK or OP2 file\n"
            "cut.ibk: refused: cut short (3000 of 3204 bytes)\n"
            "counts.bnk: refused: impossible counts (9 entries in use of 3)\n");
  EXPECT_EQ(out, "bell.sbi: 1 instrument added (SBI)\n");
  EXPECT_EQ(list(t, "B.DAT"), line(1, "Testbell", fixture::SBI_REC));
}

TEST(BankImport, AnSbBankGoesInWhole) {
  // 128 records as a melodic SB bank has them, and one by drum note whose
  // first places are empty.
  Bytes melodic, drums(35 * 52, 0);
  for (int i = 0; i < 128; i++) {
    Bytes r = fixture::sbi("Ins" + std::to_string(i));
    melodic.insert(melodic.end(), r.begin(), r.end());
  }
  for (int i = 35; i < 82; i++) {
    Bytes r = fixture::sbi("Drum" + std::to_string(i));
    drums.insert(drums.end(), r.begin(), r.end());
  }
  drums.resize(128 * 52, 0);
  ASSERT_EQ(melodic.size(), 6656u);
  TempDir t;
  writebytes(t / "std.sb", melodic);
  writebytes(t / "drums.sb", drums);
  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank B.DAT std.sb drums.sb", &err, &out), 0) << err;
  EXPECT_EQ(out,
            "std.sb: 128 instruments added (SB bank)\n"
            "drums.sb: 47 instruments added (SB bank), 81 empty places skipped\n");
  Bytes bank = readbytes(t / "B.DAT");
  ASSERT_GE(bank.size(), 2u);
  EXPECT_EQ(bank[0] | bank[1] << 8, 175);
}

// Record bytes equal but for the levels a volume sets: the carrier's, and
// in additive connection the modulator's too.
bool samebutlevel(const Bytes& a, const Bytes& b) {
  for (size_t i = 0; i < 11; i++) {
    bool level = i == 7 || (i == 2 && (a[0] & 1));
    if (level ? (a[i] & 0xC0) != (b[i] & 0xC0) : a[i] != b[i]) return false;
  }
  return true;
}

TEST(BankImport, ALogGivesEachInstrumentItKeysOn) {
  TempDir t;
  std::string demo = std::string(VORDANE_BUILD_DIR) + "/../songs/DEMO.QRX";
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o DEMO.vgm " + demo), 0);
  Bytes song = readbytes(demo);
  ASSERT_GT(song.size(), 2u + 512 + 2 + 256 + 704);
  size_t ins = 2 + 512 + 2 + 256 + song[515];
  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank B.DAT DEMO.vgm", &err, &out), 0) << err;
  Bytes bank = readbytes(t / "B.DAT");
  ASSERT_GE(bank.size(), 2u);
  unsigned n = bank[0] | bank[1] << 8;
  ASSERT_GT(n, 4u);
  EXPECT_EQ(out, "DEMO.vgm: " + std::to_string(n) + " instruments added (VGM)\n");
  // Each is one of the song's records, and no two the same one.
  std::vector<int> which;
  for (unsigned k = 0; k < n; k++) {
    Bytes rec(bank.begin() + long(2 + 19 * k + 8), bank.begin() + long(2 + 19 * k + 19));
    int found = -1;
    for (int r = 0; r < 64 && found < 0; r++)
      if (samebutlevel(rec, Bytes(song.begin() + long(ins + 11 * size_t(r)), song.begin() + long(ins + 11 * size_t(r) + 11))))
        found = r;
    EXPECT_GE(found, 0) << k;
    EXPECT_EQ(std::count(which.begin(), which.end(), found), 0) << k;
    which.push_back(found);
  }
  std::string names(reinterpret_cast<const char*>(bank.data()) + 2, 8);
  EXPECT_EQ(names, "DEMO    ");

  // A log of two key-ons of one instrument at two carrier levels and one of
  // another, as IMF (known by its ending) and as a VGM with a title; a dry
  // run lists them and writes nothing.
  const Bytes set = {0x20, 0x01, 0x23, 0x01, 0x60, 0xF0, 0x63, 0xF0, 0x43, 0x10, 0xC0, 0x04};
  Bytes imf = {0, 0, 0, 0};
  auto w = [&](uint8_t r, uint8_t v) { imf.insert(imf.end(), {r, v, 1, 0}); };
  for (size_t i = 0; i < set.size(); i += 2) w(set[i], set[i + 1]);
  w(0xB0, 0x30);
  w(0xB0, 0x10);
  w(0x43, 0x2A);
  w(0xB0, 0x30);
  w(0x20, 0x02);
  w(0xB1, 0x20);  // channel 1 holds other registers
  TempDir u;
  writebytes(u / "tune.imf", imf);
  ASSERT_EQ(runtool(u.dir, "vordane-bank", "import --dry-run --bank B.DAT tune.imf", &err, &out), 0) << err;
  EXPECT_EQ(out,
            "tune.imf: 2 instruments to add (IMF)\n"
            "  tune      04 01 00 F0 00 00 01 10 F0 00 00\n"
            "  tune~2    00 00 00 00 00 00 00 00 00 00 00\n");
  EXPECT_EQ(listdir(u.dir), (std::vector<std::string>{"tune.imf"})) << "nothing written, no lock left";
  // Without a key-on there is nothing to take.
  writebytes(u / "none.imf", Bytes{0, 0, 0, 0, 0x20, 0x01, 0, 0});
  EXPECT_EQ(runtool(u.dir, "vordane-bank", "import --bank B.DAT none.imf", &err, &out), 1);
  EXPECT_NE(err.find("none.imf: refused: keys no instrument on"), std::string::npos) << err;
}

TEST(BankImport, NothingAddedWritesNothing) {
  TempDir t;
  Bytes empty(3204, 0);
  std::memcpy(empty.data(), "IBK\x1A", 4);
  writebytes(t / "empty.ibk", empty);
  writebytes(t / "junk", Bytes(100, 0x55));
  // A bank not made yet is not made for nothing.
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank NEW.DAT empty.ibk"), 0);
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank NEW.DAT junk"), 1);
  struct stat st;
  EXPECT_NE(stat((t / "NEW.DAT").c_str(), &st), 0);
  // An existing one is not rewritten.
  Bytes old = bankfile({{"Piano   ", PIANO}});
  writebytes(t / "OLD.DAT", old);
  ino_t before = inode(t / "OLD.DAT");
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank OLD.DAT empty.ibk junk"), 1);
  EXPECT_EQ(inode(t / "OLD.DAT"), before);
  EXPECT_EQ(readbytes(t / "OLD.DAT"), old);
}

TEST(BankImport, AFullBankTakesWhatFitsAndSaysHowManyAreLeftOut) {
  TempDir t;
  std::vector<Ins> ins;
  for (int i = 0; i < 1665; i++) {
    char name[9];
    std::snprintf(name, sizeof name, "N%04d   ", i);
    ins.push_back({name, PIANO});
  }
  writebytes(t / "BIG.DAT", bankfile(ins));
  writebytes(t / "bank.ibk", fixture::ibk());
  writebytes(t / "bell.sbi", fixture::sbi());
  std::string out, err;
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank BIG.DAT bank.ibk bell.sbi", &err, &out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err,
            "bank.ibk: 1 of 4 instruments added (IBK), 124 empty places skipped; not kept: percussion and "
            "transpose "
            "bytes (1 instrument); the bank is full (1666 records): 3 left out\n"
            "bell.sbi: 0 of 1 instrument added (SBI); the bank is full (1666 records): 1 left out\n");
  Bytes b = readbytes(t / "BIG.DAT");
  ASSERT_EQ(b.size(), 2u + 1666 * 19);
  EXPECT_EQ(b[0] | b[1] << 8, 1666);
}

TEST(BankImport, ABankInUseOrDamagedIsLeftAlone) {
  TempDir t;
  writebytes(t / "bell.sbi", fixture::sbi());
  Bytes old = bankfile({{"Piano   ", PIANO}});
  writebytes(t / "VORDANE.DAT", old);
  std::string err;
  int lock = filelock_take(t / "VORDANE.DAT");
  ASSERT_GE(lock, 0);
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank VORDANE.DAT bell.sbi", &err), 1);
  EXPECT_EQ(err, "vordane-bank: VORDANE.DAT is in use by a running editor; nothing imported\n");
  filelock_give(lock);
  EXPECT_EQ(readbytes(t / "VORDANE.DAT"), old);

  Bytes damaged = old;
  damaged[0] = 2;  // two records said, one there
  writebytes(t / "VORDANE.DAT", damaged);
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "import --bank VORDANE.DAT bell.sbi", &err), 1);
  EXPECT_NE(err.find("record count does not match its size; nothing imported"), std::string::npos) << err;
  EXPECT_EQ(readbytes(t / "VORDANE.DAT"), damaged);
  // list shows what the editor would take.
  std::string out;
  EXPECT_EQ(runtool(t.dir, "vordane-bank", "list --bank VORDANE.DAT", &err, &out), 0);
  EXPECT_EQ(out, line(1, "Piano   ", PIANO));
}

TEST(BankImport, TheEditorsBankWhenNoneIsNamed) {
  TempDir t;
  writebytes(t / "bell.sbi", fixture::sbi());
  setenv("VORDANE_DIR", t.dir.c_str(), 1);
  int status = runtool(t.dir, "vordane-bank", "import bell.sbi");
  std::string out;
  runtool(t.dir, "vordane-bank", "list", nullptr, &out);
  unsetenv("VORDANE_DIR");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, line(1, "Testbell", fixture::SBI_REC));
}

TEST(BankExport, SbiFilesAndIbkBanksGiveTheBankBack) {
  TempDir t;
  std::vector<Ins> ins;
  for (int i = 0; i < 130; i++) {
    char name[9];
    std::snprintf(name, sizeof name, i == 7 ? "A/B:%03d " : "Ins %03d ", i);
    Bytes rec(11);
    for (int k = 0; k < 11; k++) rec[k] = uint8_t(i * 11 + k);
    ins.push_back({name, rec});
  }
  std::sort(ins.begin(), ins.end(), [](const Ins& a, const Ins& b) { return a.name < b.name; });
  writebytes(t / "BANK.DAT", bankfile(ins));
  std::string all = list(t, "BANK.DAT");

  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "export --bank BANK.DAT --format sbi sbis", &err, &out), 0) << err;
  EXPECT_EQ(out, "130 instruments written to sbis/\n");
  std::vector<std::string> files = listdir(t / "sbis");
  ASSERT_EQ(files.size(), 130u);
  EXPECT_EQ(files[0], "001 A_B_007.sbi");  // no directories or drive letters from a name
  EXPECT_EQ(files[1], "002 Ins 000.sbi");
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank FROMSBI.DAT sbis/*.sbi", &err), 0) << err;
  EXPECT_EQ(list(t, "FROMSBI.DAT"), all);

  ASSERT_EQ(runtool(t.dir, "vordane-bank", "export --bank BANK.DAT --format=ibk Out.IBK", &err, &out), 0)
      << err;
  EXPECT_EQ(out, "130 instruments written to Out.ibk, Out-2.ibk\n");
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "import --bank FROMIBK.DAT Out.ibk Out-2.ibk", &err, &out), 0)
      << err;
  EXPECT_EQ(out,
            "Out.ibk: 128 instruments added (IBK)\nOut-2.ibk: 2 instruments added (IBK), 126 empty places "
            "skipped\n");
  EXPECT_EQ(list(t, "FROMIBK.DAT"), all);
}

// An export onto a full disk takes away what it made: a tmpfs with room for
// a few files, in a mount namespace of a child of its own (skipped where
// mounts are not allowed).
TEST(BankExport, OntoAFullDiskLeavesNothingHalfMade) {
  TempDir t;
  std::vector<Ins> ins;
  // Five IBK files, and 600 SBI files, where four pages fit.
  for (int i = 0; i < 600; i++) {
    char name[9];
    std::snprintf(name, sizeof name, "Ins %03d ", i);
    ins.push_back({name, Bytes(11, uint8_t(i))});
  }
  writebytes(t / "BANK.DAT", bankfile(ins));
  std::string mnt = t / "mnt";
  mkdir(mnt.c_str(), 0777);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=16k") != 0) _exit(77);
    std::string err;
    int bad = 0;
    for (const char* args : {"--format sbi mnt/sbis", "--format ibk mnt/OUT"}) {
      if (runtool(t.dir, "vordane-bank", std::string("export --bank BANK.DAT ") + args, &err) != 1) bad |= 1;
      if (err.find("export stopped") == std::string::npos) bad |= 2;
    }
    // A folder that was there stays, with what it held.
    mkdir((mnt + "/kept").c_str(), 0777);
    writebytes(mnt + "/kept/old.sbi", Bytes(52, 1));
    runtool(t.dir, "vordane-bank", "export --bank BANK.DAT --format sbi mnt/kept", &err);
    if (listdir(mnt) != std::vector<std::string>{"kept"}) bad |= 4;
    if (listdir(mnt + "/kept") != std::vector<std::string>{"old.sbi"}) bad |= 8;
    umount(mnt.c_str());
    _exit(bad);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status) & 3, 0) << "the export did not fail and say so";
  EXPECT_EQ(WEXITSTATUS(status) & 4, 0) << "a half-made folder or file was left";
  EXPECT_EQ(WEXITSTATUS(status) & 8, 0) << "a file of a folder that was there was taken away";
}

TEST(BankList, NamesReachTheTerminalAsTextAndNothingElse) {
  TempDir t;
  writebytes(t / "B.DAT", bankfile({{std::string("\x1B[2J\x9A\x7F\0\0", 8), PIANO}}));
  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank", "list --bank B.DAT", &err, &out), 0);
  EXPECT_EQ(out, line(1, "?[2J\u00DC\u2302  ", PIANO));
}

TEST(BankText, MakesTheStarterBank) {
  TempDir t;
  std::string err;
  ASSERT_EQ(runtool(t.dir, "vordane-bank",
                    std::string("text '") + VORDANE_SOURCE_DIR "/data/starter-bank.txt' OUT", &err),
            0)
      << err;
  EXPECT_EQ(readbytes(t / "OUT"), readbytes(VORDANE_SOURCE_DIR "/data/VORDANE.DAT"));
}

TEST(BankTool, WrongCommandLinesAreRefusedWithTheUsage) {
  TempDir t;
  for (const char* args :
       {"", "frob", "import", "import --bank", "export --format sbi", "export --format wav OUT",
        "export --format sbi A B", "list extra", "list --format sbi", "text A", "text --bank B A C",
        "--bogus list", "import --bank= x.sbi"}) {
    std::string err;
    EXPECT_EQ(runtool(t.dir, "vordane-bank", args, &err), 2) << args;
    EXPECT_NE(err.find("Usage: vordane-bank import"), std::string::npos) << args;
  }
}

}  // namespace
