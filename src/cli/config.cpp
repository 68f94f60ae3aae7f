/*
 * Turns the options file's text into the same Items the command line yields, and works out where
 * that file lies. Each line loses its comment, is split at the first '=' and is looked up in the
 * program's option table. A line gives an Item, a fault with its line number, or nothing, and
 * reading goes on after a fault.
 */
#include "cli/config.h"

#include <algorithm>
#include <cstdlib>

namespace cli {

namespace {

std::string trim(const std::string& s) {
  // '\r' counts as blank, so files with CRLF line ends read the same.
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// yes/no for an option that takes no value; -1 for neither.
int yesno(const std::string& v) {
  if (v.empty() || v == "yes" || v == "true" || v == "on" || v == "1") return 1;
  if (v == "no" || v == "false" || v == "off" || v == "0") return 0;
  return -1;
}

}  // namespace

std::vector<Item> config(const Program& p, const std::string& text, const std::vector<int>& skip,
                         std::vector<ConfigFault>* faults) {
  std::vector<Item> items;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    // On a last line without '\n', find returns npos, the largest size_t, and min brings it back
    // to the text's end.
    size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    number++;
    // The comment is cut before '=' is looked for, so a value cannot hold '#': "a = x#y" gives
    // "x".
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    size_t eq = line.find('=');
    std::string name = trim(line.substr(0, eq)), value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
    bool given = eq != std::string::npos;
    const Option* o = nullptr;
    // A skipped option never matches, so it is reported as unknown.
    for (const Option& opt : p.options)
      if (name == opt.name && std::find(skip.begin(), skip.end(), opt.id) == skip.end()) o = &opt;
    if (!o) {
      faults->push_back({number, "unknown option '" + name + "'"});
      continue;
    }
    if (o->value) {
      if (!given || value.empty()) {
        faults->push_back({number, name + " needs a value"});
        continue;
      }
      items.push_back({o->id, value});
      continue;
    }
    int on = yesno(value);
    if (on < 0) {
      faults->push_back({number, name + " takes yes or no, not '" + value + "'"});
      continue;
    }
    if (on) items.push_back({o->id, ""});
  }
  return items;
}

std::string config_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is passed over for HOME, as the XDG rules ask.
  if (xdg && *xdg == '/') return std::string(xdg) + "/vordane/vordane.conf";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/vordane/vordane.conf";
}

}  // namespace cli
