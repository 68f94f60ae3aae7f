// The command line through getopt_long. The arguments that are no options
// (operands, "--" and, for the editor, single-dash song names) are taken
// here, so getopt_long only ever sees options; its leading '-' keeps it from
// reordering or stopping at an operand, whatever POSIXLY_CORRECT says, and
// the ':' after it makes it quiet and tell a missing value from an unknown
// option.
#include "cli/options.h"

#include "cli/shown.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#ifndef VORDANE_VERSION
#error "VORDANE_VERSION: the version every program prints"
#endif

namespace cli {

namespace {

// Long options come back from getopt_long as LONG + their index.
constexpr int LONG = 256;

struct Entry {
  const char* name;
  char letter;
  bool value;
  int id;
};

std::vector<Entry> entries(const Program& p) {
  std::vector<Entry> all;
  for (const Option& o : p.options) all.push_back({o.name, o.letter, o.value != nullptr, o.id});
  all.push_back({"help", p.help_letter, false, HELP});
  all.push_back({"version", 0, false, VERSION});
  return all;
}

// "--name" of "--name=value".
std::string longname(const char* arg) {
  const char* eq = std::strchr(arg, '=');
  return eq ? std::string(arg, size_t(eq - arg)) : std::string(arg);
}

// arg is "--NAME" or "--NAME=...": getopt_long also takes a name cut short.
bool whole(const char* arg, const char* name) { return longname(arg) == std::string("--") + name; }

}  // namespace

std::vector<Item> parse(const Program& p, int argc, char* const* argv) {
  std::vector<Entry> all = entries(p);
  std::string shorts = "-:";
  std::vector<option> longs;
  for (size_t i = 0; i < all.size(); i++) {
    longs.push_back({all[i].name, all[i].value ? required_argument : no_argument, nullptr, LONG + int(i)});
    if (all[i].letter) {
      shorts += all[i].letter;
      if (all[i].value) shorts += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  std::vector<Item> items;
  auto fault = [&](const std::string& why) { items.push_back({FAULT, why}); };
  auto unknown = [&](const std::string& arg) { fault("unknown option '" + arg + "'"); };

  // A fresh start: optind 0 makes getopt_long forget any earlier line (a
  // cluster left half read too); with no arguments it stops at once.
  opterr = 0;
  char* none[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  optind = 0;
  getopt_long(1, none, shorts.c_str(), longs.data(), nullptr);
  optind = 1;

  bool fresh = true;  // optind is at the start of an argument, not in a cluster
  for (;;) {
    int at = optind;
    if (fresh) {
      if (at >= argc) break;
      const char* a = argv[at];
      if (std::strcmp(a, "--") == 0) {
        for (int i = at + 1; i < argc; i++) items.push_back({OPERAND, argv[i]});
        break;
      }
      if (a[0] != '-' || a[1] == 0 || (p.dash_operands && a[1] != '-')) {
        items.push_back({OPERAND, a});
        optind = at + 1;
        continue;
      }
    }
    int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
    fresh = optind != at;
    if (c == -1) break;
    if (c == 1) {  // an operand, had it not been taken above
      items.push_back({OPERAND, optarg});
      continue;
    }
    if (c >= LONG) {
      const Entry& e = all[size_t(c - LONG)];
      if (!whole(argv[at], e.name)) {
        unknown(longname(argv[at]));
        return items;
      }
      items.push_back({e.id, optarg ? optarg : ""});
      continue;
    }
    if (c == '?' || c == ':') {
      bool missing = c == ':';
      if (optopt >= LONG) {
        const Entry& e = all[size_t(optopt - LONG)];
        if (!whole(argv[at], e.name))
          unknown(longname(argv[at]));
        else
          fault(std::string("--") + e.name + (missing ? " needs a value" : " takes no value"));
      } else if (optopt > 0) {
        std::string letter = std::string("-") + char(optopt);
        if (missing)
          fault(letter + " needs a value");
        else
          unknown(letter);
      } else {
        unknown(longname(argv[at]));
      }
      return items;
    }
    for (const Entry& e : all)
      if (e.letter == c) {
        items.push_back({e.id, optarg && e.value ? optarg : ""});
        break;
      }
  }
  return items;
}

std::string help(const Program& p) {
  const size_t column = 26;  // where the options' text begins
  std::string text = std::string(p.usage) + p.about + (*p.about ? "\n" : "");
  std::vector<Option> shown = p.options;
  shown.push_back({HELP, "help", p.help_letter, nullptr, "print this help and exit"});
  shown.push_back({VERSION, "version", 0, nullptr, "print the version and exit"});
  for (const Option& o : shown) {
    std::string left = "  ";
    if (o.letter) left += std::string("-") + o.letter + ", ";
    left += std::string("--") + o.name;
    if (o.value) left += std::string("=") + o.value;
    text += left;
    if (left.size() + 2 > column)
      text += "\n" + std::string(column, ' ');
    else
      text += std::string(column - left.size(), ' ');
    for (const char* h = o.help; *h; h++) {
      text += *h;
      if (*h == '\n') text += std::string(column, ' ');
    }
    text += '\n';
  }
  for (const Option& o : p.options)
    if (o.value) {
      text += "An option's value may also be the next word: --NAME VALUE.\n";
      break;
    }
  return text + p.after;
}

int fail(const Program& p, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n%s", p.name, shown(why).c_str(), p.usage);
  return 2;
}

int finish(const Program& p, const Item& item) {
  if (item.id == HELP) {
    std::fputs(help(p).c_str(), stdout);
    return 0;
  }
  if (item.id == VERSION) {
    std::printf("%s %s\n", p.name, VORDANE_VERSION);
    return 0;
  }
  if (item.id == FAULT) return fail(p, item.value);
  if (item.id == OPERAND) return fail(p, "no place for '" + item.value + "'");
  return fail(p, "an option left unread");  // a program's own table and code disagree
}

}  // namespace cli
