// Every program's command line, run as a user runs it: --help lists the
// options its manual page lists, --version, an unknown option and a bad
// value (one line "PROGRAM: ..." naming it, exit status 2), a value as the
// next word or after '=' alike; and the editor's song names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string firstline(const std::string& s) { return s.substr(0, s.find('\n')); }

struct Dir {
  std::string top, path;
  Dir() {
    char t[] = "/tmp/vordane-cli-XXXXXX";
    top = mkdtemp(t);
    path = top + "/work";
    mkdir(path.c_str(), 0777);
    std::ofstream(path + "/keys") << "\n";
  }
  ~Dir() { std::system(("rm -rf '" + top + "'").c_str()); }
};

struct Ran {
  int status;
  std::string out, err;
};

// PROGRAM ARGS (shell words) in the directory, its bank there too; `env`
// sets more of the environment (shell words).
Ran run(const Dir& d, const std::string& program, const std::string& args, const std::string& env = "") {
  std::string cmd = "cd '" + d.path + "' && env " + env + " VORDANE_DIR='" + d.path + "' '" VORDANE_BUILD_DIR "/" + program +
                    "' " + args + " >'" + d.top + "/out' 2>'" + d.top + "/err' </dev/null";
  int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(d.top + "/out"), slurp(d.top + "/err")};
}

const std::string SRC = VORDANE_SOURCE_DIR;

struct Program {
  const char* name;
  const char* bad_value;  // arguments with a bad value (or a value where none goes)
  const char* named;      // the option its message names
  // The same command with values as the next word and after '=', the file
  // they write ("" for stdout), and the command without those options,
  // which gives something else ("" for none).
  std::string spaced, joined, result, plain;
};

const Program PROGRAMS[] = {
    {"vordane", "--card=foo SONG", "--card", "--ui headless --card none --keys keys --screen dump SONG",
     "--ui=headless --card=none --keys=keys --screen=dump SONG", "dump", ""},
    {"vordane-play", "--loops=0 IN", "--loops",
     "--card adlib --imf-rate 700 -o OUT.imf '" + SRC + "/songs/DEMO.QRX'",
     "--card=adlib --imf-rate=700 --output=OUT.imf '" + SRC + "/songs/DEMO.QRX'", "OUT.imf",
     "-o OUT.imf '" + SRC + "/songs/DEMO.QRX'"},
    {"vordane-compile", "--version=1", "--version", "", "", "", ""},
    {"opl2-render", "--card-timing=yes PROGRAM OUT.s16", "--card-timing", "", "", "", ""},
    {"vordane-bank", "export --format=wav OUT", "--format", "list --bank '" + SRC + "/data/VORDANE.DAT'",
     "list --bank='" + SRC + "/data/VORDANE.DAT'", "", ""},
};

// The options a --help lists: "-o" and "--output" of "  -o, --output=OUT".
std::set<std::string> helped(const std::string& help) {
  std::set<std::string> names;
  std::regex line(R"(^  (-[a-z], )?(--[a-z][a-z-]*))");
  std::istringstream s(help);
  for (std::string l; std::getline(s, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    if (m[1].matched) names.insert(m[1].str().substr(0, 2));
    names.insert(m[2]);
  }
  return names;
}

// The options a manual page lists: the tags of its OPTIONS section.
std::set<std::string> manned(const std::string& page) {
  std::string text = slurp(SRC + "/dist/man/" + page + ".1.in");
  size_t from = text.find("\n.SH OPTIONS\n"), to = text.find("\n.SH ", from + 1);
  std::istringstream s(text.substr(from, to - from));
  std::set<std::string> names;
  std::regex option(R"((^|[ "P])\\-(\\-[a-z]+(\\-[a-z]+)*|[a-z]\b))");
  bool tag = false;
  for (std::string l; std::getline(s, l);) {
    if (tag)
      for (std::sregex_iterator i(l.begin(), l.end(), option), end; i != end; ++i)
        names.insert(std::regex_replace("-" + (*i)[2].str(), std::regex(R"(\\-)"), "-"));
    tag = l == ".TP";
  }
  return names;
}

TEST(CommandLine, HelpListsTheOptionsOfTheManualPage) {
  for (const Program& p : PROGRAMS) {
    SCOPED_TRACE(p.name);
    Dir d;
    Ran r = run(d, p.name, "--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << r.out;
    std::set<std::string> page = manned(p.name), help = helped(r.out);
    EXPECT_TRUE(page.count("--help") && page.count("--version"))
        << "the manual page lists --help and --version";
    EXPECT_EQ(help, page) << "--help and the manual page list the same options";
    std::istringstream s(r.out);
    for (std::string l; std::getline(s, l);) EXPECT_LE(l.size(), 80u) << l;
  }
}

TEST(CommandLine, VersionIsTheProgramAndItsVersion) {
  for (const Program& p : PROGRAMS) {
    Dir d;
    Ran r = run(d, p.name, "--version");
    EXPECT_EQ(r.status, 0) << p.name;
    EXPECT_EQ(r.out, std::string(p.name) + " " + VORDANE_VERSION + "\n");
  }
}

TEST(CommandLine, AnUnknownOptionOrABadValueIsOneLineAndStatus2) {
  for (const Program& p : PROGRAMS) {
    for (auto [args, says] : {std::pair<std::string, std::string>{"--bogus", "unknown option '--bogus'"},
                              {p.bad_value, p.named}}) {
      SCOPED_TRACE(std::string(p.name) + " " + args);
      Dir d;
      Ran r = run(d, p.name, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      std::string first = firstline(r.err);
      EXPECT_EQ(first.rfind(std::string(p.name) + ": ", 0), 0u) << r.err;
      EXPECT_NE(first.find(says), std::string::npos) << r.err;
      EXPECT_EQ(r.err.substr(first.size() + 1).rfind("Usage: ", 0), 0u) << "the usage after it: " << r.err;
    }
  }
}

TEST(CommandLine, AValueAsTheNextWordOrAfterAnEqualsSign) {
  for (const Program& p : PROGRAMS) {
    if (p.spaced.empty()) continue;  // no option takes a value
    SCOPED_TRACE(p.name);
    auto result = [&](const std::string& args) {
      Dir d;
      Ran r = run(d, p.name, args);
      EXPECT_EQ(r.status, 0) << args << ": " << r.err;
      return p.result.empty() ? r.out : slurp(d.path + "/" + p.result);
    };
    std::string spaced = result(p.spaced);
    EXPECT_FALSE(spaced.empty());
    EXPECT_EQ(result(p.joined), spaced);
    if (!p.plain.empty()) {
      EXPECT_NE(result(p.plain), spaced) << "the options made a difference";
    }
  }
}

// The editor: options anywhere, every other argument the song name (one
// with a single dash too, and after "--"), two names the program's syntax
// message.
TEST(CommandLine, TheEditorsSongName) {
  const std::string editor = "--ui=headless --keys=keys --screen=dump ";
  struct Case {
    std::string args;
    const char* song;  // nullptr: the syntax message
  } cases[] = {
      {"--card none SONG", "SONG"},        {"SONG --card none", "SONG"},
      {"--card=none -song", "-song"},      {"- --card none", "-"},
      {"--card none -- --demo", "--demo"}, {"--card none ONE TWO", nullptr},
      {"--card none ONE -- TWO", nullptr}, {"--card none ONE -TWO", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Dir d;
    Ran r = run(d, "vordane", editor + c.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    if (!c.song) {
      EXPECT_EQ(r.out, "\nSYNTAX: VORDANE <filename without extention>\n");
      continue;
    }
    std::string top = firstline(slurp(d.path + "/dump"));
    EXPECT_NE(top.find(std::string("File: ") + c.song + " "), std::string::npos) << top;
  }
}

// Without a song name the syntax message comes before anything is opened
// (no window or terminal asked for, no sound, no MIDI, no bank), and one
// line on stderr says how to go on (a key script's host keeps to the
// message).
TEST(CommandLine, TheEditorWithoutASongOpensNothing) {
  const char* hosts[] = {"", "--ui=tty", "--ui=sdl", "--ui=headless"};
  for (const char* host : hosts) {
    bool person = std::string(host) != "--ui=headless";
    SCOPED_TRACE(host);
    Dir d;
    Ran r = run(d, "vordane", host, "-u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none-such");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\nSYNTAX: VORDANE <filename without extention>\n");
    EXPECT_EQ(r.err, person ? "vordane: give one song name; --demo opens the demo song, --help lists the options\n" : "");
    struct stat st;
    EXPECT_NE(stat((d.path + "/VORDANE.DAT").c_str(), &st), 0) << "the bank is neither read nor made";
  }
}

}  // namespace

namespace {

// A name from outside never reaches the terminal as an escape sequence:
// every program's error line shows its control bytes as \xNN.
TEST(Messages, FileNamesShowTheirControlBytes) {
  Dir d;
  const std::string name = "'x\x1B[2Jy'";  // a shell word: the name holds ESC [ 2 J
  const struct {
    const char* program;
    std::string args;
  } cases[] = {
      {"vordane-compile", name + " OUT"},
      {"vordane-play", "-o OUT.wav " + name},
      {"opl2-render", name + " OUT.s16"},
      {"vordane-bank", "list --bank " + name + ".DAT"},
      {"vordane", "--ui=headless --keys=" + name + " SONG"},
      {"vordane", "--card=" + name + " SONG"},
  };
  for (const auto& c : cases) {
    Ran r = run(d, c.program, c.args);
    EXPECT_NE(r.status, 0) << c.program;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << c.program << ": " << r.err;
    EXPECT_NE(r.err.find("x\\x1B[2Jy"), std::string::npos) << c.program << ": " << r.err;
  }
}

}  // namespace
