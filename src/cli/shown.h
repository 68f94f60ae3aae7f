// Text from outside (file names, option values, names in files) made safe
// for a terminal: a control character or a byte that is no part of valid
// UTF-8 is shown as \xNN, so an escape sequence in a file name never
// reaches the terminal as one.
#pragma once

#include <string>

namespace cli {

std::string shown(const std::string& text);

}  // namespace cli
