// The right chip's thread: a job at a time, handed over through two counts.
#include "pc/cardthread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A count one side raises and the other waits for: first spinning, for as
// long as the other side takes while a render runs, then asleep.
struct Signal {
  std::atomic<uint32_t> count{0};
  std::atomic<bool> asleep{false};
  std::mutex lock;
  std::condition_variable wake;
};

// How long a wait spins before it sleeps.
constexpr auto SPIN_FOR = std::chrono::milliseconds(2);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

void raise(Signal& s) {
  // Sequentially consistent, as `asleep` is: either the sleeper sees the
  // count, or this side sees the sleeper and wakes it.
  s.count.fetch_add(1);
  if (s.asleep.load()) {
    std::lock_guard<std::mutex> g(s.lock);
    s.wake.notify_one();
  }
}

void await(Signal& s, uint32_t count) {
  auto until = std::chrono::steady_clock::now() + SPIN_FOR;
  for (unsigned spins = 1;; spins++) {
    if (s.count.load(std::memory_order_acquire) == count) return;
    relax();
    if (spins % 256 == 0 && std::chrono::steady_clock::now() > until) break;
  }
  std::unique_lock<std::mutex> g(s.lock);
  s.asleep.store(true);
  while (s.count.load() != count) s.wake.wait(g);
  s.asleep.store(false);
}

}  // namespace

struct CardThread {
  Card* card;
  Signal asked;  // jobs given
  Signal done;   // jobs finished
  // The job, set before `asked` is raised: the right chip's samples up to
  // `upto`, into `right`; or, with `stop`, the end.
  uint64_t upto = 0;
  bool stop = false;
  std::vector<int16_t> right;
  std::thread thread;
};

namespace {

void work(CardThread& t) {
  for (uint32_t job = 1;; job++) {
    await(t.asked, job);
    if (t.stop) return;
    card_chip_catch_up(*t.card, 1, t.upto, t.right.data());
    raise(t.done);
  }
}

}  // namespace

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
  t->stop = true;
  raise(t->asked);
  t->thread.join();
  delete t;
  card.thread = nullptr;
}

void card_thread_begin(CardThread& t, uint64_t upto) {
  uint64_t n = upto - t.card->line[1].made;
  if (t.right.size() < n) t.right.resize(n);
  t.upto = upto;
  raise(t.asked);
}

const int16_t* card_thread_end(CardThread& t) {
  await(t.done, t.asked.count.load(std::memory_order_relaxed));
  return t.right.data();
}
