#include <cstring>

#include "fixture.h"

struct Instruments : Views {
  void SetUp() override {
    Views::SetUp();
    setupscreen(*v);
  }
};

TEST_F(Instruments, FieldsOfARecord) {
  struct Case {
    uint8_t record[11];
    const char* fields;  // columns 13 to 78, the frame's blanks between
  } cases[] = {
      {{0}, "00 00 00 00 00 00 00 00 0000   00 00 00 00 00 00 00 00 0000   00 0"},
      {{0xFB, 0xA5, 0xC7, 0xF1, 0x2E, 0xFB, 0x5A, 0x3F, 0x9C, 0x48, 0xFE},
       "0F 01 02 0E 05 03 07 03 1010   09 0C 04 08 0A 00 3F 02 0101   05 1"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       "0F 0F 0F 0F 0F 03 3F 03 1111   0F 0F 0F 0F 0F 03 3F 03 1111   07 1"},
  };
  for (const Case& c : cases) {
    std::memcpy(v->ins[4], c.record, 11);
    putins(*v);
    EXPECT_EQ(c.fields, text(7, 13, 66));
    for (int f = 0; f < 26; f++)
      for (int w = 0; w < fieldwid[f]; w++) ASSERT_EQ(0x07, at(7, fieldcol[f] + w));
    EXPECT_EQ(0x80, at(7, 15));  // between fields: the frame
  }
}

TEST_F(Instruments, NumbersAndNames) {
  v->INSB = 52;
  std::memcpy(v->insn[52], "PIANO\0xy", 8);
  std::memcpy(v->insn[53], "ABCDEFGH", 8);
  std::memcpy(v->insn[54], "\0BCDEFGH", 8);
  putins(*v);
  EXPECT_EQ("34 PIANO   ", text(3, 1, 11));
  EXPECT_EQ("35 ABCDEFGH", text(4, 1, 11));
  EXPECT_EQ("36         ", text(5, 1, 11));
  EXPECT_EQ("3F", text(14, 1, 2));
  EXPECT_EQ("0707", attrs(3, 1, 2));
  EXPECT_EQ("0F0F0F0F0F0F0F0F", attrs(3, 4, 8));
  EXPECT_EQ(0x80, at(3, 3));
  EXPECT_EQ(0x80, at(3, 12));
}

TEST_F(Instruments, RowCursorWhitensTheValuesOnly) {
  v->INSO = 11;
  putins(*v);
  putinsc(*v);
  EXPECT_EQ("0707", attrs(14, 1, 2));
  EXPECT_EQ(0x0F, at(14, 13));
  EXPECT_EQ(0x8F, at(14, 15));  // the gap cells take the bits too
  EXPECT_EQ(0x0F, at(14, 78));
  EXPECT_EQ(0x07, at(13, 13));
}

TEST_F(Instruments, FieldCursorWidths) {
  v->INSO = 2;
  for (int f = 0; f < 26; f++) {
    v->INSC = uint8_t(f);
    putins(*v);
    putinsc2(*v);
    bool one = f == 8 || f == 9 || f == 10 || f == 11 || f == 20 || f == 21 || f == 22 ||
               f == 23 || f == 25;
    int first = -1, n = 0;
    for (int c = 0; c < 80; c++)
      if (at(5, c) == 0x1F) {
        if (first < 0) first = c;
        n++;
      }
    EXPECT_EQ(one ? 1 : 2, n) << f;
    EXPECT_EQ(fieldcol[f], first) << f;
  }
  const uint8_t heads[26] = {13, 16, 19, 22, 25, 28, 31, 34, 37, 38, 39, 40, 44,
                             47, 50, 53, 56, 59, 62, 65, 68, 69, 70, 71, 75, 78};
  EXPECT_EQ(0, std::memcmp(heads, fieldcol, 26));
}

// Name entry on instrument INSB + INSO = 7, row 5: the keys, the name kept.
TEST_F(Instruments, NameEntry) {
  struct Case {
    const char* keys;
    const char* name;
  } cases[] = {
      {"ABCDEFGHI\r", "ABCDEFGH"},
      {"AB\b\r", "A       "},
      {"\bX\r", "X       "},
      {"A\b\bZ\r", "Z       "},
      {"AB\x1b", "OLD NAME"},
      {"\r", "        "},
  };
  v->INSB = 5, v->INSO = 2;
  for (const Case& c : cases) {
    std::memcpy(v->insn[7], "OLD NAME", 8);
    type(c.keys);
    pc_cpu_take(*pc);
    edinsname(*v);
    pc_cpu_give(*pc);
    EXPECT_EQ(c.name, std::string(reinterpret_cast<char*>(v->insn[7]), 8)) << c.keys;
    EXPECT_FALSE(pc_key_waiting(*pc));
  }
}

// What the entry shows while it waits for the next key.
TEST_F(Instruments, NameEntryCursorMark) {
  struct Case {
    const char* keys;
    const char* cells;
  } cases[] = {
      {"", "\xB2       "},
      {"AB", "AB\xB2     "},
      {"ABC\b", "AB\xB2     "},
      {"ABCDEFGHI", "ABCDEFGH"},
  };
  v->INSO = 0;
  for (const Case& c : cases) {
    pc_init(*pc, CARD_NONE, PcHost{no_more_keys, pc.get()});
    putins(*v);
    type(c.keys);
    pc_cpu_take(*pc);
    EXPECT_THROW(edinsname(*v), PcPowerOff);
    pc_cpu_give(*pc);
    EXPECT_EQ(c.cells, text(3, 4, 8)) << c.keys;
    EXPECT_EQ("0F0F0F0F0F0F0F0F", attrs(3, 4, 8));
  }
}
