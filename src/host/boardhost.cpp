#include "host/boardhost.h"

bool hostboard_open(HostBoard& h, Pc& pc, const std::string& opl, std::string* line) {
  line->clear();
  if (opl.empty()) return true;
  BoardSetup setup;
  std::string why;
  if (!board_parse(opl, &setup, &why)) {  // the command line checked it
    *line = "vordane: " + why;
    return false;
  }
  h.board = std::make_unique<Board>();
  if (!board_open(*h.board, setup, pc.card.chips, &why)) {
    h.board.reset();
    *line = "vordane: no board: " + why;
    return false;
  }
  pc.card.tap = board_tap;
  pc.card.tap_data = h.board.get();
  if (!setup.duo && pc.card.chips == 2) *line = "vordane: the board has one chip: it plays the card's left chip only";
  return true;
}

void hostboard_close(HostBoard& h, Pc& pc) {
  if (!h.board) return;
  pc.card.tap = nullptr;
  board_close(*h.board);
}

bool hostboard_news(HostBoard& h, std::string* line) {
  if (!h.board || !board_news(*h.board, line)) return false;
  *line = "vordane: " + *line;
  return true;
}

bool hostboard_lag(HostBoard& h, std::string* text) {
  std::string now = h.board ? board_lag_text(*h.board) : std::string();
  if (now == h.lag) return false;
  h.lag = now;
  *text = now;
  return true;
}
