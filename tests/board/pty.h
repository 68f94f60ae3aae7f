// A pseudo-terminal standing in for a serial board: the test reads what the
// board would have been sent from its master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct Pty {
  int master = -1;
  int slave = -1;  // held open by the test, so the master never reads end-of-file between openers
  std::string name;
  Pty() {
    // Kept from the player the test starts, or the board could never go away.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    name = ptsname(master);
    slave = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

// Reads the master side on a thread until told to stop and nothing more
// comes; `nap` between reads of at most `chunk` bytes makes a slow line;
// after `vanish_after` bytes the master is closed, as a board unplugged.
struct PtyReader {
  Pty& p;
  size_t chunk = 4096;
  std::chrono::milliseconds nap{0};
  size_t vanish_after = SIZE_MAX;
  std::vector<uint8_t> bytes;
  std::atomic<bool> finish{false};
  std::thread t;

  explicit PtyReader(Pty& pty) : p(pty) {}
  void start() { t = std::thread([this] { run(); }); }
  void end() {
    finish = true;
    if (t.joinable()) t.join();
  }
  ~PtyReader() { end(); }

  void run() {
    uint8_t buf[4096];
    for (;;) {
      pollfd f{p.master, POLLIN, 0};
      int r = poll(&f, 1, 200);
      if (r == 0) {
        if (finish) return;
        continue;
      }
      ssize_t n = read(p.master, buf, chunk < sizeof buf ? chunk : sizeof buf);
      if (n <= 0) {
        if (finish) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      bytes.insert(bytes.end(), buf, buf + n);
      if (bytes.size() >= vanish_after) {
        close(p.master);
        p.master = -1;
        return;
      }
      if (nap.count()) std::this_thread::sleep_for(nap);
    }
  }
};
