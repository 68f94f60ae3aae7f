// What a click on the screen points at in each view: the cell of the views'
// own layout under a text cell. A view laid out otherwise (a wider pattern
// view) brings its own function of the same kind.
#pragma once

struct Vordane;

// The pattern view: the row 0..31 and the voice 0..17 of a cell of the 18
// voice columns; on the detail column the row, and -1 for the voice.
bool patterncellat(int row, int column, int* trak, int* voice);
// The wide view, its first voice shown `first`: the same, over its four
// voices' columns.
bool widecellat(int first, int row, int column, int* trak, int* voice);
// The order list: the entry 0..127.
bool orderentryat(int row, int column, int* entry);
// The instrument list: the list row 0..11, on any of its columns.
bool insrowat(int row, int column, int* listrow);
// The instrument fields: the list row 0..11 and the field 0..25.
bool fieldat(int row, int column, int* listrow, int* field);
// The bank browser: the place 0..265 on its page.
bool bankplaceat(int row, int column, int* place);
