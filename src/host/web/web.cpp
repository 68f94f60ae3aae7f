// The program's thread and its waits, keys from the page, the screen copy.
#include "host/web/web.h"

#include <chrono>
#include <cstring>

namespace {

// The program waits for a key: a key of the test interface is delivered
// now, one for each read; otherwise the thread sleeps until the page gives
// a key or switches the PC off, or a quarter of a second has passed: the
// program's key read comes back to it now and then (its autosave).
void wait_key(Web& w) {
  web_copy_screen(w);  // the screen as the program leaves it to wait
  std::unique_lock<std::mutex> g(w.lock);
  for (;;) {
    if (w.script_next < w.script.size()) {
      uint16_t code = w.script[w.script_next++];
      if (w.script_next == w.script.size()) {
        w.script.clear();
        w.script_next = 0;
      }
      w.waiting = false;
      g.unlock();
      pc_pushkey(*w.pc, code);
      return;
    }
    if (w.off || pc_key_waiting(*w.pc) || pc_asks(*w.pc) != 0) {
      w.waiting = false;
      return;
    }
    w.waiting = true;
    if (w.wake.wait_for(g, std::chrono::milliseconds(250)) == std::cv_status::timeout) {
      w.waiting = false;
      return;
    }
  }
}

void wait(void* data, PcWait what) {
  Web& w = *static_cast<Web*>(data);
  if (what == PC_WAIT_KEY)
    wait_key(w);
  else
    pc_wait_threaded(*w.pc, what);
}

void run_program(Web& w) {
  int code = host_run_program(*w.pc, w.o);
  std::lock_guard<std::mutex> g(w.lock);
  w.code = code;
  w.last_words = w.pc->stdout_text;
  w.ended = true;
  w.waiting = false;
}

}  // namespace

void web_init(Web& w) {
  w.script_next = 0;
  w.waiting = false;
  w.off = false;
  w.ended = true;  // nothing runs yet
  w.code = 0;
  w.stop = false;
  w.audio = false;
  w.ahead = WEB_RING_AHEAD;
  w.ring.written = 0;
  w.ring.played = 0;
  std::memset(w.ring.frames, 0, sizeof w.ring.frames);
  std::memset(w.screen, 0, sizeof w.screen);
  std::memset(w.shown, 0, sizeof w.shown);
  w.screen_count = 0;
  w.shown_count = 0;
  w.render.state = WEB_RENDER_NONE;
  w.render.frames = 0;
}

void web_start(Web& w, const std::string& song, CardKind card) {
  w.o = HostOptions{};
  w.o.ui = "web";
  w.o.card = card;
  w.o.audio = true;
  w.o.args = {song};
  w.o.notes_by_place = w.notes_by_place;
  {
    std::lock_guard<std::mutex> g(w.lock);
    w.script.clear();
    w.script_next = 0;
    w.waiting = false;
    w.off = false;
    w.ended = false;
    w.code = 0;
    w.last_words.clear();
  }
  w.pc = std::make_unique<Pc>();
  pc_init(*w.pc, card, PcHost{wait, &w});
  w.pc->other_writers = "in another tab";
  w.stop = false;
  w.program = std::thread(run_program, std::ref(w));
  w.clock = std::thread(web_clock_run, std::ref(w));
}

void web_key(Web& w, uint16_t code, uint8_t place) {
  if (w.pc == nullptr) return;
  pc_pushkey_at(*w.pc, code, place);
  std::lock_guard<std::mutex> g(w.lock);
  w.wake.notify_all();
}

void web_ask(Web& w, int what) {
  if (w.pc == nullptr) return;
  pc_ask(*w.pc, what);
  std::lock_guard<std::mutex> g(w.lock);
  w.wake.notify_all();
}

bool web_take_answer(Web& w, int what) {
  return w.pc != nullptr && pc_take_answer(*w.pc, what, &w.answer);
}

void web_script(Web& w, const uint16_t* codes, size_t n) {
  std::lock_guard<std::mutex> g(w.lock);
  if (w.ended) return;
  w.script.insert(w.script.end(), codes, codes + n);
  w.wake.notify_all();
}

bool web_busy(Web& w) {
  std::lock_guard<std::mutex> g(w.lock);
  if (w.ended) return false;
  return w.script_next < w.script.size() || !w.waiting || pc_key_waiting(*w.pc);
}

bool web_ended(Web& w) {
  std::lock_guard<std::mutex> g(w.lock);
  return w.ended;
}

void web_switch_off(Web& w) {
  if (w.pc == nullptr) return;
  pc_switch_off(*w.pc);
  std::lock_guard<std::mutex> g(w.lock);
  w.off = true;
  w.wake.notify_all();
}

void web_finish(Web& w) {
  w.stop = true;
  if (w.clock.joinable()) w.clock.join();
  if (w.program.joinable()) w.program.join();
}

void web_copy_screen(Web& w) {
  Pc& pc = *w.pc;
  pc_cpu_take(pc);
  {
    std::lock_guard<std::mutex> g(w.screen_lock);
    if (std::memcmp(w.screen, pc.video, PC_PAGE_SIZE) != 0) {
      std::memcpy(w.screen, pc.video, PC_PAGE_SIZE);
      w.screen_count++;
    }
  }
  pc_cpu_give(pc);
}

bool web_take_screen(Web& w) {
  std::lock_guard<std::mutex> g(w.screen_lock);
  if (w.shown_count == w.screen_count) return false;
  std::memcpy(w.shown, w.screen, PC_PAGE_SIZE);
  w.shown_count = w.screen_count;
  return true;
}

const std::string& web_dump(Web& w) {
  std::lock_guard<std::mutex> g(w.screen_lock);
  w.dump = screen_dump_page(w.screen);
  return w.dump;
}
