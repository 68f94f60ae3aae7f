// The disk works while the music goes on: a song save held in fsync by the
// preloaded write shim leaves the CPU to the clock, whose ticks reach the
// driver's timer handler, and the save ends whole once the disk lets it go.
// Run through CTest, which preloads the shim and names its FIFO.
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../robust.h"

namespace {

using namespace robust;
using Clock = std::chrono::steady_clock;

// Waits for `done`, at most a generous while: a fault shows as false, not as
// a test that never ends.
template <typename F>
bool until(F done) {
  for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(DiskWait, TicksGoOnWhileASaveIsHeldInFsync) {
  const char* fifo = std::getenv("VORDANE_SHIM_HOLD");
  ASSERT_TRUE(fifo && std::getenv("LD_PRELOAD")) << "needs the write shim preloaded (run it through ctest)";
  Dir dir("diskwait");
  unlink(fifo);
  ASSERT_EQ(mkfifo(fifo, 0600), 0);

  Program p(CARD_SBPRO);
  Pc& pc = *p.pc;
  Vordane& v = *p.v;
  v.musf = (dir.path / "HELD.QRX").string();
  writefile(v.musf, Bytes{'o', 'l', 'd'});
  bigsong(v, 3);
  const uint64_t ticks = pc.ticks;
  const uint8_t counter = v.bmus.COUNTER;
  pc_cpu_give(pc);

  // The saver is the main flow now; the test plays the clock.
  std::atomic<bool> saved{false};
  std::thread saver([&] {
    pc_cpu_take(pc);
    savesong(v);
    pc_cpu_give(pc);
    saved = true;
  });
  // The FIFO opens for writing once the shim holds an fsync on it.
  int gate = -1;
  bool held = until([&] { return (gate = open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0 || saved; });
  EXPECT_TRUE(held && gate >= 0) << "the save never reached fsync";

  std::atomic<bool> clocked{false};
  std::thread clock([&] {
    pc_clock_ticks(pc, 30, nullptr, nullptr);
    clocked = true;
  });
  EXPECT_TRUE(until([&] { return clocked.load(); })) << "the clock could not run while the save waited";
  EXPECT_FALSE(saved) << "the save went on while fsync was held";
  EXPECT_EQ(readfile(v.musf), (Bytes{'o', 'l', 'd'})) << "the old file stands until the new one is whole";
  if (clocked) {
    pc_cpu_take(pc);
    EXPECT_EQ(pc.ticks, ticks + 30);
    EXPECT_EQ(v.bmus.COUNTER, uint8_t(counter + 30)) << "the driver's timer handler ran at every tick";
    pc_cpu_give(pc);
  }

  if (gate >= 0) close(gate);  // the disk is done
  saver.join();
  clock.join();
  unlink(fifo);
  pc_cpu_take(pc);
  Bytes file = readfile(v.musf);
  ASSERT_GT(file.size(), 2u);
  EXPECT_EQ(file[0], 'Q');
  EXPECT_EQ(file[1], 'R');
  EXPECT_EQ(v.NOTICE, 0) << "the save reported a failure";
  EXPECT_TRUE(others(dir.path, {"HELD.QRX"}).empty()) << "no temporary file is left";
}

}  // namespace
