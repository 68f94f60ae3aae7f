// Instrument mode and field mode: the list cursor, Ins and Del, the clears,
// the field steps, names, and the bank keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../screen/fixture.h"
#include "editor/modes.h"

namespace {

std::string iname(int i) {
  char text[24];
  std::snprintf(text, sizeof text, "I%02d     ", i % 100);
  return text;
}

struct Instruments : Views {
  void SetUp() override {
    Views::SetUp();
    v = newprogram(*pc);
    pc_cpu_take(*pc);
    setupscreen(*v);
  }
  void TearDown() override { pc_cpu_give(*pc); }

  // Every instrument distinct: record bytes i + j, name "I<i>".
  void fill() {
    for (int i = 0; i < 64; i++) {
      for (int j = 0; j < 11; j++) v->ins[i][j] = uint8_t(i + j);
      std::memcpy(v->insn[i], iname(i).data(), 8);
    }
  }
  void select(int insb, int inso) {
    v->INSB = uint8_t(insb);
    v->INSO = uint8_t(inso);
  }
  std::string name(int i) { return std::string(reinterpret_cast<char*>(v->insn[i]), 8); }
};

TEST_F(Instruments, ListCursorStopsAtItsLimits) {
  struct Case {
    uint16_t key;
    int insb, inso, wantb, wanto;
  };
  const Case cases[] = {
      {KEY_UP, 0, 0, 0, 0},      {KEY_UP, 5, 0, 4, 0},      {KEY_UP, 5, 3, 5, 2},      {KEY_DOWN, 52, 11, 52, 11},
      {KEY_DOWN, 10, 11, 11, 11}, {KEY_DOWN, 0, 5, 0, 6},   {KEY_HOME, 7, 9, 7, 0},    {KEY_END, 7, 3, 7, 11},
      {KEY_PGDN, 45, 4, 52, 4},  {KEY_PGDN, 40, 4, 52, 4},  {KEY_PGDN, 39, 4, 51, 4},  {KEY_PGDN, 52, 4, 52, 4},
      {KEY_PGUP, 5, 6, 0, 6},    {KEY_PGUP, 12, 6, 0, 6},   {KEY_PGUP, 30, 6, 18, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key << std::dec << " at " << c.insb << "+" << c.inso);
    select(c.insb, c.inso);
    instrumentkey(*v, c.key);
    EXPECT_EQ(v->INSB, c.wantb);
    EXPECT_EQ(v->INSO, c.wanto);
  }
}

TEST_F(Instruments, InsAndDelMoveTheInstrumentsAfter) {
  struct Case {
    uint16_t key;
    int at;
    // Where instrument i's old contents went: -1 lost.
    int (*moved)(int i);
  };
  const Case cases[] = {
      {KEY_INS, 10, [](int i) { return i < 10 ? i : i < 63 ? i + 1 : -1; }},
      {KEY_DEL, 10, [](int i) { return i < 10 ? i : i == 10 ? -1 : i - 1; }},
      {KEY_INS, 63, [](int i) { return i < 63 ? i : -1; }},
      {KEY_DEL, 63, [](int i) { return i < 63 ? i : -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.key == KEY_INS ? "Ins" : "Del") << " at " << c.at);
    fill();
    select(c.at > 52 ? 52 : c.at - 3, c.at > 52 ? c.at - 52 : 3);
    instrumentkey(*v, c.key);
    std::vector<bool> filled(64);
    for (int i = 0; i < 64; i++) {
      int to = c.moved(i);
      if (to < 0) continue;
      filled[size_t(to)] = true;
      EXPECT_EQ(v->ins[to][0], i) << "instrument " << i;
      EXPECT_EQ(v->ins[to][10], i + 10) << "instrument " << i;
      EXPECT_EQ(name(to), iname(i));
    }
    int empty = c.key == KEY_INS ? c.at : 63;
    EXPECT_FALSE(filled[size_t(empty)]);
    EXPECT_EQ(std::vector<uint8_t>(v->ins[empty], v->ins[empty] + 11), std::vector<uint8_t>(11, 0));
    EXPECT_EQ(name(empty), std::string(8, '\0'));
  }
}

TEST_F(Instruments, F8ClearsAllAfterTheQuestionOrOneAtOnce) {
  // Instrument mode asks; "n" keeps everything.
  fill();
  select(20, 5);
  v->INSC = 7;
  type({key_of_char('n')});
  instrumentkey(*v, KEY_F8);
  EXPECT_EQ(name(0), iname(0));
  EXPECT_EQ(v->INSB, 20);
  type({key_of_char('y')});
  instrumentkey(*v, KEY_F8);
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(name(i), std::string(8, ' '));
    EXPECT_EQ(std::vector<uint8_t>(v->ins[i], v->ins[i] + 11), std::vector<uint8_t>(11, 0));
  }
  EXPECT_EQ(v->INSB + v->INSO + v->INSC, 0);
  // Field mode empties the current one, with no question (there is no key).
  fill();
  select(20, 5);
  v->INSC = 7;
  fieldkey(*v, KEY_F8);
  EXPECT_EQ(name(25), std::string(8, '\0'));
  EXPECT_EQ(std::vector<uint8_t>(v->ins[25], v->ins[25] + 11), std::vector<uint8_t>(11, 0));
  EXPECT_EQ(name(24), iname(24));
  EXPECT_EQ(v->ins[26][0], 26);
  EXPECT_EQ(v->INSC, 7);
}

TEST_F(Instruments, FieldCursorWraps) {
  struct Case {
    uint16_t key;
    int from, to;
  };
  const Case cases[] = {{KEY_LEFT, 0, 25}, {KEY_SHIFT_TAB, 0, 25}, {KEY_LEFT, 12, 11}, {KEY_RIGHT, 25, 0}, {KEY_TAB, 25, 0}, {KEY_RIGHT, 7, 8}};
  for (const Case& c : cases) {
    v->INSC = uint8_t(c.from);
    fieldkey(*v, c.key);
    EXPECT_EQ(v->INSC, c.to) << std::hex << c.key << std::dec << " from " << c.from;
  }
}

// A step changes only its field's bits, wrapping within them.
TEST_F(Instruments, FieldStepsWrapAndLeaveOtherBits) {
  struct Case {
    const char* what;
    int field;
    uint16_t key;
    int byte;
    uint8_t before, after;
  };
  const Case cases[] = {
      {"modulator AR up", 0, KEY_UP, 3, 0x5A, 0x6A},
      {"modulator DR down from 0", 1, KEY_DOWN, 3, 0x50, 0x5F},
      {"modulator SL up from 15", 2, KEY_UP, 4, 0xF3, 0x03},
      {"modulator RR up", 3, KEY_UP, 4, 0x3E, 0x3F},
      {"modulator ML up from 15", 4, KEY_UP, 1, 0xAF, 0xA0},
      {"modulator KS up from 3, TL kept", 5, KEY_UP, 2, 0xE5, 0x25},
      {"modulator TL down from 0", 6, KEY_DOWN, 2, 0x80, 0xBF},
      {"modulator WS up from 3, bits 7..2 kept", 7, KEY_UP, 5, 0xFF, 0xFC},
      {"modulator A toggles", 8, KEY_UP, 1, 0x00, 0x80},
      {"modulator V toggles", 9, KEY_DOWN, 1, 0xFF, 0xBF},
      {"modulator E toggles", 10, KEY_UP, 1, 0x20, 0x00},
      {"modulator K toggles", 11, KEY_DOWN, 1, 0x00, 0x10},
      {"carrier AR down", 12, KEY_DOWN, 8, 0x12, 0x02},
      {"carrier DR up", 13, KEY_UP, 8, 0x12, 0x13},
      {"carrier SL down", 14, KEY_DOWN, 9, 0x21, 0x11},
      {"carrier RR up from 15", 15, KEY_UP, 9, 0x2F, 0x20},
      {"carrier ML down from 0", 16, KEY_DOWN, 6, 0xF0, 0xFF},
      {"carrier KS down from 0", 17, KEY_DOWN, 7, 0x01, 0xC1},
      {"carrier TL up from 63", 18, KEY_UP, 7, 0xFF, 0xC0},
      {"carrier WS down from 0, bits 7..2 kept", 19, KEY_DOWN, 10, 0xA8, 0xAB},
      {"carrier A", 20, KEY_DOWN, 6, 0x7F, 0xFF},
      {"carrier V", 21, KEY_UP, 6, 0x40, 0x00},
      {"carrier E", 22, KEY_UP, 6, 0x00, 0x20},
      {"carrier K", 23, KEY_UP, 6, 0xEF, 0xFF},
      {"FB down from 0", 24, KEY_DOWN, 0, 0x01, 0x0F},
      {"FB up", 24, KEY_UP, 0, 0xF3, 0xF5},
      {"C up from 1", 25, KEY_UP, 0, 0x0F, 0x0E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill();
    select(30, 4);
    v->INSC = uint8_t(c.field);
    v->ins[34][c.byte] = c.before;
    uint8_t want[11];
    std::memcpy(want, v->ins[34], 11);
    want[c.byte] = c.after;
    fieldkey(*v, c.key);
    EXPECT_EQ(std::vector<uint8_t>(v->ins[34], v->ins[34] + 11), std::vector<uint8_t>(want, want + 11));
    EXPECT_EQ(v->ins[33][0], 33);
    EXPECT_EQ(v->ins[35][0], 35);
    EXPECT_EQ(v->INSC, c.field);
  }
}

TEST_F(Instruments, NamesAreTypedAnew) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string want;
  };
  std::vector<uint16_t> nine;
  for (char c : std::string("ABCDEFGHI")) nine.push_back(uint8_t(c));
  nine.push_back(KEY_ENTER);
  const Case cases[] = {
      {"nine characters", nine, "ABCDEFGH"},
      {"Backspace", {'A', 'B', KEY_BACKSPACE, 'C', KEY_ENTER}, "AC      "},
      {"Backspace at the start", {KEY_BACKSPACE, 'x', KEY_ENTER}, "x       "},
      {"Esc", {'X', 'Y', KEY_ESC}, iname(17)},
      {"nothing typed", {KEY_ENTER}, "        "},
  };
  for (void (*key)(Vordane&, uint16_t) : {instrumentkey, fieldkey}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      fill();
      select(12, 5);
      for (uint16_t k : c.keys) ASSERT_TRUE(pc_pushkey(*pc, k));
      key(*v, KEY_SPACE);
      EXPECT_EQ(name(17), c.want);
      EXPECT_EQ(name(16), iname(16));
    }
  }
}

TEST_F(Instruments, BankKeys) {
  // Backspace opens the browser; Down, Enter takes the second record.
  v->NOIS = 2;
  std::memcpy(&v->SAVINS[0], "Bass    \x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B", BANKREC);
  std::memcpy(&v->SAVINS[BANKREC], "Piano   \x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B", BANKREC);
  select(0, 2);
  type({KEY_DOWN, KEY_ENTER});
  instrumentkey(*v, KEY_BACKSPACE);
  EXPECT_EQ(name(2), "Piano   ");
  EXPECT_EQ(v->ins[2][0], 0x11);
  EXPECT_EQ(v->ALP, 1);
  // F4 stores the current instrument, from either mode.
  std::memcpy(v->insn[3], "Organ   ", 8);
  select(0, 3);
  instrumentkey(*v, KEY_F4);
  std::memcpy(v->insn[4], "Alto    ", 8);
  select(0, 4);
  fieldkey(*v, KEY_F4);
  ASSERT_EQ(v->NOIS, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&v->SAVINS[0]), 8), "Alto    ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&v->SAVINS[2 * BANKREC]), 8), "Organ   ");
}

TEST_F(Instruments, OtherKeysChangeNothing) {
  fill();
  select(20, 5);
  v->INSC = 3;
  std::vector<uint8_t> ins(&v->ins[0][0], &v->ins[0][0] + sizeof v->ins);
  using Keys = std::initializer_list<uint16_t>;
  for (uint16_t key : Keys{KEY_LEFT, KEY_RIGHT, KEY_TAB, key_of_char('a'), KEY_F5}) instrumentkey(*v, key);
  // (Ins in field mode types the field's value.)
  for (uint16_t key : Keys{KEY_HOME, KEY_END, KEY_PGUP, KEY_PGDN, KEY_DEL, KEY_BACKSPACE, key_of_char('a')})
    fieldkey(*v, key);
  EXPECT_EQ(std::vector<uint8_t>(&v->ins[0][0], &v->ins[0][0] + sizeof v->ins), ins);
  EXPECT_EQ(v->INSB, 20);
  EXPECT_EQ(v->INSO, 5);
  EXPECT_EQ(v->INSC, 3);
  EXPECT_EQ(name(63), iname(63));
}

}  // namespace
