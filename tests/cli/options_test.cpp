// The command-line parser: values in both spellings, short options, faults
// that name the option, operands in their order, "--"; the editor's song
// names (single-dash arguments are operands); the help's layout.
#include "cli/options.h"
#include "cli/config.h"
#include "cli/shown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The ids start at 0, so CARD is zero and an id of 0 can't stand for no option. EDITOR gives STEMS
// to its --demo: an id has meaning only together with the Program it was parsed for.
enum { CARD, STEMS, OUTPUT, QUIET };

// The fields of an option are its id, long name, short letter (0 for none), value text and help
// text. A null value text makes a flag, for which --stems=1 is a fault. The value text appears in
// the help but restricts nothing: EDITOR's --card accepts "none" though its text lists sbpro and
// adlib.
const cli::Program TOOL{
    .name = "tool",
    .usage = "Usage: tool [OPTIONS] FILE\n",
    .about = "A tool.\n",
    .options =
        {
            {CARD, "card", 0, "sbpro|adlib", "the card"},
            {STEMS, "stems", 0, nullptr, "stems too"},
            {OUTPUT, "output", 'o', "OUT", "render to OUT,\nas fast as it goes"},
            {QUIET, "quiet", 'q', nullptr, "say less"},
        },
    .help_letter = 'h',
};

// The editor's way: every argument with a single dash is a song name.
const cli::Program EDITOR{
    .name = "editor",
    .usage = "Usage: editor [OPTIONS] SONG\n",
    .about = "",
    .options =
        {
            {CARD, "card", 0, "sbpro|adlib", "the card"},
            {STEMS, "demo", 0, nullptr, "the demo"},
        },
    .dash_operands = true,
};

using Items = std::vector<std::pair<int, std::string>>;

// Builds the argc and argv a main would get, then flattens the items into pairs that EXPECT_EQ can
// compare. The program name goes in before any pointer is taken, because the insert moves the
// strings and would leave earlier pointers dangling.
Items parse(const cli::Program& p, std::vector<std::string> args) {
  args.insert(args.begin(), p.name);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The parser gets writable pointers, so two things are checked after it: that argv still holds
  // the same pointers in the same order, and that the texts behind them match this copy.
  std::vector<std::string> before(args);
  Items items;
  // The count passed takes in the program name but not the closing null: for {"-q"} it is 2, and
  // argv[2] is null.
  for (const cli::Item& it : cli::parse(p, int(args.size()), argv.data())) items.push_back({it.id, it.value});
  for (size_t i = 0; i < args.size(); i++) EXPECT_EQ(argv[i], args[i].data()) << "argv is left as it is";
  EXPECT_EQ(args, before);
  return items;
}

const int OPERAND = cli::OPERAND, FAULT = cli::FAULT;

TEST(Options, AValueAfterAnEqualsSignOrAsTheNextWord) {
  EXPECT_EQ(parse(TOOL, {"--card=adlib"}), (Items{{CARD, "adlib"}}));
  EXPECT_EQ(parse(TOOL, {"--card", "adlib"}), (Items{{CARD, "adlib"}}));
  EXPECT_EQ(parse(TOOL, {"--card="}), (Items{{CARD, ""}})) << "an empty value is the program's to judge";
  // The word is used up as the value, so no STEMS item follows it.
  EXPECT_EQ(parse(TOOL, {"--card", "--stems"}), (Items{{CARD, "--stems"}}))
      << "the next word, whatever it is";
  for (auto args :
       std::vector<std::vector<std::string>>{{"-o", "OUT"}, {"-oOUT"}, {"--output", "OUT"}, {"--output=OUT"}})
    EXPECT_EQ(parse(TOOL, args), (Items{{OUTPUT, "OUT"}})) << args[0];
  // q takes no value, so reading goes on to o in the same word. Nothing is left after o, so its
  // value is the next word; in -oOUT above, the rest of the word is the value.
  EXPECT_EQ(parse(TOOL, {"-qo", "OUT"}), (Items{{QUIET, ""}, {OUTPUT, "OUT"}})) << "a cluster";
  EXPECT_EQ(parse(TOOL, {"-qq", "--stems"}), (Items{{QUIET, ""}, {QUIET, ""}, {STEMS, ""}}));
}

TEST(Options, OperandsKeepTheirOrderAmongTheOptions) {
  // A lone dash is an operand, while adlib isn't one because --card has taken it.
  EXPECT_EQ(
      parse(TOOL, {"A", "--stems", "B", "-", "--card", "adlib", "C"}),
      (Items{{OPERAND, "A"}, {STEMS, ""}, {OPERAND, "B"}, {OPERAND, "-"}, {CARD, "adlib"}, {OPERAND, "C"}}));
  // The first -- is dropped and makes operands of all that follow, a second -- included.
  EXPECT_EQ(parse(TOOL, {"A", "--", "--stems", "-q", "--"}),
            (Items{{OPERAND, "A"}, {OPERAND, "--stems"}, {OPERAND, "-q"}, {OPERAND, "--"}}));
  // An empty argument still counts as an operand and isn't skipped.
  EXPECT_EQ(parse(TOOL, {""}), (Items{{OPERAND, ""}}));
  EXPECT_EQ(parse(TOOL, {}), Items{});
}

TEST(Options, POSIXLY_CORRECTStopsNothing) {
  // With this variable set, the C library's getopt stops at the first operand, which would turn
  // --stems into an operand too. The environment belongs to the whole process, so the variable is
  // removed before the check, ahead of any later test.
  setenv("POSIXLY_CORRECT", "1", 1);
  Items items = parse(TOOL, {"A", "--stems"});
  unsetenv("POSIXLY_CORRECT");
  EXPECT_EQ(items, (Items{{OPERAND, "A"}, {STEMS, ""}}));
}

TEST(Options, AFaultNamesTheOptionAndEndsTheItems) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=3", "A"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"---card"}, "unknown option '---card'"},
      {{"--card"}, "--card needs a value"},
      {{"-o"}, "-o needs a value"},
      {{"--stems=1"}, "--stems takes no value"},
      {{"--help=1"}, "--help takes no value"},
      // Only whole names: a shortened one is no option.
      {{"--car=adlib"}, "unknown option '--car'"},
      {{"--car", "adlib"}, "unknown option '--car'"},
      {{"--st"}, "unknown option '--st'"},
      {{"--st=1"}, "unknown option '--st'"},
      {{"--outp"}, "unknown option '--outp'"},
      {{"--vers"}, "unknown option '--vers'"},
  };
  // Each line must give exactly one item. In "--bogus=3 A" the fault names the option without its
  // value, and A isn't reported since nothing follows a fault.
  for (const Case& c : cases) {
    EXPECT_EQ(parse(TOOL, c.args), (Items{{FAULT, c.says}})) << c.args[0];
  }
  // What came before the fault is kept, even from the same cluster: q is delivered, x fails, and B
  // is not reached.
  EXPECT_EQ(parse(TOOL, {"A", "-qx", "B"}),
            (Items{{OPERAND, "A"}, {QUIET, ""}, {FAULT, "unknown option '-x'"}}));
  // EDITOR has no help letter, so -h is a song name. Two dashes still mean an option, and --h is
  // not accepted as short for --help.
  EXPECT_EQ(parse(EDITOR, {"-h", "--h"}), (Items{{OPERAND, "-h"}, {FAULT, "unknown option '--h'"}}));
}

TEST(Options, EveryLineIsReadAfresh) {
  // A fault in the middle of a cluster leaves nothing behind for the next.
  EXPECT_EQ(parse(TOOL, {"-xq"}), (Items{{FAULT, "unknown option '-x'"}}));
  // The call before stopped with q unread. Had that place been remembered, a QUIET item would turn
  // up here ahead of OUTPUT.
  EXPECT_EQ(parse(TOOL, {"-o", "OUT"}), (Items{{OUTPUT, "OUT"}}));
  EXPECT_EQ(parse(TOOL, {"-qqx"}), (Items{{QUIET, ""}, {QUIET, ""}, {FAULT, "unknown option '-x'"}}));
  EXPECT_EQ(parse(EDITOR, {"-song"}), (Items{{OPERAND, "-song"}}));
}

TEST(Options, HelpAndVersionOnEveryProgram) {
  // Neither --help nor --version is in a program's own table; the parser adds them with ids of its
  // own.
  EXPECT_EQ(parse(TOOL, {"--help"}), (Items{{cli::HELP, ""}}));
  EXPECT_EQ(parse(TOOL, {"-h"}), (Items{{cli::HELP, ""}}));
  EXPECT_EQ(parse(TOOL, {"A", "--version", "--bogus"}),
            (Items{{OPERAND, "A"}, {cli::VERSION, ""}, {FAULT, "unknown option '--bogus'"}}))
      << "the program stops at the first that ends it";
  EXPECT_EQ(parse(EDITOR, {"--version"}), (Items{{cli::VERSION, ""}}));
}

// The editor's command line as it always was: options anywhere, any
// argument that is none of them a song name, "--" before names that look
// like options; two names stay two for the program to refuse.
TEST(Options, TheEditorsSongNames) {
  EXPECT_EQ(parse(EDITOR, {"SONG", "--card=adlib"}), (Items{{OPERAND, "SONG"}, {CARD, "adlib"}}));
  EXPECT_EQ(parse(EDITOR, {"--card", "adlib", "SONG"}), (Items{{CARD, "adlib"}, {OPERAND, "SONG"}}));
  EXPECT_EQ(parse(EDITOR, {"-song"}), (Items{{OPERAND, "-song"}}));
  EXPECT_EQ(parse(EDITOR, {"-"}), (Items{{OPERAND, "-"}}));
  // One dash makes a song name even when the rest spells an option; two dashes make the option.
  EXPECT_EQ(parse(EDITOR, {"-demo", "--demo"}), (Items{{OPERAND, "-demo"}, {STEMS, ""}}));
  EXPECT_EQ(parse(EDITOR, {"--", "--card"}), (Items{{OPERAND, "--card"}}));
  EXPECT_EQ(parse(EDITOR, {"--demo", "--", "-x", "--"}),
            (Items{{STEMS, ""}, {OPERAND, "-x"}, {OPERAND, "--"}}));
  EXPECT_EQ(parse(EDITOR, {"ONE", "TWO"}), (Items{{OPERAND, "ONE"}, {OPERAND, "TWO"}}));
  EXPECT_EQ(parse(EDITOR, {"ONE", "--card", "none", "-TWO"}),
            (Items{{OPERAND, "ONE"}, {CARD, "none"}, {OPERAND, "-TWO"}}));
  EXPECT_EQ(parse(EDITOR, {"--card"}), (Items{{FAULT, "--card needs a value"}}));
}

TEST(Options, TheHelpListsEveryOption) {
  // Help texts start at column 26, counted from 0, and a line break inside a text continues there.
  // The rows for help and version come after the program's own.
  EXPECT_EQ(cli::help(TOOL),
            "Usage: tool [OPTIONS] FILE\n"
            "A tool.\n"
            "\n"
            "  --card=sbpro|adlib      the card\n"
            "  --stems                 stems too\n"
            "  -o, --output=OUT        render to OUT,\n"
            "                          as fast as it goes\n"
            "  -q, --quiet             say less\n"
            "  -h, --help              print this help and exit\n"
            "  --version               print the version and exit\n"
            "An option's value may also be the next word: --NAME VALUE.\n");
  // A long option and value push the text to a line of its own.
  cli::Program wide = EDITOR;
  // This option takes 34 columns with its indent, past the 26 where texts start. The empty about
  // also leaves out the blank line that TOOL's help has before its options.
  wide.options = {{CARD, "card", 0, "sbpro|sbpro240|adlib|none", "the card"}};
  EXPECT_EQ(cli::help(wide),
            "Usage: editor [OPTIONS] SONG\n"
            "  --card=sbpro|sbpro240|adlib|none\n"
            "                          the card\n"
            "  --help                  print this help and exit\n"
            "  --version               print the version and exit\n"
            "An option's value may also be the next word: --NAME VALUE.\n");
}

TEST(Options, AFaultIsOneLineNamingTheProgramThenTheUsage) {
  // A fault goes to stderr with status 2, help and version to stdout with status 0. Each capture
  // has to be collected before the same stream is captured again.
  testing::internal::CaptureStderr();
  int status = cli::fail(TOOL, "unknown option '--bogus'");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tool: unknown option '--bogus'\nUsage: tool [OPTIONS] FILE\n");
  EXPECT_EQ(status, 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(cli::finish(TOOL, {cli::VERSION, ""}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("tool ") + VORDANE_VERSION + "\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(cli::finish(TOOL, {cli::HELP, ""}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), cli::help(TOOL));
}

}  // namespace

namespace {

TEST(Shown, ControlBytesAndBrokenUtf8AreShownAsHex) {
  // Valid UTF-8 passes through unless it encodes a control: C2 9B decodes to U+009B, so both bytes
  // become hex. Lone, cut-off and overlong sequences are also shown byte by byte. That literal is
  // split before "1m" because a hex escape would otherwise take in the digit 1.
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain name.qrx", "plain name.qrx"},
      {"caf\xC3\xA9 \xE2\x99\xAA", "caf\xC3\xA9 \xE2\x99\xAA"},  // UTF-8 stays
      {"a\x1B[2Jb", "a\\x1B[2Jb"},
      {"tab\there\n", "tab\\x09here\\x0A"},
      {"del\x7F", "del\\x7F"},
      {"c1 \xC2\x9B" "1m", "c1 \\xC2\\x9B1m"},  // a C1 control, encoded
      {"bare \x9B", "bare \\x9B"},
      {"cut \xE2\x99", "cut \\xE2\\x99"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::shown(c.in), c.out) << c.in;
}

}  // namespace

namespace {

TEST(Config, LinesAreTheCommandLinesOptions) {
  const cli::Program p{
      .name = "prog",
      .usage = "Usage: prog\n",
      .about = "",
      .options = {{1, "card", 0, "NAME", "a card"}, {2, "flag", 0, nullptr, "a flag"}, {3, "config", 0, "FILE", "f"}},
  };
  std::vector<cli::ConfigFault> faults;
  std::vector<cli::Item> items = cli::config(p,
                                             "# a comment\n"
                                             "card = adlib   # and one after\n"
                                             "\n"
                                             "flag\n"
                                             "flag = no\n"
                                             "flag=yes\n"
                                             "bogus = 1\n"
                                             "card =\n"
                                             "flag = maybe\n"
                                             "config = other.conf\n"
                                             "  card=none",
                                             {3}, &faults);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[0].value, "adlib");
  EXPECT_EQ(items[1].id, 2);
  EXPECT_EQ(items[2].id, 2) << "flag = no sets nothing";
  // Both card lines are kept, in file order, not merged into one.
  EXPECT_EQ(items[3].value, "none");
  ASSERT_EQ(faults.size(), 4u);
  EXPECT_EQ(faults[0].line, 7);
  EXPECT_EQ(faults[0].why, "unknown option 'bogus'");
  EXPECT_EQ(faults[1].line, 8);
  // An empty value is a fault here, whereas --card= on the command line yields an empty value.
  EXPECT_EQ(faults[1].why, "card needs a value");
  EXPECT_EQ(faults[2].line, 9);
  EXPECT_EQ(faults[3].line, 10) << "the file may not name another";
}

}  // namespace
