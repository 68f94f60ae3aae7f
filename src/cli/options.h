// The command line of every program, read with the C library's getopt_long:
// one table of options a program, --help and --version on every one.
//
//   --name=value and --name value (an option that takes a value), -x value
//   and -xvalue (a short option that takes one), clusters of short options
//   that take none; only whole names (no abbreviations, so an option added
//   later never changes what an old command line means);
//   options anywhere among the operands, which come back in their order;
//   "--" ends the options: every argument after it is an operand.
//
// A program reads the items in order and stops at the first that ends it
// (finish()): --help, --version or a fault. Its own value checks report
// through fail(), so every message is one line "PROGRAM: ..." on stderr,
// the short usage after it, and exit status 2.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct Option {
  int id;             // what an item of this option carries (0 or more)
  const char* name;   // the long name, without "--"
  char letter;        // the short name, 0 for none
  const char* value;  // the value's name in the help ("FILE", "sbi|ibk"); nullptr: takes none
  const char* help;   // its lines in the help, '\n' between them
};

struct Program {
  const char* name;   // begins every message: "vordane-play"
  const char* usage;  // the short usage, every line ending in '\n'
  const char* about;  // the help's text between the usage and the options
  std::vector<Option> options;
  const char* after = "";  // the help's text after the options
  char help_letter = 0;    // a short name of --help ('h'), 0 for none
  // Every argument that begins with a single '-' ("-song", "-") is an
  // operand, never short options (the editor's song names).
  bool dash_operands = false;
};

enum : int {
  OPERAND = -1,  // value: the argument
  HELP = -2,
  VERSION = -3,
  FAULT = -4,  // value: what is wrong, naming the option; always the last item
};

struct Item {
  int id;             // an Option's id, or one of the above
  std::string value;  // the option's value ("" when it takes none)
};

// The command line argv[1..argc) as items in their order, up to the first
// fault. argv is left as it is.
std::vector<Item> parse(const Program& p, int argc, char* const* argv);

// The whole help: the usage, the text about it, every option and the text
// after, as --help prints it.
std::string help(const Program& p);

// "PROGRAM: why" and the usage on stderr; returns 2, the exit status.
int fail(const Program& p, const std::string& why);

// What ends the program at an item: --help prints the help on stdout and
// --version "PROGRAM VERSION", both returning 0; a fault is fail()ed (2).
int finish(const Program& p, const Item& item);

}  // namespace cli
