// Every reference vector must come out sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "opl/opl2.h"
#include "opl/program.h"

namespace fs = std::filesystem;

namespace {

fs::path reference_dir() {
  if (const char* env = std::getenv("OPL_REFERENCE_DIR"); env && *env) return env;
  return fs::path(VORDANE_SOURCE_DIR) / ".." / "shared" / "opl-reference";
}

std::vector<std::string> vector_names() {
  std::vector<std::string> names;
  std::error_code ec;
  fs::path dir = reference_dir();
  if (!fs::is_directory(dir, ec)) return names;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() != ".txt") continue;
    fs::path s16 = e.path();
    s16.replace_extension(".s16");
    if (fs::exists(s16, ec)) names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ReferenceVector : public testing::TestWithParam<std::string> {};

TEST_P(ReferenceVector, EverySampleEqual) {
  fs::path dir = reference_dir();
  std::vector<OplCommand> cmds;
  OplParseError err;
  ASSERT_TRUE(opl_parse_program(read_file(dir / (GetParam() + ".txt")), cmds, err))
      << "line " << err.line << ": " << err.message;

  std::string raw = read_file(dir / (GetParam() + ".s16"));
  std::vector<int16_t> expected(raw.size() / 2);
  for (size_t i = 0; i < expected.size(); i++)
    expected[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));

  Opl2 chip;
  opl2_reset(chip);
  std::vector<int16_t> got;
  opl_run_program(chip, cmds, [&](const int16_t* s, size_t n) { got.insert(got.end(), s, s + n); });

  ASSERT_EQ(got.size(), expected.size()) << "sample count";
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < got.size(); i++) {
    if (got[i] != expected[i]) {
      if (!differ) first = i;
      differ++;
    }
  }
  EXPECT_EQ(differ, 0u) << differ << " of " << got.size() << " samples differ; first at " << first
                        << " (got " << got[first] << ", expected " << expected[first] << ")";
}

INSTANTIATE_TEST_SUITE_P(Opl2, ReferenceVector, testing::ValuesIn(vector_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReferenceVector);

TEST(ReferenceVectors, Present) {
  if (!fs::is_directory(reference_dir())) GTEST_SKIP() << "no reference vectors at " << reference_dir();
  EXPECT_FALSE(vector_names().empty()) << "no NAME.txt + NAME.s16 pairs in " << reference_dir();
}

}  // namespace
