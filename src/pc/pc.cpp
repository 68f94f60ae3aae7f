// The PC's processor lock, port bus, interrupt vectors, keyboard buffer, MIDI
// note queue and power switch.
#include "pc/pc.h"

#include <errno.h>  // program_invocation_short_name

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/timer.h"

namespace {

// The BIOS's own INT 08h handler, as far as the program can tell: it counts
// the tick, raises the user tick INT 1Ch and ends the interrupt.
void bios_timer(void* data) {
  Pc& pc = *static_cast<Pc*>(data);
  pc_int(pc, 0x1C);
  pc_outp(pc, 0x20, 0x20);
}

void iret(void*) {}

uint8_t pic_in(void*, uint16_t, uint64_t) { return 0x00; }

void pic_out(void* dev, uint16_t port, uint8_t value, uint64_t) {
  Pc& pc = *static_cast<Pc*>(dev);
  if (port == 0x20 && value == 0x20) {
    pc.irq0_in_service = false;
    pc.eoi_count++;
  }
}

// CRT controller, index port 0x3D4 and data port 0x3D5.
uint8_t crtc_in(void* dev, uint16_t port, uint64_t) {
  Pc& pc = *static_cast<Pc*>(dev);
  return port == 0x3D4 ? pc.crtc_index : pc.crtc[pc.crtc_index & 31];
}

void crtc_out(void* dev, uint16_t port, uint8_t value, uint64_t) {
  Pc& pc = *static_cast<Pc*>(dev);
  if (port == 0x3D4)
    pc.crtc_index = value;
  else
    pc.crtc[pc.crtc_index & 31] = value;
}

}  // namespace

void pc_init(Pc& pc, CardKind card, PcHost host) {
  for (size_t i = 0; i < PC_VIDEO_SIZE; i += 2) {
    pc.video[i] = 0x20;
    pc.video[i + 1] = 0x07;
  }
  pc.has_screen = true;
  pc.font8x8 = false;
  pc.bright_back = false;
  pc.text_mode3 = false;
  pc.crtc_index = 0;
  std::memset(pc.crtc, 0, sizeof pc.crtc);
  pc.crtc[0x09] = 0x0F;  // 16 scan lines a character: 25 rows

  pc.key_head = 0;
  pc.key_count = 0;
  pc.key_place = 0;
  pc.keys_in = 0;
  pc.note_head = 0;
  pc.note_count = 0;
  pc.midi_velocity = false;
  pc.notes_by_place = false;

  pc.irq0_in_service = false;
  pc.ticks = 0;
  pc.eoi_count = 0;
  pc.sample = 0;
  pc.bus_ns = 0;
  timer_init(pc);

  for (PcVector& v : pc.vectors) v = PcVector{iret, nullptr};
  pc.vectors[0x08] = PcVector{bios_timer, &pc};

  pc.device_count = 0;
  pc.bus_last = 0;
  pc.recorder = nullptr;
  pc.card.tap = nullptr;
  pc.cpu_next = 0;
  pc.cpu_serving = 0;
  pc.clock_waits = nullptr;
  pc.power_off = false;
  pc.off_request = false;
  pc.host = host;
  pc.key_wait = false;
  pc.top_row_held = false;
  pc.host_key_count = 0;

  pc.stdout_text.clear();
  for (PcFile& f : pc.files) f.fd = -1;
  pc.dos_error = 0;
  pc.sync_files = true;
  pc.exe_path.clear();

  pc_attach(pc, PcPortDevice{0x20, 0x21, pic_in, pic_out, &pc});
  pc_attach(pc, PcPortDevice{0x3D4, 0x3D5, crtc_in, crtc_out, &pc});
  timer_attach(pc);
  card_install(pc, card);
}

void pc_cpu_take(Pc& pc) {
  std::unique_lock<std::mutex> g(pc.cpu_lock);
  uint64_t ticket = pc.cpu_next++;
  pc.cpu_free.wait(g, [&] { return pc.cpu_serving == ticket; });
}

void pc_cpu_give(Pc& pc) {
  {
    std::lock_guard<std::mutex> g(pc.cpu_lock);
    if (pc.cpu_serving == pc.cpu_next) {
#ifdef __GLIBC__
      const char* program = program_invocation_short_name;
#else
      const char* program = "vordane";
#endif
      std::fprintf(stderr, "%s: the CPU was given up by code that did not hold it\n", program);
      std::abort();
    }
    pc.cpu_serving++;
  }
  pc.cpu_free.notify_all();
}

bool pc_cpu_wanted(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.cpu_lock);
  return pc.cpu_next - pc.cpu_serving > 1;
}

void pc_disk_wait(Pc& pc) { pc_cpu_give(pc); }
void pc_disk_done(Pc& pc) { pc_cpu_take(pc); }

void pc_attach(Pc& pc, PcPortDevice dev) {
  if (pc.device_count < PC_PORT_DEVICES) pc.devices[pc.device_count++] = dev;
}

// The devices' ranges never overlap. Accesses come in runs to one device
// (the driver reads the sound card's status 42 times a register write), so
// the device of the last access is looked at first.
static PcPortDevice* find_device(Pc& pc, uint16_t port) {
  if (pc.bus_last < pc.device_count) {
    PcPortDevice& last = pc.devices[pc.bus_last];
    if (port >= last.first && port <= last.last) return &last;
  }
  for (size_t i = 0; i < pc.device_count; i++)
    if (port >= pc.devices[i].first && port <= pc.devices[i].last) {
      pc.bus_last = i;
      return &pc.devices[i];
    }
  return nullptr;
}

// Out of the way of the accesses themselves, which the driver makes 44 of a
// register write.
[[gnu::noinline]] static void record(Pc& pc, uint16_t port, uint8_t value, bool write) {
  pc.recorder->push_back(PcBusRecord{pc.sample, pc.bus_ns, port, value, write});
}

uint8_t pc_inp(Pc& pc, uint16_t port) {
  pc.bus_ns += PC_BUS_ACCESS_NS;
  PcPortDevice* dev = find_device(pc, port);
  uint8_t value = dev ? dev->in(dev->dev, port, pc.bus_ns) : 0xFF;
  if (pc.recorder) record(pc, port, value, false);
  return value;
}

void pc_outp(Pc& pc, uint16_t port, uint8_t value) {
  pc.bus_ns += PC_BUS_ACCESS_NS;
  if (pc.recorder) record(pc, port, value, true);
  if (PcPortDevice* dev = find_device(pc, port)) dev->out(dev->dev, port, value, pc.bus_ns);
}

void pc_delay(Pc& pc, uint32_t count) { pc.bus_ns += uint64_t{count} * PC_DELAY_LOOP_NS; }

PcVector pc_getvect(Pc& pc, uint8_t n) { return pc.vectors[n]; }
void pc_setvect(Pc& pc, uint8_t n, PcVector v) { pc.vectors[n] = v; }
void pc_int(Pc& pc, uint8_t n) { pc.vectors[n].handler(pc.vectors[n].data); }

bool pc_pushkey(Pc& pc, uint16_t code) { return pc_pushkey_at(pc, code, 0); }

bool pc_pushkey_at(Pc& pc, uint16_t code, uint8_t place) {
  {
    std::lock_guard<std::mutex> g(pc.key_lock);
    if (pc.key_count == PC_KEY_BUFFER) return false;  // the BIOS beeps
    size_t at = (pc.key_head + pc.key_count) % PC_KEY_BUFFER;
    pc.keys[at] = code;
    pc.places[at] = place;
    pc.key_count++;
    pc.keys_in++;
  }
  pc.key_wake.notify_all();
  return true;
}

bool pc_key_waiting(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  return pc.key_count > 0;
}

static bool push_beside(Pc& pc, PcNote note, bool clicked, PcClick click) {
  {
    std::lock_guard<std::mutex> g(pc.key_lock);
    if (pc.note_count == PC_NOTE_BUFFER) return false;
    size_t at = (pc.note_head + pc.note_count) % PC_NOTE_BUFFER;
    pc.notes[at] = note;
    pc.note_clicked[at] = clicked;
    pc.clicks[at] = click;
    pc.note_keys[at] = pc.keys_in;
    pc.note_count++;
  }
  pc.key_wake.notify_all();
  return true;
}

bool pc_pushnote(Pc& pc, PcNote note) { return push_beside(pc, note, false, PcClick{}); }

bool pc_pushclick(Pc& pc, PcClick click) { return push_beside(pc, PcNote{0, 0}, true, click); }

// Under key_lock. The note at the head came before the next key in the
// buffer (or before any key still to come).
static bool note_first(const Pc& pc) {
  return pc.note_count > 0 && pc.note_keys[pc.note_head] <= pc.keys_in - pc.key_count;
}

static PcNote take_note(Pc& pc) {
  PcNote n = pc.notes[pc.note_head];
  pc.note_head = (pc.note_head + 1) % PC_NOTE_BUFFER;
  pc.note_count--;
  return n;
}

static uint16_t take_key(Pc& pc) {
  uint16_t code = pc.keys[pc.key_head];
  pc.key_place = pc.places[pc.key_head];
  pc.key_head = (pc.key_head + 1) % PC_KEY_BUFFER;
  pc.key_count--;
  return code;
}

// The key read: the notes before the next key are dropped, whether a key is
// there yet or not.
static bool pop_key(Pc& pc, uint16_t* code) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  while (note_first(pc)) take_note(pc);
  if (pc.key_count == 0) return false;
  *code = take_key(pc);
  return true;
}

static bool pop_input(Pc& pc, PcInput* in) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  if (note_first(pc)) {
    bool clicked = pc.note_clicked[pc.note_head];
    PcClick click = pc.clicks[pc.note_head];
    *in = PcInput{!clicked, 0, take_note(pc), clicked, click};
    pc.key_place = 0;
    return true;
  }
  if (pc.key_count == 0) return false;
  *in = PcInput{false, take_key(pc), PcNote{0, 0}};
  return true;
}

static bool is_off(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  return pc.power_off;
}

// Before a read takes a key or a note: taking the CPU again queues behind
// whoever waits for it.
static void step_aside(Pc& pc) {
  if (pc_cpu_wanted(pc)) {
    pc_cpu_give(pc);
    pc_cpu_take(pc);
  }
}

// The host's wait for a key, the CPU given up meanwhile.
static void wait_for_key(Pc& pc) {
  pc.key_wait = true;
  pc_cpu_give(pc);
  pc.host.wait(pc.host.host, PC_WAIT_KEY);
  pc_cpu_take(pc);
  pc.key_wait = false;
}

uint16_t pc_readkey(Pc& pc) {
  step_aside(pc);
  for (;;) {
    if (is_off(pc)) throw PcPowerOff{};
    uint16_t code;
    if (pop_key(pc, &code)) return code;
    wait_for_key(pc);
  }
}

PcInput pc_readinput(Pc& pc) {
  step_aside(pc);
  for (;;) {
    if (is_off(pc)) throw PcPowerOff{};
    PcInput in;
    if (pop_input(pc, &in)) return in;
    wait_for_key(pc);
  }
}

void pc_wait_tick(Pc& pc) {
  if (is_off(pc)) throw PcPowerOff{};
  uint64_t seen = pc.ticks;
  while (pc.ticks == seen) {
    pc_cpu_give(pc);
    pc.host.wait(pc.host.host, PC_WAIT_TICK);
    pc_cpu_take(pc);
    if (is_off(pc)) throw PcPowerOff{};
  }
}

// One wait of the host at most, for a key (the notes before it dropped) or
// for a key or a note.
static bool read_once(Pc& pc, bool notes, PcInput* in) {
  auto take = [&] {
    if (notes) return pop_input(pc, in);
    *in = PcInput{false, 0, PcNote{0, 0}};
    return pop_key(pc, &in->key);
  };
  step_aside(pc);
  if (is_off(pc)) throw PcPowerOff{};
  if (take()) return true;
  if (pc_off_requested(pc) || pc_asks(pc) != 0) return false;
  wait_for_key(pc);
  if (is_off(pc)) throw PcPowerOff{};
  return take();
}

bool pc_readkey_wait(Pc& pc, uint16_t* code) {
  PcInput in;
  if (!read_once(pc, false, &in)) return false;
  *code = in.key;
  return true;
}

bool pc_readinput_wait(Pc& pc, PcInput* in) { return read_once(pc, true, in); }

void pc_request_off(Pc& pc) {
  {
    std::lock_guard<std::mutex> g(pc.key_lock);
    pc.off_request = true;
  }
  pc.key_wake.notify_all();
}

bool pc_off_requested(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  return pc.off_request;
}

void pc_ask(Pc& pc, int what) {
  {
    std::lock_guard<std::mutex> g(pc.key_lock);
    pc.asks |= what;
  }
  pc.key_wake.notify_all();
}

int pc_asks(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  return pc.asks;
}

int pc_take_asks(Pc& pc) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  int a = pc.asks;
  pc.asks = 0;
  return a;
}

void pc_answer(Pc& pc, PcAnswer a) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  std::erase_if(pc.answers, [&](const PcAnswer& old) { return old.what == a.what; });
  pc.answers.push_back(std::move(a));
}

bool pc_take_answer(Pc& pc, int what, PcAnswer* a) {
  std::lock_guard<std::mutex> g(pc.key_lock);
  for (auto i = pc.answers.begin(); i != pc.answers.end(); ++i)
    if (i->what == what) {
      *a = std::move(*i);
      pc.answers.erase(i);
      return true;
    }
  return false;
}

void pc_switch_off(Pc& pc) {
  {
    std::lock_guard<std::mutex> g(pc.key_lock);
    pc.power_off = true;
  }
  pc.key_wake.notify_all();
  pc.tick_wake.notify_all();
}

void pc_wait_threaded(Pc& pc, PcWait what) {
  std::unique_lock<std::mutex> g(pc.key_lock);
  if (what == PC_WAIT_KEY) {
    pc.key_wake.wait_for(g, std::chrono::milliseconds(250), [&] {
      return pc.power_off || pc.off_request || pc.asks != 0 || pc.key_count > 0 || pc.note_count > 0;
    });
  } else {
    // The clock notifies after every tick; the caller checks the tick count
    // again, so a wake-up missed between its check and this wait costs at
    // most this short sleep.
    pc.tick_wake.wait_for(g, std::chrono::milliseconds(2));
  }
}

void pc_video_init50(Pc& pc) {
  pc.font8x8 = true;
  pc.bright_back = true;
}

void pc_video_mode3(Pc& pc) {
  pc.font8x8 = false;
  pc.bright_back = false;
  pc.text_mode3 = true;
  pc.crtc[0x09] = 0x0F;
  for (size_t i = 0; i < PC_PAGE_SIZE; i += 2) {
    pc.video[i] = 0x20;
    pc.video[i + 1] = 0x07;
  }
}

void pc_host_key(Pc& pc, const char* keys, const char* what) {
  if (pc.host_key_count < PC_HOST_KEYS) pc.host_keys[pc.host_key_count++] = Pc::HostKey{keys, what};
}
