// The options file: options a user sets once, one `name = value` a line,
// with the command line's names without their dashes (`card = adlib`,
// `midi-velocity`, `note-instrument = current`). `#` begins a comment; an
// option that takes no value stands alone or takes yes/no (true/false,
// on/off, 1/0). The items come back as the command line's would; a line
// that is no option of the program, or lacks its value, is one fault naming
// its line, and the other lines still count.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace cli {

struct ConfigFault {
  int line;
  std::string why;
};

// Reads the file's text; `skip` lists option ids the file may not set
// (the file itself, say). Items of options that take no value and were
// set to "no" are left out.
std::vector<Item> config(const Program& p, const std::string& text, const std::vector<int>& skip,
                         std::vector<ConfigFault>* faults);

// Where the window's and the terminal's options file lies:
// $XDG_CONFIG_HOME/vordane/vordane.conf, by default ~/.config/vordane/.
std::string config_path();

}  // namespace cli
