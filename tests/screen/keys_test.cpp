#include "fixture.h"

// get2dnum at (30, 20): the keys typed, the low byte returned, the two cells.
TEST_F(Views, TwoDigitEntry) {
  struct Case {
    std::initializer_list<uint16_t> keys;
    uint8_t result;
    const char* cells;
  } cases[] = {
      {{KEY_ENTER}, 0xFF, "\xFA\xFA"},
      {{KEY_ESC}, 0xFF, "\xFA\xFA"},
      {{'7', KEY_ENTER}, 0x07, "7\xFA"},
      {{'A', 'f'}, 0xAF, "AF"},  // upper case too, as the screen shows the digits
      {{'G', 'b', 'C'}, 0xBC, "BC"},
      {{KEY_BACKSPACE, '3', 'c'}, 0x3C, "3C"},
      {{'5', KEY_BACKSPACE, '9', KEY_ENTER}, 0x09, "9\xFA"},
      {{'5', 'x', 'G', '0'}, 0x50, "50"},
      {{'1', KEY_ESC}, 0xFF, "1\xFA"},
      {{'f', 'f'}, 0xFF, "FF"},
  };
  for (const Case& c : cases) {
    type(c.keys);
    type({0x3920});  // one key more, which the entry must leave unread
    pc_cpu_take(*pc);
    uint16_t got = get2dnum(*v, 30, 20);
    pc_cpu_give(*pc);
    EXPECT_EQ(c.result, got & 0xFF);
    EXPECT_EQ(c.cells, text(20, 30, 2));
    EXPECT_EQ("3F3F", attrs(20, 30, 2));
    pc_cpu_take(*pc);
    EXPECT_EQ(0x3920, getch2(*v));
    pc_cpu_give(*pc);
  }
}
