// Reading the committed data files in the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace data {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string source(const std::string& rel) { return slurp(std::string(VORDANE_SOURCE_DIR "/") + rel); }

}  // namespace data
