// The right chip's thread: one job at a time, in one word of state. Either
// side may make a job: the thread when it gets to it first, else the caller
// when it wants the samples. So a thread that no core is free for costs a
// wake-up, never a wait for a core.
#include "pc/cardthread.h"

#include <sched.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

enum : uint32_t {
  IDLE,    // no job; the caller's to give
  POSTED,  // a job given, taken by nobody yet
  TAKEN,   // the thread is making it
  DONE,    // the thread has made it
  STOP,
};

// A wait spins this long before it sleeps: the other side often answers
// within it, and a sleeper's wake-up costs more.
constexpr auto SPIN_FOR = std::chrono::microseconds(4);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

struct CardThread {
  Card* card;
  std::atomic<uint32_t> state{IDLE};
  // Set while a side sleeps on `state`, so that the other wakes it only
  // then: a wake-up is a system call.
  std::atomic<bool> asleep[2] = {false, false};  // the caller, the thread
  // Writes that act before the next job's first sample, in their order: the
  // card acts on its other chip at once.
  std::vector<CardWrite> now;
  // The job, set while the state is IDLE: the right chip's samples from
  // `from` up to `upto`, each of `writes` at its sample, into `right`; and
  // where they go in the frames, a sample every other value (or nowhere).
  uint64_t from = 0, upto = 0;
  std::vector<CardWrite> writes;
  size_t count = 0;
  std::vector<int16_t> right;
  int16_t* frames = nullptr;
  bool given = false;  // a job is given and not yet in the frames
  std::thread thread;
};

namespace {

enum { CALLER, WORKER };

// Sleeps while the state is s; may return early. The kernel's own futex
// where there is one.
void sleep_on(std::atomic<uint32_t>& state, uint32_t s) {
#if defined(__linux__)
  syscall(SYS_futex, &state, FUTEX_WAIT_PRIVATE, s, nullptr, nullptr, 0);
#else
  state.wait(s);
#endif
}

void wake(std::atomic<uint32_t>& state) {
#if defined(__linux__)
  syscall(SYS_futex, &state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
  state.notify_all();
#endif
}

// Sequentially consistent, as `asleep` is: either the sleeper sees the new
// state before it sleeps, or this side sees the sleeper and wakes it.
void set(CardThread& t, uint32_t s, int side) {
  t.state.store(s);
  if (t.asleep[side].load()) wake(t.state);
}

// Waits until `ready` holds of the state; returns the state.
template <class Ready>
uint32_t await(CardThread& t, int side, Ready ready) {
  uint32_t s = t.state.load(std::memory_order_acquire);
  if (ready(s)) return s;
  const auto until = std::chrono::steady_clock::now() + SPIN_FOR;
  for (unsigned spins = 1;; spins++) {
    relax();
    s = t.state.load(std::memory_order_acquire);
    if (ready(s)) return s;
    if (spins % 16 == 0 && std::chrono::steady_clock::now() > until) break;
  }
  t.asleep[side].store(true);
  for (s = t.state.load(); !ready(s); s = t.state.load()) sleep_on(t.state, s);
  t.asleep[side].store(false);
  return s;
}

void make(CardThread& t) {
  card_chip_make(*t.card, 1, t.writes.data(), t.count, t.from, t.upto, t.right.data());
}

void work(CardThread& t) {
  for (;;) {
    uint32_t s = await(t, WORKER, [](uint32_t s) { return s == POSTED || s == STOP; });
    if (s == STOP) return;
    // The caller may have taken the job back meanwhile.
    if (!t.state.compare_exchange_strong(s, TAKEN)) continue;
    make(t);
    set(t, DONE, CALLER);
  }
}

}  // namespace

int card_thread_cpus() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return int(std::thread::hardware_concurrency());
}

void card_thread_start(Card& card) {
  if (card.chips != 2 || card.thread) return;
  CardThread* t = new CardThread;
  t->card = &card;
  t->thread = std::thread(work, std::ref(*t));
  card.thread = t;
}

void card_thread_stop(Card& card) {
  CardThread* t = card.thread;
  if (!t) return;
  card_thread_end(*t);
  // What was to act now still acts before the chip's next sample.
  for (const CardWrite& w : t->now) opl2_write(card.chip[1], w.reg, w.value, w.bus_ns);
  set(*t, STOP, WORKER);
  t->thread.join();
  delete t;
  card.thread = nullptr;
}

void card_thread_now(CardThread& t, const CardWrite& w) { t.now.push_back(w); }

void card_thread_begin(CardThread& t, uint64_t upto, int16_t* frames, bool here) {
  card_thread_end(t);
  CardChip& line = t.card->line[1];
  const size_t most = t.now.size() + line.queue_count;
  if (t.writes.size() < most) t.writes.resize(most);
  // What acts now acts before the first sample, in its order, then the
  // queue's writes up to `upto` at their samples.
  size_t n = 0;
  for (const CardWrite& w : t.now) {
    t.writes[n] = w;
    t.writes[n++].sample = line.made;
  }
  t.now.clear();
  t.count = n + card_chip_take(line, upto, t.writes.data() + n);
  t.from = line.made;
  t.upto = upto;
  line.made = upto;
  if (t.right.size() < upto - t.from) t.right.resize(upto - t.from);
  t.frames = frames;
  t.given = true;
  if (here)
    make(t);
  else
    set(t, POSTED, WORKER);
}

void card_thread_end(CardThread& t) {
  if (!t.given) return;
  t.given = false;
  uint32_t s = POSTED;
  if (t.state.load(std::memory_order_relaxed) == IDLE) {
    // Made by the caller when it was given.
  } else if (t.state.compare_exchange_strong(s, IDLE)) {
    // Not begun: the thread had no core meanwhile, or was still waking.
    make(t);
  } else {
    await(t, CALLER, [](uint32_t s) { return s == DONE; });
    t.state.store(IDLE, std::memory_order_relaxed);
  }
  if (!t.frames) return;
  for (uint64_t i = 0; i < t.upto - t.from; i++) t.frames[2 * i] = t.right[i];
}
