// Runs the editor in the headless host, in a directory of its own, with a
// key script, and reads back what it printed and the screen dump.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// `as` runs the editor through a command (setpriv to another user ...).
inline Result run(const Dir& dir, const std::string& keys, const std::vector<std::string>& args,
                  const std::string& card = "none", const std::string& as = "") {
  std::ofstream(dir.path / "keys.txt") << keys;
  std::string cmd = "cd '" + dir.path.string() + "' && VORDANE_DIR='" + dir.path.string() + "' " + as + " '" +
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

// The characters of one dump line, one a screen column (code page 437's
// middle dot is shown as '.').
inline std::string cells(const Result& r, int row) {
  std::string line = r.row(row), out;
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out += n == 1 ? char(c) : line.compare(i, n, "\u00B7") == 0 ? '.' : '?';
    i += n;
  }
  return out;
}

inline std::string text_at(const Result& r, int row, int column, int n) { return cells(r, row).substr(size_t(column), size_t(n)); }

inline Result screen(const Dir& dir, const std::string& name) {
  Result r;
  r.dump = slurp(dir.path / name);
  return r;
}

inline std::string prompt(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Row 0 with its text and attribute 0x5F, and the mark at column 74 or not.
inline void expect_row0(const Result& r, const std::string& text, bool mark, const std::string& what) {
  std::string want = prompt(text);
  if (mark) want[74] = '*';
  EXPECT_EQ(cells(r, 0), want) << what;
  EXPECT_EQ(r.attr(0, 0), 0x5F) << what;
  EXPECT_EQ(r.attr(0, 74), mark ? 0x1E : 0x5F) << what;
}

// Recordings.
struct Wav {
  std::vector<int16_t> left, right;
};

// The frames of a 16-bit stereo WAV file.
inline Wav frames(const std::string& file) {
  Wav w;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (file.compare(at, 4, "data") == 0) {
      for (size_t i = at + 8; i + 4 <= at + 8 + size && i + 4 <= file.size(); i += 4) {
        int16_t l, r;
        std::memcpy(&l, file.data() + i, 2);
        std::memcpy(&r, file.data() + i + 2, 2);
        w.left.push_back(l);
        w.right.push_back(r);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

inline int loudest(const std::vector<int16_t>& s, size_t from, size_t to) {
  int m = 0;
  for (size_t i = from; i < to && i < s.size(); i++) m = std::max(m, std::abs(int(s[i])));
  return m;
}

// The first sample of timer tick n at the described rate.
inline size_t tick_sample(int n) { return (size_t(n) * 20480 + 23) / 24; }

}  // namespace headless
