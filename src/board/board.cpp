// The board's queue, its thread and the redundant-write filter.
#include "board/board.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "board/serial.h"

namespace {

using Clock = std::chrono::steady_clock;

// The key-on and rhythm registers go out every time: they decide when a
// note sounds, and they are few.
bool always_sent(uint8_t reg) { return (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD; }

constexpr size_t BATCH = 16;                        // writes sent at a time
constexpr std::chrono::microseconds EARLY{1000};    // sent with the batch though not quite due

Clock::time_point due(const Board& b, const BoardWrite& w) {
  return b.tie_wall + std::chrono::nanoseconds(int64_t(w.bus_ns - b.tie_bus));
}

void tie_clocks(Board& b, const BoardWrite& w, Clock::time_point now) {
  b.tie_bus = w.bus_ns;
  b.tie_wall = now;
  b.tied = true;
}

// Keeps only the last queued write to each register, in their order.
// Returns how many went.
size_t compact(std::deque<BoardWrite>& q) {
  std::vector<bool> seen(4 * 256, false);
  std::vector<BoardWrite> kept;
  for (auto it = q.rbegin(); it != q.rend(); ++it) {
    size_t at = size_t(it->bank) * 256 + it->reg;
    if (seen[at]) continue;
    seen[at] = true;
    kept.push_back(*it);
  }
  size_t gone = q.size() - kept.size();
  q.assign(kept.rbegin(), kept.rend());
  return gone;
}

void push(Board& b, uint8_t bank, uint8_t reg, uint8_t value, uint64_t bus_ns) {
  if (!always_sent(reg) && b.known[bank][reg] && b.held[bank][reg] == value) {
    b.same++;
    return;
  }
  b.known[bank][reg] = true;
  b.held[bank][reg] = value;
  BoardWrite w{bus_ns, bank, reg, value};
  Clock::time_point now = Clock::now();
  if (b.queue.empty() && !b.busy && b.tied) {
    // An idle line: a write the PC made late (a stall), or far ahead, ties
    // the clocks anew instead of counting as lag.
    Clock::time_point d = due(b, w);
    if (d < now || d > now + BOARD_MAX_LAG) tie_clocks(b, w, now);
  }
  b.queue.push_back(w);
  b.taken++;
  if (b.tied && now - due(b, b.queue.front()) > BOARD_MAX_LAG) {
    b.dropped += compact(b.queue);
    tie_clocks(b, b.queue.front(), now);
  }
}

bool send(Board& b, const std::vector<BoardWrite>& batch) {
  if (b.setup.line == BOARD_LPT) {
    for (const BoardWrite& w : batch) {
      if (b.give_up.load()) return true;
      if (!lpt_write(b.lpt, w.reg, w.value)) return false;
    }
    return true;
  }
  std::vector<uint8_t> bytes(3 * batch.size());
  for (size_t i = 0; i < batch.size(); i++) board_encode(batch[i], &bytes[3 * i]);
  return serial_send(b.fd, bytes.data(), bytes.size(), b.give_up);
}

void run(Board& b) {
  std::unique_lock<std::mutex> g(b.lock);
  if (b.setup.settle_ms > 0) {
    b.wake.wait_for(g, std::chrono::milliseconds(b.setup.settle_ms), [&] { return b.stop; });
    // What came meanwhile goes out at once, in its order.
    if (!b.queue.empty()) {
      for (BoardWrite& w : b.queue) w.bus_ns = b.queue.back().bus_ns;
      tie_clocks(b, b.queue.back(), Clock::now());
    }
  }
  std::vector<BoardWrite> batch;
  for (;;) {
    if (b.queue.empty()) {
      b.lag_ns.store(0);
      if (b.stop) break;
      b.wake.wait(g);
      continue;
    }
    Clock::time_point now = Clock::now();
    if (!b.tied) tie_clocks(b, b.queue.front(), now);
    Clock::time_point d = due(b, b.queue.front());
    // At the end, what is left goes out at once.
    if (d > now && !b.stop) {
      b.lag_ns.store(0);
      b.wake.wait_until(g, d);
      continue;
    }
    b.lag_ns.store(d < now ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - d).count() : 0);
    // The line is handed no more than its baud carries, so what it cannot
    // carry yet stays in the queue, where it is timed, shown as lag and
    // thinned, rather than in the kernel's buffer.
    if (b.line_free > now && !b.give_up.load()) {
      b.wake.wait_until(g, b.line_free);
      continue;
    }
    batch.clear();
    while (!b.queue.empty() && batch.size() < BATCH && (b.stop || due(b, b.queue.front()) <= now + EARLY)) {
      batch.push_back(b.queue.front());
      b.queue.pop_front();
    }
    if (b.setup.line == BOARD_SERIAL)
      b.line_free = std::max(b.line_free, now) +
                    std::chrono::nanoseconds(int64_t(batch.size()) * 30 * 1000000000 / b.setup.baud);
    b.busy = true;
    g.unlock();
    bool ok = send(b, batch);
    int error = errno;
    g.lock();
    b.busy = false;
    if (!ok) {
      b.failed = true;
      b.failure = "the board at " + b.setup.device + " went away (" + std::strerror(error) +
                  "): nothing more goes to it";
      b.queue.clear();
      break;
    }
    if (b.give_up.load()) break;
  }
  b.lag_ns.store(0);
  b.done = true;
  b.wake.notify_all();
}

void reset(Board& b, const BoardSetup& setup, int card_chips) {
  b.setup = setup;
  b.fd = -1;
  b.card_chips = card_chips;
  b.queue.clear();
  b.stop = b.busy = b.tied = false;
  b.tie_bus = 0;
  b.line_free = Clock::time_point{};
  std::memset(b.held, 0, sizeof b.held);
  std::memset(b.known, 0, sizeof b.known);
  b.taken = b.same = b.dropped = 0;
  b.dropped_told = b.failed = b.failure_told = b.done = false;
  b.failure.clear();
  b.give_up.store(false);
  b.lag_ns.store(0);
}

void start(Board& b) {
  // The duo's chips play as OPL3s (the NEW bit in the second register set),
  // each on its own speaker.
  if (b.setup.duo) {
    push(b, 1, 0x05, 0x01, 0);
    push(b, 3, 0x05, 0x01, 0);
  }
  b.thread = std::thread(run, std::ref(b));
}

}  // namespace

void board_encode(const BoardWrite& w, uint8_t out[3]) {
  out[0] = uint8_t(0x80 | (w.bank & 3) << 2 | w.reg >> 6);
  out[1] = uint8_t((w.reg & 0x3F) << 1 | w.value >> 7);
  out[2] = uint8_t(w.value & 0x7F);
}

bool board_parse(const std::string& text, BoardSetup* setup, std::string* why) {
  *setup = BoardSetup{BOARD_SERIAL, "", BOARD_BAUD, false, BOARD_SETTLE_MS};
  if (text.rfind("lpt:", 0) == 0) {
    setup->line = BOARD_LPT;
    setup->device = text.substr(4);
    setup->settle_ms = 0;
    if (setup->device.empty()) {
      *why = "--opl=lpt: needs a device, /dev/parportN";
      return false;
    }
    return true;
  }
  if (text.rfind("serial:", 0) != 0) {
    *why = "--opl takes serial:DEVICE[,BAUD][,opl2|duo] or lpt:/dev/parportN, not '" + text + "'";
    return false;
  }
  std::string rest = text.substr(7);
  size_t comma = rest.find(',');
  setup->device = rest.substr(0, comma);
  if (setup->device.empty()) {
    *why = "--opl=serial: needs a device";
    return false;
  }
  bool baud_seen = false, kind_seen = false;
  while (comma != std::string::npos) {
    size_t next = rest.find(',', comma + 1);
    std::string item = rest.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
    comma = next;
    if (!kind_seen && (item == "opl2" || item == "duo")) {
      setup->duo = item == "duo";
      kind_seen = true;
      continue;
    }
    if (!baud_seen && !kind_seen && !item.empty() && item.size() < 9 &&
        item.find_first_not_of("0123456789") == std::string::npos && serial_baud_known(std::atoi(item.c_str()))) {
      setup->baud = std::atoi(item.c_str());
      baud_seen = true;
      continue;
    }
    *why = "--opl=serial: takes DEVICE[,BAUD][,opl2|duo], not '" + item +
           "' (baud rates: 1200 2400 4800 9600 19200 38400 57600 115200 230400 460800 500000 576000 921600 1000000 2000000)";
    return false;
  }
  return true;
}

bool board_open(Board& b, const BoardSetup& setup, int card_chips, std::string* why) {
  reset(b, setup, card_chips);
  if (setup.line == BOARD_LPT) {
    int fd = open(setup.device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      *why = setup.device + ": " + std::strerror(errno);
      return false;
    }
    BoardLpt calls = lpt_kernel(fd);
    if (!board_open_lpt(b, setup, card_chips, calls, why)) {
      close(fd);
      return false;
    }
    b.fd = fd;
    return true;
  }
  b.fd = serial_open(setup.device, setup.baud, why);
  if (b.fd < 0) return false;
  start(b);
  return true;
}

bool board_open_lpt(Board& b, const BoardSetup& setup, int card_chips, const BoardLpt& calls, std::string* why) {
  reset(b, setup, card_chips);
  b.lpt = calls;
  if (!lpt_claim(calls)) {
    *why = setup.device + ": the port cannot be claimed (" + std::strerror(errno) + ")";
    return false;
  }
  start(b);
  return true;
}

void board_close(Board& b) {
  if (!b.thread.joinable()) return;
  {
    std::unique_lock<std::mutex> g(b.lock);
    b.stop = true;
    b.wake.notify_all();
    b.wake.wait_for(g, BOARD_CLOSE_WAIT, [&] { return b.done; });
    b.give_up.store(true);
  }
  b.thread.join();
  if (b.setup.line == BOARD_LPT) lpt_release(b.lpt);
  if (b.fd >= 0) close(b.fd);
  b.fd = -1;
}

Board::~Board() { board_close(*this); }

void board_tap(void* data, int chip, uint8_t reg, uint8_t value, uint64_t bus_ns) {
  Board& b = *static_cast<Board*>(data);
  uint8_t bank = 0;
  if (b.setup.duo) {
    bank = uint8_t(chip << 1);
    // Each chip keeps to its speaker; a one-chip card's is heard on both.
    if (reg >= 0xC0 && reg <= 0xC8) value |= b.card_chips == 1 ? 0x30 : chip == 0 ? 0x10 : 0x20;
  } else if (chip != 0) {
    return;
  }
  std::lock_guard<std::mutex> g(b.lock);
  if (b.failed || b.stop) return;
  push(b, bank, reg, value, bus_ns);
  b.wake.notify_one();
}

int64_t board_lag_ms(const Board& b) { return b.lag_ns.load() / 1000000; }

std::string board_lag_text(const Board& b) {
  int64_t ms = board_lag_ms(b);
  if (ms < BOARD_SHOWN_LAG.count()) return std::string();
  return "board " + std::to_string(ms) + " ms behind";
}

bool board_news(Board& b, std::string* line) {
  std::lock_guard<std::mutex> g(b.lock);
  if (b.failed && !b.failure_told) {
    b.failure_told = true;
    *line = b.failure;
    return true;
  }
  if (b.dropped && !b.dropped_told) {
    b.dropped_told = true;
    *line = "the board fell over a second behind: writes that later ones overwrite are left out";
    return true;
  }
  return false;
}
