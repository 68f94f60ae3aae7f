// opl2-render [--card-timing] PROGRAM OUT.s16: plays a register program on
// the chip and writes the samples as raw signed 16-bit little-endian mono at
// the native rate.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "cli/shown.h"
#include "cli/options.h"
#include "opl/opl2.h"
#include "opl/program.h"
#include "pc/readfile.h"
#include "pc/safefile.h"
#include "tools/cardtiming.h"

namespace {

enum { OPT_CARD_TIMING };

const cli::Program PROGRAM{
    .name = "opl2-render",
    .usage = "Usage: opl2-render [--card-timing] PROGRAM OUT.s16\n",
    .about = "Plays the register program PROGRAM on an emulated YM3812 and writes the\n"
             "output as raw signed 16-bit little-endian mono samples at 49716 Hz\n"
             "(3579545 / 72).\n"
             "\n"
             "PROGRAM has one command a line, '#' starting a comment:\n"
             "  w RR VV   write hexadecimal VV to register RR\n"
             "  s N       generate N samples\n",
    .options = {
        {OPT_CARD_TIMING, "card-timing", 0, nullptr,
         "writes reach the chip as a card's program makes\n"
         "them: at least 96 chip clocks (3.3 + 23 microseconds)\n"
         "apart, so that writes before one 's' line fall on\n"
         "samples of their own, carried into the samples after\n"
         "as far as needed"},
    },
    .help_letter = 'h',
};

// Runs the program with its writes spaced as a card spaces them: a write
// meant for the start of a sample reaches the chip a card's delays after
// the write before it, at the first sample that begins after that clock.
// Writes still waiting when the program ends are never heard.
template <class Sink>
void run_card_timed(Opl2& chip, const std::vector<OplCommand>& cmds, Sink&& sink) {
  struct Pending {
    uint64_t sample, clock;
    uint8_t reg, val;
  };
  std::deque<Pending> pending;
  CardTiming timing{false, 0};
  int16_t buf[4096];
  uint64_t done = 0;
  for (const OplCommand& cmd : cmds) {
    if (cmd.kind == OplCommand::Write) {
      uint64_t at = cardtiming_place(timing, done * CHIP_CLOCKS_PER_SAMPLE);
      pending.push_back(Pending{cardtiming_sample(at), at, cmd.reg, cmd.val});
      continue;
    }
    uint64_t left = cmd.count;
    while (left) {
      while (!pending.empty() && pending.front().sample <= done) {
        const Pending& w = pending.front();
        opl2_write(chip, w.reg, w.val, uint64_t((unsigned __int128)w.clock * 1000000000u / CHIP_CLOCK_HZ));
        pending.pop_front();
      }
      uint64_t n = left < sizeof buf / sizeof buf[0] ? left : sizeof buf / sizeof buf[0];
      if (!pending.empty() && pending.front().sample - done < n) n = pending.front().sample - done;
      opl2_generate(chip, buf, size_t(n));
      sink(static_cast<const int16_t*>(buf), size_t(n));
      left -= n;
      done += n;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool card_timing = false;
  for (const cli::Item& it : cli::parse(PROGRAM, argc, argv)) {
    if (it.id == cli::OPERAND)
      args.push_back(it.value);
    else if (it.id == OPT_CARD_TIMING)
      card_timing = true;
    else
      return cli::finish(PROGRAM, it);
  }
  if (args.size() != 2) {
    cli::fail(PROGRAM, "a register program and an output file, please");
    return 1;  // not two file names: status 1, as it always was
  }
  const char* prog_path = args[0].c_str();
  const char* out_path = args[1].c_str();

  // Pipes and devices too (/dev/stdin, a FIFO, waited for as any open
  // waits), to their end, but no further than a program can sensibly be: a
  // device of zeros would grow without end.
  std::string text;
  ReadResult result;
  if (!readfile(prog_path, &text, &result, {.limit = size_t(16) << 20, .end = ReadEnd::END, .streams = true})) {
    std::string why = result.failure == READ_TOO_LARGE ? "longer than 16 MiB" : std::strerror(result.error);
    std::fprintf(stderr, "opl2-render: cannot read %s: %s\n", cli::shown(prog_path).c_str(), why.c_str());
    return 1;
  }
  std::vector<OplCommand> cmds;
  OplParseError err;
  if (!opl_parse_program(text, cmds, err)) {
    std::fprintf(stderr, "opl2-render: %s:%zu: %s\n", cli::shown(prog_path).c_str(), err.line, cli::shown(err.message).c_str());
    return 1;
  }

  // A file is a safe file, renamed over the target at the end, so a failure
  // leaves no partial file (and any old file as it was). Devices and pipes
  // (/dev/stdout, a fifo) are written in place.
  struct stat st;
  bool in_place = stat(out_path, &st) == 0 && !S_ISREG(st.st_mode);
  SafeFile out;
  if (in_place) {
    out.fd = open(out_path, O_WRONLY | O_CLOEXEC);
    out.error = errno;
  } else {
    safefile_open(out, out_path);
  }
  if (out.fd < 0) {
    std::fprintf(stderr, "opl2-render: cannot write %s: %s\n", out_path, std::strerror(out.error));
    return 1;
  }
  Opl2 chip;
  opl2_reset(chip);
  std::vector<unsigned char> bytes;
  auto put = [&](const int16_t* s, size_t n) {
    if (out.failed) return;
    bytes.resize(2 * n);
    for (size_t i = 0; i < n; i++) {
      uint16_t u = static_cast<uint16_t>(s[i]);
      bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    safefile_write(out, bytes.data(), bytes.size());
  };
  if (card_timing)
    run_card_timed(chip, cmds, put);
  else
    opl_run_program(chip, cmds, put);
  bool ok;
  if (in_place) {
    ok = !out.failed && close(out.fd) == 0;
    if (!out.failed && !ok) out.error = errno;
  } else {
    ok = safefile_commit(out);
  }
  if (!ok) {
    std::fprintf(stderr, "opl2-render: cannot write %s: %s\n", out_path, std::strerror(out.error));
    return 1;
  }
  return 0;
}
