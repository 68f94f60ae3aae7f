/*
 * Turns a screen cell back into the item drawn there by undoing the views' row and column
 * arithmetic. Each function returns false for a cell outside its layout, and the outputs count
 * only after true, as some are written before the last test. Nothing here reads the editor's
 * state, so the caller passes in the wide view's first voice.
 */
#include "screen/pointer.h"

#include "screen/screen.h"

bool patterncellat(int row, int column, int* trak, int* voice) {
  if (row < 16 || row > 47) return false;
  *trak = row - 16;
  if (column >= 5 && column <= 11) {
    *voice = -1;
    return true;
  }
  if (column < 13 || column > 13 + 3 * 18 - 1) return false;
  *voice = (column - 13) / 3;
  return true;
}

bool widecellat(int first, int row, int column, int* trak, int* voice) {
  if (row < 16 || row > 47) return false;
  *trak = row - 16;
  if (column >= 5 && column <= 11) {
    *voice = -1;
    return true;
  }
  if (column < WIDEFIRST || column >= WIDEFIRST + WIDESTEP * WIDEVOICES) return false;
  *voice = first + (column - WIDEFIRST) / WIDESTEP;
  return *voice < 18;
}

bool orderentryat(int row, int column, int* entry) {
  if (row < 16 || row > 47 || column < 68) return false;
  int k = (column - 68) / 3;
  // Column 76 gives k = 2 with remainder 2, a blank.
  if (k > 3 || (column - 68) % 3 == 2) return false;  // the blank between columns
  *entry = k * 32 + row - 16;
  return true;
}

bool insrowat(int row, int column, int* listrow) {
  if (row < 3 || row > 14 || column < 1 || column > 78) return false;
  *listrow = row - 3;
  return true;
}

bool fieldat(int row, int column, int* listrow, int* field) {
  if (row < 3 || row > 14) return false;
  for (int f = 0; f < 26; f++)
    if (column >= fieldcol[f] && column < fieldcol[f] + fieldwid[f]) {
      *listrow = row - 3;
      *field = f;
      return true;
    }
  return false;
}

bool bankplaceat(int row, int column, int* place) {
  if (row < 6 || row > 43 || column < 6) return false;
  int k = (column - 6) / 10;
  // Places stand 10 columns apart and take 8.
  if (k > 6 || (column - 6) % 10 > 7) return false;
  *place = k * 38 + row - 6;
  return true;
}
