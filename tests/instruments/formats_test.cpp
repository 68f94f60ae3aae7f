// The instrument file readers and writers on hand-made files.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "formats/ibk.h"
#include "formats/instrument.h"
#include "formats/sb.h"
#include "formats/sbi.h"

namespace {

using namespace fixture;

std::string name(const Instrument& i) { return std::string(reinterpret_cast<const char*>(i.name), 8); }
Rec rec(const Instrument& i) { return Rec(i.rec, i.rec + 11); }

InsFile read(const Bytes& b) {
  InsFile f;
  EXPECT_TRUE(insfile_read(b.data(), b.size(), f)) << f.error;
  return f;
}

std::string losses(const InsFile& f) {
  std::string s;
  for (const InsLoss& l : f.lost) s += l.what + "=" + std::to_string(l.count) + ";";
  return s;
}

TEST(InstrumentFiles, EachKindGivesTheRecordsOfItsRegisterBytes) {
  struct Want {
    std::string name;
    Rec rec;
  };
  struct Case {
    const char* kind;
    Bytes file;
    std::vector<Want> ins;
    unsigned skipped;
    std::string lost;
  } cases[] = {
      {"SBI", sbi(), {{"Testbell", SBI_REC}}, 0, ""},
      {"IBK",
       ibk(),
       {{"Piano   ", IBK_PIANO}, {"        ", IBK_NONAME}, {"Drum    ", IBK_DRUM}, {"Silence ", Rec(11, 0)}},
       124,
       "percussion and transpose bytes=1;"},
      {"BNK",
       bnk(),
       {{"Organ   ", BNK_ORGAN}, {"Snare   ", BNK_SNARE}},
       1,
       "percussion mode=1;fields too large for their bits=1;"},
      {"OP2",
       op2(),
       {{"Acoustic", OP2_PIANO}, {"Gunshot ", OP2_GUNSHOT}},
       173,
       "the second voice=1;the note offset=1;fixed pitch=1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    InsFile f = read(c.file);
    EXPECT_STREQ(f.kind, c.kind);
    ASSERT_EQ(f.ins.size(), c.ins.size());
    for (size_t i = 0; i < c.ins.size(); i++) {
      EXPECT_EQ(name(f.ins[i]), c.ins[i].name) << i;
      EXPECT_EQ(rec(f.ins[i]), c.ins[i].rec) << i;
    }
    EXPECT_EQ(f.skipped, c.skipped);
    EXPECT_EQ(losses(f), c.lost);
  }
}

TEST(InstrumentFiles, RecognisedByTheSignatureAlone) {
  Bytes odd = sbi();
  odd[3] = 0x1D;  // as some writers have it
  EXPECT_STREQ(read(odd).kind, "SBI");
  Bytes short_sbi = sbi();
  short_sbi.resize(47);  // the bytes after the registers are often missing
  EXPECT_EQ(rec(read(short_sbi).ins.at(0)), SBI_REC);

  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"nothing", {}},
      {"zeros", Bytes(3204, 0)},
      {"lower case", Bytes{'s', 'b', 'i', 0x1A, 0, 0, 0, 0}},
      {"no 0x1A", Bytes{'I', 'B', 'K', ' '}},
      {"a song file", Bytes{'Q', 'R', 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    InsFile f;
    EXPECT_FALSE(insfile_read(c.file.data(), c.file.size(), f)) << c.what;
    EXPECT_EQ(f.error, "not an SBI, IBK, BNK or OP2 file") << c.what;
    EXPECT_TRUE(f.ins.empty());
  }
}

// An SB bank of four records: an empty place of zeros, "Testbell", "Drum"
// with a drum note in its bytes after the registers, and an SBI record of
// no name and no register, an empty place too.
Bytes sbbank() {
  Bytes b = sbi(), drum = sbi("Drum"), blank(52, 0);
  drum[49] = 0x24;
  put(blank, 0, "SBI\x1A");
  Bytes all(52, 0);
  for (const Bytes& r : {b, drum, blank}) all.insert(all.end(), r.begin(), r.end());
  return all;
}

TEST(InstrumentFiles, SbBanksAreReadWholeOrRefused) {
  InsFile f = read(sbbank());
  EXPECT_STREQ(f.kind, "SB bank");
  ASSERT_EQ(f.ins.size(), 2u);
  EXPECT_EQ(name(f.ins[0]), "Testbell");
  EXPECT_EQ(name(f.ins[1]), "Drum    ");
  EXPECT_EQ(rec(f.ins[1]), SBI_REC);
  EXPECT_EQ(f.skipped, 2u);
  EXPECT_EQ(losses(f), "percussion and transpose bytes=1;");
  // Zero padding after the last record is no record.
  Bytes padded = sbbank();
  padded.resize(padded.size() + 10, 0);
  EXPECT_EQ(read(padded).ins.size(), 2u);

  Bytes stray = sbbank(), cut = sbbank(), none(104, 0);
  put(stray, 52, "IBK\x1A");
  cut.resize(cut.size() + 3, 0x55);
  put(none, 52, "SBI\x1A");
  struct Case {
    const char* what;
    Bytes file;
    const char* says;
  } cases[] = {
      {"a record that is neither", stray, "record 1 is neither an SBI instrument nor an empty place"},
      {"the end inside a record", cut, "ends inside record 4 (3 of 52 bytes)"},
      {"no instrument at all", none, "holds no instrument (2 empty places)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InsFile g;
    EXPECT_FALSE(insfile_read(c.file.data(), c.file.size(), g));
    EXPECT_EQ(g.error, c.says);
    EXPECT_TRUE(g.ins.empty());
  }
}

// An S3I as the tracker's layout has it: the type, a DOS file name, the
// register bytes in SBI's order, a volume, a C-4 speed, the name, "SCRI".
Bytes s3i(uint8_t type, uint8_t volume) {
  Bytes b(80, 0);
  b[0] = type;
  put(b, 1, "BELL.S3I");
  put(b, 16, SBI_REGS);
  b[28] = volume;
  b[32] = 0xAB;  // 8363 Hz
  b[33] = 0x20;
  put(b, 48, "Testbell");
  put(b, 76, "SCRI");
  return b;
}

TEST(InstrumentFiles, S3iGivesItsRegisterBytesAndSaysWhatIsNotKept) {
  struct Case {
    const char* what;
    Bytes file;
    std::string lost;
  } cases[] = {
      {"melodic at full volume", s3i(2, 63), ""},
      {"a snare drum, quieter", s3i(4, 40), "the rhythm voice=1;the volume=1;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InsFile f = read(c.file);
    EXPECT_STREQ(f.kind, "S3I");
    ASSERT_EQ(f.ins.size(), 1u);
    EXPECT_EQ(name(f.ins[0]), "Testbell");
    EXPECT_EQ(rec(f.ins[0]), SBI_REC);
    EXPECT_EQ(losses(f), c.lost);
  }
  Bytes sample = s3i(1, 63);
  InsFile f;
  EXPECT_FALSE(insfile_read(sample.data(), sample.size(), f));
  EXPECT_EQ(f.error, "not an AdLib instrument (type 1)");
}

// Every file cut anywhere short of its last needed byte is refused as cut
// short, never read in part.
TEST(InstrumentFiles, EveryCutOfEveryFileIsRefusedWhole) {
  struct Case {
    const char* kind;
    Bytes file;
    size_t needed;  // the shortest length read whole
  } cases[] = {{"SBI", sbi(), 47}, {"IBK", ibk(), 3204}, {"BNK", bnk(), bnk().size()}, {"OP2", op2(), 11908}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    size_t signature = std::string(c.kind) == "BNK" ? 8 : std::string(c.kind) == "OP2" ? 8 : 4;
    for (size_t n = signature; n < c.needed; n++) {
      InsFile f;
      ASSERT_FALSE(insfile_read(c.file.data(), n, f)) << n;
      ASSERT_EQ(f.error.rfind("cut short", 0), 0u) << n << ": " << f.error;
      ASSERT_TRUE(f.ins.empty());
    }
    InsFile f;
    EXPECT_TRUE(insfile_read(c.file.data(), c.needed, f)) << f.error;
  }
}

TEST(InstrumentFiles, BnkCountsAndOffsetsThatCannotBe) {
  auto with = [](size_t at, Bytes v) {
    Bytes b = bnk();
    put(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    const char* error;
  } cases[] = {
      {"more in use than in the file", with(8, {4, 0, 3, 0}), "impossible counts (4 entries in use of 3)"},
      {"a name list past the end", with(10, {0xFF, 0xFF}), "cut short"},
      {"a name list far past the end", with(12, {0xFF, 0xFF, 0xFF, 0xFF}), "cut short"},
      {"data far past the end", with(16, {0xF0, 0xFF, 0xFF, 0xFF}), "cut short"},
      {"a place past the data", with(28, {0xFF, 0xFF}), "cut short"},
  };
  for (const Case& c : cases) {
    InsFile f;
    EXPECT_FALSE(insfile_read(c.file.data(), c.file.size(), f)) << c.what;
    EXPECT_EQ(f.error.rfind(c.error, 0), 0u) << c.what << ": " << f.error;
    EXPECT_TRUE(f.ins.empty() && f.lost.empty()) << c.what;
  }
}

TEST(InstrumentFiles, NamesAreEightCodePage437CharactersEndedAtAZero) {
  struct Case {
    std::string field;
    const char* name;
  } cases[] = {
      {"Electric Piano", "Electric"},
      {std::string("Bass\0xyz", 8), "Bass    "},
      {"\x01Tab\tX\x1F", " Tab X  "},
      {"", "        "},
      {"\232ber \177\377", "\232ber \177\377 "},  // code page 437 bytes stay
  };
  for (const Case& c : cases) {
    Bytes b = sbi();
    std::fill(b.begin() + 4, b.begin() + 36, 0);
    put(b, 4, c.field);
    EXPECT_EQ(name(read(b).ins.at(0)), c.name) << c.field;
  }
}

TEST(InstrumentFiles, WrittenAndReadAgainTheyAreTheSame) {
  std::vector<Instrument> ins;
  const char* names[] = {"Electric", "Bass    ", "A B     ", "\232ber    "};  // 0x9A: U with diaeresis
  for (int i = 0; i < 130; i++) {
    Instrument x;
    std::memcpy(x.name, names[i % 4], 8);
    for (int k = 0; k < 11; k++) x.rec[k] = uint8_t(0xFF - i - 17 * k);
    ins.push_back(x);
  }
  for (int i = 0; i < 4; i++) {
    uint8_t out[SBI_SIZE];
    sbi_write(ins[i], out);
    InsFile f = read(Bytes(out, out + SBI_SIZE));
    ASSERT_EQ(f.ins.size(), 1u);
    EXPECT_EQ(name(f.ins[0]), name(ins[i]));
    EXPECT_EQ(rec(f.ins[0]), rec(ins[i]));
    EXPECT_TRUE(f.lost.empty());
  }
  Bytes out(IBK_SIZE);
  ibk_write(ins.data(), 100, out.data());
  InsFile f = read(out);
  ASSERT_EQ(f.ins.size(), 100u);
  EXPECT_EQ(f.skipped, 28u);
  for (size_t i = 0; i < 100; i++) {
    EXPECT_EQ(name(f.ins[i]), name(ins[i])) << i;
    EXPECT_EQ(rec(f.ins[i]), rec(ins[i])) << i;
  }
}

}  // namespace
