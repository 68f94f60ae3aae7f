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

std::vector<int16_t> expected_samples(const std::string& name) {
  std::string raw = read_file(reference_dir() / (name + ".s16"));
  std::vector<int16_t> expected(raw.size() / 2);
  for (size_t i = 0; i < expected.size(); i++)
    expected[i] = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) | (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
  return expected;
}

std::vector<OplCommand> program(const std::string& name) {
  std::vector<OplCommand> cmds;
  OplParseError err;
  EXPECT_TRUE(opl_parse_program(read_file(reference_dir() / (name + ".txt")), cmds, err))
      << "line " << err.line << ": " << err.message;
  return cmds;
}

void expect_equal(const std::vector<int16_t>& got, const std::vector<int16_t>& expected) {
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

class ReferenceVector : public testing::TestWithParam<std::string> {};

TEST_P(ReferenceVector, EverySampleEqual) {
  std::vector<OplCommand> cmds = program(GetParam());
  Opl2 chip;
  opl2_reset(chip);
  std::vector<int16_t> got;
  opl_run_program(chip, cmds, [&](const int16_t* s, size_t n) { got.insert(got.end(), s, s + n); });
  expect_equal(got, expected_samples(GetParam()));
}

// The same samples when they are asked for a few at a time, in uneven
// pieces that cross the generator's internal blocks at every offset.
TEST_P(ReferenceVector, SameInUnevenPieces) {
  std::vector<OplCommand> cmds = program(GetParam());
  Opl2 chip;
  opl2_reset(chip);
  static const size_t kPieces[] = {1, 2, 3, 127, 5, 128, 129, 7, 64, 255, 256, 1000, 11};
  size_t piece = 0;
  std::vector<int16_t> got;
  for (const OplCommand& cmd : cmds) {
    if (cmd.kind == OplCommand::Write) {
      opl2_write(chip, cmd.reg, cmd.val, 0);
      continue;
    }
    for (size_t left = cmd.count; left;) {
      size_t n = std::min(left, kPieces[piece++ % std::size(kPieces)]);
      size_t at = got.size();
      got.resize(at + n);
      opl2_generate(chip, got.data() + at, n);
      left -= n;
    }
  }
  expect_equal(got, expected_samples(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Opl2, ReferenceVector, testing::ValuesIn(vector_names()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReferenceVector);

TEST(ReferenceVectors, Present) {
  if (!fs::is_directory(reference_dir())) GTEST_SKIP() << "no reference vectors at " << reference_dir();
  EXPECT_FALSE(vector_names().empty()) << "no NAME.txt + NAME.s16 pairs in " << reference_dir();
}

}  // namespace
