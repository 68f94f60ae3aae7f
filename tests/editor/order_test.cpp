// Order mode: cursor moves around the whole list, pattern number entry,
// ".", Ins, Del and F8.
#include <string>
#include <vector>

#include "fresh.h"

namespace {

using namespace fresh;

using List = std::vector<uint8_t>;

struct OrderMode : Editing {
  List list() const { return List(v->ord, v->ord + 128); }
  // The list with the given entries first and end markers after them.
  static List with(std::initializer_list<uint8_t> first) {
    List l(128, 255);
    std::copy(first.begin(), first.end(), l.begin());
    return l;
  }
  void set(const List& l) { std::copy(l.begin(), l.end(), v->ord); }
};

TEST_F(OrderMode, CursorMovesWrapAroundTheList) {
  struct Case {
    uint16_t key;
    uint8_t from, to;
  };
  const Case cases[] = {
      {KEY_UP, 0, 127},      {KEY_UP, 40, 39},    {KEY_DOWN, 127, 0},     {KEY_DOWN, 40, 41},
      {KEY_LEFT, 5, 101},    {KEY_SHIFT_TAB, 5, 101}, {KEY_LEFT, 40, 8},   {KEY_RIGHT, 100, 4},
      {KEY_TAB, 100, 4},     {KEY_RIGHT, 8, 40},  {KEY_PGUP, 3, 123},     {KEY_PGUP, 40, 32},
      {KEY_PGDN, 125, 5},    {KEY_PGDN, 40, 48},  {KEY_HOME, 77, 64},     {KEY_HOME, 31, 0},
      {KEY_END, 77, 95},     {KEY_END, 96, 127},
  };
  for (const Case& c : cases) {
    v->ORD = c.from;
    orderkey(*v, c.key);
    EXPECT_EQ(v->ORD, c.to) << std::hex << c.key << std::dec << " from " << int(c.from);
  }
  EXPECT_EQ(list(), List(128, 255)) << "moves change no entry";
}

TEST_F(OrderMode, PatternNumberEntry) {
  struct Case {
    const char* name;
    uint16_t key;
    std::vector<uint16_t> keys;
    uint8_t at;
    uint8_t entry, next;  // the entry starts as 0x22
  };
  const Case cases[] = {
      {"85 folds", KEY_ENTER, {key_of_char('8'), key_of_char('5')}, 10, 0x05, 11},
      {"3 Enter", KEY_SPACE, {key_of_char('3'), KEY_ENTER}, 10, 0x03, 11},
      {"7f", KEY_ENTER, {key_of_char('7'), key_of_char('f')}, 10, 0x7F, 11},
      {"Esc", KEY_ENTER, {KEY_ESC}, 10, 0x22, 10},
      {"Enter alone", KEY_SPACE, {KEY_ENTER}, 10, 0x22, 10},
      {"ff cancels", KEY_ENTER, {key_of_char('f'), key_of_char('f')}, 10, 0x22, 10},
      {"on 127 wraps", KEY_ENTER, {key_of_char('1'), key_of_char('0')}, 127, 0x10, 0},
  };
  for (const Case& c : cases) {
    clearord(*v);
    v->ord[c.at] = 0x22;
    v->ORD = c.at;
    queue(c.keys);
    orderkey(*v, c.key);
    List want(128, 255);
    want[c.at] = c.entry;
    EXPECT_EQ(list(), want) << c.name;
    EXPECT_EQ(v->ORD, c.next) << c.name;
    EXPECT_FALSE(pc_key_waiting(*pc)) << c.name;
  }
}

TEST_F(OrderMode, NumberIsTypedWhereTheEntryStands) {
  v->ORD = 77;  // column 2, line 13
  queue({key_of_char('4'), key_of_char('a')});
  orderkey(*v, KEY_ENTER);
  EXPECT_EQ(ch(29, 74), '4');
  EXPECT_EQ(ch(29, 75), 'A');
}

TEST_F(OrderMode, EndMarkerInsertAndDelete) {
  List numbers(128);
  for (int k = 0; k < 128; k++) numbers[k] = uint8_t(k);
  List numbersins0 = numbers, numbersdel0 = numbers, numbers127 = numbers;
  numbersins0.insert(numbersins0.begin(), 255);
  numbersins0.pop_back();
  numbersdel0.erase(numbersdel0.begin());
  numbersdel0.push_back(255);
  numbers127[127] = 255;

  struct Case {
    const char* name;
    List before;
    uint8_t at;
    uint16_t key;
    List after;
    uint8_t next;
  };
  const Case cases[] = {
      {"Ins on 0", with({1, 2, 3}), 0, KEY_INS, with({255, 1, 2, 3}), 0},
      {"Del on 1", with({1, 2, 3}), 1, KEY_DEL, with({1, 3}), 1},
      {"Ins on 0 of a full list", numbers, 0, KEY_INS, numbersins0, 0},
      {"Del on 0 of a full list", numbers, 0, KEY_DEL, numbersdel0, 0},
      {"Ins on 127", numbers, 127, KEY_INS, numbers127, 127},
      {"Del on 127", numbers, 127, KEY_DEL, numbers127, 127},
      {". on 1", with({1, 2, 3}), 1, key_of_char('.'), with({1, 255, 3}), 2},
      {". on 127", numbers, 127, key_of_char('.'), numbers127, 0},
  };
  for (const Case& c : cases) {
    set(c.before);
    v->ORD = c.at;
    orderkey(*v, c.key);
    EXPECT_EQ(list(), c.after) << c.name;
    EXPECT_EQ(v->ORD, c.next) << c.name;
  }
}

TEST_F(OrderMode, F8ClearsTheListAfterYes) {
  set(with({1, 2, 3}));
  v->ORD = 2;
  queue({key_of_char('n')});
  orderkey(*v, KEY_F8);
  EXPECT_EQ(list(), with({1, 2, 3}));
  EXPECT_EQ(v->ORD, 2);

  queue({0x1559, KEY_ESC, KEY_ENTER, key_of_char('y')});  // only a lower-case "y" answers
  orderkey(*v, KEY_F8);
  EXPECT_EQ(list(), List(128, 255));
  EXPECT_EQ(v->ORD, 0);
  EXPECT_FALSE(pc_key_waiting(*pc));
}

}  // namespace
