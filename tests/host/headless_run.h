// Runs the editor in the headless host, in a directory of its own, with a
// key script, and reads back what it printed and the screen dump.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace headless {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Result {
  int status = -1;
  std::string out;
  std::string dump;

  // Line n (0-based) of the dump: rows 0..49 are characters, 51..100 the
  // attributes of rows 0..49.
  std::string line(int n) const {
    std::istringstream s(dump);
    std::string l;
    for (int i = 0; i <= n && std::getline(s, l); i++) {
    }
    return l;
  }
  // The attribute of a cell, from the dump.
  int attr(int row, int column) const {
    return std::stoi(line(51 + row).substr(size_t(column) * 2, 2), nullptr, 16);
  }
  // The characters of a row as UTF-8.
  std::string row(int r) const { return line(r); }
};

// A fresh directory per test; VORDANE_DIR points there so the bank lives in
// it.
struct Dir {
  fs::path path;
  explicit Dir(const std::string& name) {
    path = fs::temp_directory_path() / ("vordane_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Dir() { fs::remove_all(path); }
};

inline Result run(const Dir& dir, const std::string& keys, const std::vector<std::string>& args,
                  const std::string& card = "none") {
  std::ofstream(dir.path / "keys.txt") << keys;
  std::string cmd = "cd '" + dir.path.string() + "' && VORDANE_DIR='" + dir.path.string() + "' '" +
                    VORDANE_BUILD_DIR "/vordane' --ui=headless --card=" + card +
                    " --keys=keys.txt --screen=dump.txt";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " > out.txt 2>&1";
  Result r;
  int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = slurp(dir.path / "out.txt");
  r.dump = slurp(dir.path / "dump.txt");
  return r;
}

}  // namespace headless
