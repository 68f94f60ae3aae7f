// The editor's real chip board (--opl): opened before the clock starts, so
// that it hears the card from the program's first write; the window and the
// terminal show its lag and what it has to say.
#pragma once

#include <memory>
#include <string>

#include "board/board.h"
#include "pc/pc.h"

struct HostBoard {
  std::unique_ptr<Board> board;  // null without a board
  std::string lag;               // the lag text last shown
};

// Opens the board `opl` names (empty: none) on the PC's card, before any
// clock runs. False with *line ("vordane: ...") when it cannot be opened,
// or true with *line set when there is something to say all the same (the
// one-chip board on a two-chip card). The card plays on either way.
bool hostboard_open(HostBoard& h, Pc& pc, const std::string& opl, std::string* line);
// Once the clock has stopped.
void hostboard_close(HostBoard& h, Pc& pc);
// Each pass of the host's loop: a line to tell once (true), e.g. the board
// went away.
bool hostboard_news(HostBoard& h, std::string* line);
// Whether the lag text changed since the last call; *text is the new one
// ("board 300 ms behind", or empty once it keeps up).
bool hostboard_lag(HostBoard& h, std::string* text);
