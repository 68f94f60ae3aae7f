// The serial boards, with a pseudo-terminal for the board: what reaches it
// is the song's register log less the writes that change nothing, in order;
// a slow line lags, boundedly, and never touches the sound; a board that
// goes away is one line.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>

#include "../tools/songs.h"
#include "board/board.h"
#include "pty.h"
#include "tools/logrecord.h"
#include "tools/playtrack.h"
#include "tools/songload.h"

namespace {

struct Sent {
  uint8_t bank, reg, value;
  bool operator==(const Sent&) const = default;
};

std::vector<Sent> decode(const std::vector<uint8_t>& b) {
  std::vector<Sent> out;
  EXPECT_EQ(b.size() % 3, 0u);
  for (size_t i = 0; i + 2 < b.size(); i += 3) {
    EXPECT_TRUE(b[i] & 0x80) << "at byte " << i;
    EXPECT_FALSE((b[i + 1] | b[i + 2]) & 0x80) << "at byte " << i;
    out.push_back(Sent{uint8_t(b[i] >> 2 & 3), uint8_t((b[i] & 3) << 6 | b[i + 1] >> 1),
                       uint8_t((b[i + 1] & 1) << 7 | b[i + 2])});
  }
  return out;
}

// Two short patterns, notes on voices 0 and 1 (`dense`: on every row,
// twice over).
Bytes shortsong(bool dense = false) {
  SongParts s;
  s.tempo = 2;
  std::copy(ORGAN.begin(), ORGAN.end(), s.ins.begin());
  s.pats[0] = steppattern(0x40, dense ? 1 : 4);
  s.pats[1] = steppattern(0x47, dense ? 1 : 2);
  s.order = dense ? Bytes{0, 1, 0, 1} : Bytes{0, 1};
  return songfile(s);
}

void wait_threaded(void* h, PcWait w) { pc_wait_threaded(*static_cast<Pc*>(h), w); }

// The song started on a fresh PC, as the player starts it.
struct Played {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  std::unique_ptr<SongPlay> v;
  Track t{};
  Playing p{};
  std::vector<PcBusRecord> record;
  explicit Played(const std::string& path, bool recording) {
    pc_init(*pc, CARD_SBPRO, PcHost{wait_threaded, pc.get()});
    if (recording) pc->recorder = &record;
    pc_cpu_take(*pc);
    v = newsongplay(*pc);
    std::string why;
    bool ok = startfile(*v, path, &why);
    if (ok) track_start(t, v->bmus, 1, -1);
    pc_cpu_give(*pc);
    EXPECT_TRUE(ok) << why;
    EXPECT_TRUE(track_first(t, &why)) << why;
    p = track_playing(t);
  }
};

// Every chip write of the song's play and its silencing.
std::vector<OplWrite> songlog(const std::string& path) {
  Played s(path, true);
  Recorded r;
  std::string why;
  volatile std::sig_atomic_t stop = 0;
  EXPECT_TRUE(recordplay(*s.pc, s.p, s.record, &r, &stop, &why)) << why;
  return r.log.writes;
}

bool keyreg(uint8_t reg) { return (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD; }

// What a board should get of the log: one chip's writes, or both on the
// duo's sides; a write that sets what a register holds left out.
std::vector<Sent> expected(const std::vector<OplWrite>& log, bool duo) {
  std::vector<Sent> out;
  if (duo) out = {{1, 0x05, 0x01}, {3, 0x05, 0x01}};
  int held[4][256];
  std::fill(&held[0][0], &held[0][0] + 4 * 256, -1);
  for (const OplWrite& w : log) {
    if (!duo && w.chip != 0) continue;
    uint8_t bank = uint8_t(duo ? w.chip << 1 : 0);
    uint8_t value = w.value;
    if (duo && w.reg >= 0xC0 && w.reg <= 0xC8) value |= w.chip == 0 ? 0x10 : 0x20;
    if (!keyreg(w.reg) && held[bank][w.reg] == value) continue;
    held[bank][w.reg] = value;
    out.push_back(Sent{bank, w.reg, value});
  }
  return out;
}

// Runs vordane-play with the arguments while `reader` reads the board's
// side; its exit status, stderr in *err.
int play(const TempDir& t, const std::vector<std::string>& args, PtyReader& reader, std::string* err) {
  std::string errfile = t / "stderr.txt";
  reader.start();
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    std::vector<char*> argv;
    std::string tool = std::string(VORDANE_BUILD_DIR) + "/vordane-play";
    argv.push_back(tool.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  reader.end();
  Bytes e = readbytes(errfile);
  err->assign(e.begin(), e.end());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST(SerialBoard, GetsTheSongsLogLessWhatChangesNothing) {
  TempDir t;
  writebytes(t / "S.QRX", shortsong());
  std::vector<OplWrite> log = songlog(t / "S.QRX");
  ASSERT_GT(log.size(), 200u);
  for (bool duo : {false, true}) {
    SCOPED_TRACE(duo ? "duo" : "opl2");
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    PtyReader reader(pty);
    std::string err;
    std::string opl = "--opl=serial:" + pty.name + (duo ? ",duo" : ",115200");
    ASSERT_EQ(play(t, {"--audio=none", opl, t / "S.QRX"}, reader, &err), 0) << err;
    std::vector<Sent> want = expected(log, duo), got = decode(reader.bytes);
    EXPECT_LT(want.size(), log.size() / (duo ? 1 : 2));  // something was left out
    for (size_t i = 0; i < std::min(want.size(), got.size()); i++)
      ASSERT_EQ(got[i], want[i]) << "write " << i << " of " << want.size();
    EXPECT_EQ(got.size(), want.size());
    // A one-chip board on the two-chip card says what it leaves out.
    EXPECT_EQ(count(err, "left chip only"), duo ? 0u : 1u) << err;
  }
}

TEST(SerialBoard, ALineThatGoesAwayOrNeverOpensIsOneLine) {
  TempDir t;
  writebytes(t / "S.QRX", shortsong());
  {
    Pty pty;
    PtyReader reader(pty);
    reader.vanish_after = 30;
    std::string err;
    ASSERT_EQ(play(t, {"--audio=none", "--opl=serial:" + pty.name + ",9600", t / "S.QRX"}, reader, &err), 0)
        << err;
    EXPECT_EQ(count(err, "went away"), 1u) << err;
  }
  {
    Pty pty;
    PtyReader reader(pty);
    std::string err;
    ASSERT_EQ(play(t, {"--audio=none", "--opl=serial:" + t / "nothing", t / "S.QRX"}, reader, &err), 0) << err;
    EXPECT_EQ(count(err, "\n"), 1u) << err;
    EXPECT_EQ(count(err, "the card plays alone"), 1u) << err;
  }
}

// The clock run by the wall clock, ~10 ms at a time, as a host runs it;
// the frames made, and the most the board lagged.
std::vector<int16_t> realtime(Played& s, Board* b, int64_t* most_lag) {
  std::vector<int16_t> frames;
  const size_t step = 497;
  std::vector<int16_t> buf(2 * step);
  for (int i = 0; i < 2000; i++) {
    pc_clock(*s.pc, step, buf.data());
    frames.insert(frames.end(), buf.begin(), buf.end());
    if (b) {
      *most_lag = std::max(*most_lag, board_lag_ms(*b));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pc_cpu_take(*s.pc);
    bool ended = s.p.ended(s.p.data);
    pc_cpu_give(*s.pc);
    if (ended) break;
  }
  return frames;
}

TEST(SerialBoard, ASlowLineLagsBoundedlyAndLeavesTheSoundAlone) {
  TempDir t;
  writebytes(t / "S.QRX", shortsong(true));
  std::vector<int16_t> alone;
  {
    Played s(t / "S.QRX", false);
    alone = realtime(s, nullptr, nullptr);
  }
  Pty pty;
  PtyReader reader(pty);
  // A line of 40 writes a second, its reader napping between reads.
  reader.chunk = 30;
  reader.nap = std::chrono::milliseconds(50);
  reader.start();
  Played s(t / "S.QRX", false);
  auto b = std::make_unique<Board>();
  BoardSetup setup;
  std::string why;
  ASSERT_TRUE(board_parse("serial:" + pty.name + ",1200,duo", &setup, &why)) << why;
  setup.settle_ms = 0;
  ASSERT_TRUE(board_open(*b, setup, s.pc->card.chips, &why)) << why;
  pc_cpu_take(*s.pc);
  s.pc->card.tap = board_tap;
  s.pc->card.tap_data = b.get();
  pc_cpu_give(*s.pc);
  int64_t most = 0;
  std::vector<int16_t> with = realtime(s, b.get(), &most);
  EXPECT_TRUE(with == alone);
  EXPECT_GE(most, BOARD_SHOWN_LAG.count());
  // Over a second behind the queue is cut to the last write of each
  // register and the board tied to the clock again; it says so.
  EXPECT_LT(most, 2 * BOARD_MAX_LAG.count());
  std::string news;
  ASSERT_TRUE(board_news(*b, &news));
  EXPECT_NE(news.find("over a second behind"), std::string::npos) << news;
  pc_cpu_take(*s.pc);
  s.pc->card.tap = nullptr;
  pc_cpu_give(*s.pc);
  b->give_up = true;  // no need to wait for the slow line to drain
  board_close(*b);
  reader.end();
}

}  // namespace

namespace {

TEST(SerialBoard, TheBoardIsForPlayingOnly) {
  TempDir t;
  writebytes(t / "S.QRX", shortsong());
  std::string err;
  for (const char* args : {"--opl=serial:B -o S.wav S.QRX", "--opl=serial:B -o S.vgm S.QRX",
                           "--opl=serial:B,300 S.QRX", "--opl=serial:B,duo,9600 S.QRX", "--opl=usb:B S.QRX",
                           "--audio=none -o S.wav S.QRX"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(runtool(t.dir, "vordane-play", args, &err), 2);
    EXPECT_EQ(err.rfind("vordane-play: ", 0), 0u) << err;
  }
}

}  // namespace

namespace {

TEST(SerialBoard, CheckTellsTheBusiestTickAndTheCloseWrites) {
  TempDir t;
  writebytes(t / "S.QRX", shortsong());
  std::string out, err;
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--check S.QRX", &err, &out), 0) << err;
  // The driver spaces its writes as a card needs.
  EXPECT_NE(out.find("; 0 closer than a card allows"), std::string::npos) << out;
  EXPECT_NE(out.find("busiest tick at 0:02.2: "), std::string::npos) << out;  // the silencing at the end
  // A DRO puts a millisecond's writes on one moment.
  ASSERT_EQ(runtool(t.dir, "vordane-play", "-o S.dro S.QRX"), 0);
  ASSERT_EQ(runtool(t.dir, "vordane-play", "--check S.dro", &err, &out), 0) << err;
  EXPECT_EQ(out.find("; 0 closer"), std::string::npos) << out;
  EXPECT_EQ(runtool(t.dir, "vordane-play", "--check -o S.wav S.QRX"), 2);
}

}  // namespace
