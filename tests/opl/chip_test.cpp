// What the reference vectors leave out: timers, status, CSM, waveform
// select off, and the register program parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "opl/opl2.h"
#include "opl/program.h"

namespace {

constexpr uint64_t US = 1000;

struct TimerCase {
  const char* name;
  std::vector<std::pair<uint8_t, uint8_t>> writes;  // at time 0
  uint64_t read_ns;
  uint8_t status;  // high three bits expected
};

class TimerStatus : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerStatus, FlagsAtReadTime) {
  const TimerCase& tc = GetParam();
  Opl2 c;
  opl2_reset(c);
  for (auto [reg, val] : tc.writes) opl2_write(c, reg, val, 0);
  uint8_t st = opl2_status(c, tc.read_ns);
  EXPECT_EQ(st & 0xE0, tc.status) << tc.name;
  EXPECT_EQ(st & 0x1F, OPL2_STATUS_LOW_BITS);
}

INSTANTIATE_TEST_SUITE_P(
    Opl2, TimerStatus,
    testing::Values(
        TimerCase{"after_reset", {}, 1000 * US, 0x00},
        TimerCase{"detect_sequence", {{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF}, {0x04, 0x21}}, 400 * US, 0xC0},
        TimerCase{"t1_one_step_early", {{0x02, 0xFF}, {0x04, 0x01}}, 80 * US - 1, 0x00},
        TimerCase{"t1_one_step", {{0x02, 0xFF}, {0x04, 0x01}}, 80 * US, 0xC0},
        TimerCase{"t1_preset_0_early", {{0x02, 0x00}, {0x04, 0x01}}, 256 * 80 * US - 1, 0x00},
        TimerCase{"t1_preset_0", {{0x02, 0x00}, {0x04, 0x01}}, 256 * 80 * US, 0xC0},
        TimerCase{"t2_two_steps_early", {{0x03, 0xFE}, {0x04, 0x02}}, 640 * US - 1, 0x00},
        TimerCase{"t2_two_steps", {{0x03, 0xFE}, {0x04, 0x02}}, 640 * US, 0xA0},
        TimerCase{"both", {{0x02, 0xF0}, {0x03, 0xF0}, {0x04, 0x03}}, 10000 * US, 0xE0},
        TimerCase{"t1_masked", {{0x02, 0xFF}, {0x04, 0x41}}, 1000 * US, 0x00},
        TimerCase{"t2_masked_t1_not", {{0x02, 0xFF}, {0x03, 0xFF}, {0x04, 0x23}}, 1000 * US, 0xC0},
        TimerCase{"not_started", {{0x02, 0xFF}, {0x03, 0xFF}, {0x04, 0x00}}, 100000 * US, 0x00},
        TimerCase{"reset_bit_ignores_start", {{0x02, 0xFF}, {0x04, 0x81}}, 1000 * US, 0x00}),
    [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(Opl2Timers, FlagResetThenNextOverflow) {
  Opl2 c;
  opl2_reset(c);
  opl2_write(c, 0x02, 0xF6, 0);  // 10 steps: 800 us period
  opl2_write(c, 0x04, 0x01, 0);
  EXPECT_EQ(opl2_status(c, 900 * US) & 0xE0, 0xC0);
  opl2_write(c, 0x04, 0x80, 900 * US);  // clear; the timer runs on
  EXPECT_EQ(opl2_status(c, 900 * US) & 0xE0, 0x00);
  EXPECT_EQ(opl2_status(c, 1600 * US - 1) & 0xE0, 0x00);
  EXPECT_EQ(opl2_status(c, 1600 * US) & 0xE0, 0xC0);

  // Masking clears the flag and keeps new overflows from setting it.
  opl2_write(c, 0x04, 0x41, 1600 * US);
  EXPECT_EQ(opl2_status(c, 5000 * US) & 0xE0, 0x00);

  // A preset written while running is loaded at the next overflow.
  opl2_write(c, 0x04, 0x01, 5000 * US);  // unmask, still running: next at 5600
  opl2_write(c, 0x02, 0xFF, 5000 * US);
  opl2_write(c, 0x04, 0x80, 5000 * US);
  EXPECT_EQ(opl2_status(c, 5600 * US - 1) & 0xE0, 0x00);
  EXPECT_EQ(opl2_status(c, 5600 * US) & 0xE0, 0xC0);
  opl2_write(c, 0x04, 0x81, 5600 * US);
  opl2_write(c, 0x04, 0x01, 5600 * US);
  EXPECT_EQ(opl2_status(c, 5680 * US) & 0xE0, 0xC0);

  // Stopped: no more overflows.
  opl2_write(c, 0x04, 0x00, 5680 * US);
  opl2_write(c, 0x04, 0x80, 5680 * US);
  EXPECT_EQ(opl2_status(c, 100000 * US) & 0xE0, 0x00);
}

// A held note on channel 0, with the operators' waveforms given.
std::vector<int16_t> render_note(uint8_t reg01, uint8_t mod_wave, uint8_t car_wave, uint8_t key = 0x20) {
  Opl2 c;
  opl2_reset(c);
  const uint8_t prog[][2] = {
      {0x01, reg01}, {0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77}, {0xE0, mod_wave},
      {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77}, {0xE3, car_wave}, {0xC0, 0x06},
      {0xA0, 0x98}, {0xB0, static_cast<uint8_t>(0x11 | key)},
  };
  for (auto& w : prog) opl2_write(c, w[0], w[1], 0);
  std::vector<int16_t> out(4000);
  opl2_generate(c, out.data(), out.size());
  return out;
}

TEST(Opl2WaveSelect, OffPlaysSineOnEveryOperator) {
  std::vector<int16_t> sine = render_note(0x00, 0, 0);
  for (uint8_t w = 1; w < 4; w++) {
    EXPECT_EQ(render_note(0x00, w, w), sine) << "waveform " << int(w) << " with select off";
    EXPECT_NE(render_note(0x20, w, w), sine) << "waveform " << int(w) << " with select on";
  }
  // Turning select on afterwards brings the written waveform in.
  EXPECT_EQ(render_note(0x20, 0, 0), sine);
}

TEST(Opl2Csm, Timer1OverflowKeysChannels) {
  auto run = [](uint8_t reg08) {
    Opl2 c;
    opl2_reset(c);
    const uint8_t prog[][2] = {
        {0x08, reg08}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF4}, {0x83, 0x04},
        {0xA0, 0x43}, {0xB0, 0x12}, {0x02, 0xFF}, {0x04, 0x01},
    };
    for (auto& w : prog) opl2_write(c, w[0], w[1], 0);
    opl2_status(c, 100 * US);  // the overflow is noticed here
    std::vector<int16_t> out(2000);
    opl2_generate(c, out.data(), out.size());
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return std::pair{peak, c.op[3].stage};
  };
  auto [quiet, quiet_stage] = run(0x00);
  auto [csm, csm_stage] = run(0x80);
  EXPECT_LE(quiet, 1);
  EXPECT_GT(csm, 1000) << "attack started by the overflow";
  EXPECT_EQ(csm_stage, OPL2_RELEASE) << "and keyed off again";
}

// A chip that cannot sound skips its samples in one step; the phases,
// noise, tremolo, vibrato and envelope timer must end where running every
// sample puts them. Chip b runs every sample: rhythm mode keeps it from
// the skip, and its channel 3 modulator is a sine at rest (heard by
// nobody: the carrier is a half sine at rest).
TEST(Opl2Silence, SkipKeepsEveryGeneratorInStep) {
  Opl2 a, b;
  for (Opl2* c : {&a, &b}) {
    opl2_reset(*c);
    const uint8_t setup[][2] = {
        {0x01, 0x20}, {0xBD, 0xC0}, {0x28, 0x43}, {0x2B, 0x41}, {0xEB, 0x01},  // channel 3, vibrato
        {0xA3, 0x77}, {0xB3, 0x0E}, {0xC3, 0x00},
    };
    for (auto& w : setup) opl2_write(*c, w[0], w[1], 0);
  }
  opl2_write(a, 0xE8, 0x01, 0);  // a: half sine too, so a cannot sound at all
  opl2_write(b, 0xBD, 0xE0, 0);  // b: rhythm mode, nothing keyed
  std::vector<int16_t> sa(200000), sb(200000);
  size_t at = 0;
  for (size_t piece : {3u, 50000u, 1u, 149996u}) {
    opl2_generate(a, sa.data() + at, piece);
    opl2_generate(b, sb.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(sa, sb);
  EXPECT_EQ(std::count(sa.begin(), sa.end(), 0), static_cast<long>(sa.size()));

  // Now let everything be heard: the channel 3 sines at rest, tremolo,
  // a slow attack, and the hi-hat's noise.
  for (Opl2* c : {&a, &b}) {
    const uint8_t play[][2] = {
        {0xBD, 0xC0}, {0xE8, 0x00}, {0xEB, 0x00},
        {0x20, 0x81}, {0x40, 0x00}, {0x60, 0x5F}, {0x80, 0x0F}, {0x23, 0x81}, {0x43, 0x00},
        {0x63, 0x3F}, {0x83, 0x0F}, {0xA0, 0x41}, {0xB0, 0x31},  // channel 0: slow attack, AM
        {0x31, 0x01}, {0x51, 0x00}, {0x71, 0xF6}, {0x91, 0x06}, {0xA7, 0x57}, {0xB7, 0x09},
        {0xBD, 0xE1},  // hi-hat
    };
    for (auto& w : play) opl2_write(*c, w[0], w[1], 0);
  }
  std::vector<int16_t> pa(30000), pb(30000);
  opl2_generate(a, pa.data(), pa.size());
  opl2_generate(b, pb.data(), pb.size());
  EXPECT_EQ(pa, pb);
  EXPECT_GT(*std::max_element(pa.begin(), pa.end()), 1000);
}

// Random register programs, leaning on what moves operators into and out
// of rest: key changes, fast releases, waveform, feedback and F-number
// changes, long silences.
std::vector<OplCommand> random_program(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto op = [&] {
    unsigned o = pick(18);
    return static_cast<uint8_t>((o / 6) * 8 + o % 6);
  };
  std::vector<OplCommand> p;
  auto w = [&](unsigned reg, unsigned val) {
    p.push_back({OplCommand::Write, static_cast<uint8_t>(reg), static_cast<uint8_t>(val), 0});
  };
  static const uint32_t kLengths[] = {1, 2, 3, 5, 64, 127, 128, 129, 255, 300, 1000, 5000};
  w(0x01, 0x20);
  for (unsigned k = 0, count = 20 + pick(100); k < count; k++) {
    unsigned x = pick(100);
    if (x < 10) {
      unsigned ch = pick(9);
      w(0xA0 + ch, pick(2) ? pick(256) : 0);
      w(0xB0 + ch, pick(5) ? (pick(2) << 5) | pick(32) : 0);
    } else if (x < 18) {
      w(0xB0 + pick(9), pick(256));
    } else if (x < 30) {
      static const unsigned kRel[] = {0x0F, 0xFF, 0x00};
      w(0x80 + op(), pick(2) ? kRel[pick(3)] : pick(256));
    } else if (x < 40) {
      w(0xE0 + op(), pick(4));
    } else if (x < 48) {
      w(0xC0 + pick(9), pick(16));
    } else if (x < 58) {
      w(0x20 + op(), pick(256));
    } else if (x < 66) {
      w(0x40 + op(), pick(256));
    } else if (x < 74) {
      static const unsigned kAd[] = {0xFF, 0xF0, 0x0F};
      w(0x60 + op(), pick(2) ? kAd[pick(3)] : pick(256));
    } else if (x < 78) {
      w(0xBD, pick(256));
    } else if (x < 80) {
      w(0x08, pick(256) & 0x7F);
    } else if (x < 82) {
      w(0x01, pick(2) ? 0x20 : 0x00);
    } else {
      p.push_back({OplCommand::Samples, 0, 0, kLengths[pick(std::size(kLengths))]});
    }
  }
  p.push_back({OplCommand::Samples, 0, 0, 2000});
  return p;
}

// Operators at rest take shortcuts (light passes, skipped channels, a
// skipped chip); they must give the samples and leave the state that
// generating them in full does.
TEST(Opl2Shortcuts, SameAsFullGeneration) {
  for (uint32_t seed = 1; seed <= 1500; seed++) {
    std::vector<OplCommand> prog = random_program(seed);
    std::vector<int16_t> out[2];
    for (int full = 0; full < 2; full++) {
      Opl2 c;
      opl2_reset(c);
      c.no_shortcuts = static_cast<uint8_t>(full);
      opl_run_program(c, prog, [&](const int16_t* s, size_t n) { out[full].insert(out[full].end(), s, s + n); });
    }
    EXPECT_EQ(out[0], out[1]) << "seed " << seed;
  }
}

struct ParseCase {
  const char* text;
  bool ok;
  size_t commands;  // parsed before success or the error
  size_t error_line;
};

class ProgramParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ProgramParse, AcceptsOrNamesLine) {
  const ParseCase& pc = GetParam();
  std::vector<OplCommand> cmds;
  OplParseError err;
  EXPECT_EQ(opl_parse_program(pc.text, cmds, err), pc.ok) << pc.text;
  EXPECT_EQ(cmds.size(), pc.commands);
  if (!pc.ok) {
    EXPECT_EQ(err.line, pc.error_line);
    EXPECT_FALSE(err.message.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Opl2, ProgramParse,
    testing::Values(ParseCase{"", true, 0, 0},
                    ParseCase{"# only a comment\n\n   \n", true, 0, 0},
                    ParseCase{"w 01 20\ns 100\n", true, 2, 0},
                    ParseCase{"w a0 Ff   # lower and upper case\r\n\ts\t4294967295", true, 2, 0},
                    ParseCase{"w 01 20\nx 1\n", false, 1, 2},
                    ParseCase{"w 01\n", false, 0, 1},
                    ParseCase{"w 01 20 30\n", false, 0, 1},
                    ParseCase{"w 1 20\n", false, 0, 1},
                    ParseCase{"w 01 2G\n", false, 0, 1},
                    ParseCase{"s 1\ns\n", false, 1, 2},
                    ParseCase{"s -1\n", false, 0, 1},
                    ParseCase{"s 4294967296\n", false, 0, 1},
                    ParseCase{"s 12x\n", false, 0, 1},
                    ParseCase{"w01 20\n", false, 0, 1}));

TEST(ProgramParse, GarbageNeverCrashes) {
  std::mt19937 rng(12345);
  const std::string alphabet = "ws0123456789abcdefABCDEFxyz #\n\t\r-+";
  for (int round = 0; round < 2000; round++) {
    std::string text;
    size_t len = rng() % 200;
    for (size_t i = 0; i < len; i++)
      text += (rng() % 4 == 0) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    std::vector<OplCommand> cmds;
    OplParseError err;
    if (!opl_parse_program(text, cmds, err)) {
      EXPECT_GE(err.line, 1u);
    }
  }
}

TEST(ProgramRun, WritesCarryBusTime) {
  // Timer 1 at one step overflows 80 us into the program; 4 samples are
  // about 80.5 us, so a status read after them sees the flag.
  std::vector<OplCommand> cmds;
  OplParseError err;
  ASSERT_TRUE(opl_parse_program("w 02 FF\nw 04 01\ns 4\n", cmds, err));
  Opl2 c;
  opl2_reset(c);
  size_t n = 0;
  opl_run_program(c, cmds, [&](const int16_t*, size_t k) { n += k; });
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(opl2_status(c, opl2_sample_time_ns(3)) & 0xE0, 0x00);
  EXPECT_EQ(opl2_status(c, opl2_sample_time_ns(4)) & 0xE0, 0xC0);
}

}  // namespace
