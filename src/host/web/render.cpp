// The WAV render: the program plays the song (F5) on a PC of its own, in
// virtual time, as fast as the chip allows, and its output is recorded.
//
// Where the song ends is read off the screen, as the user sees it: while it
// plays, the picture is drawn anew at every row and shows the order entry,
// the pattern and the row, so the first time a picture comes back that was
// drawn before, the song repeats from there. Two things shift that moment:
// the screen draws each row a tick before the driver plays it (the screen
// counts from the start of play, the driver reads the song first at the
// first tick); and the picture of the very first row is never drawn (play
// redraws only as it steps on), so when the first picture drawn comes back,
// the song went back to its beginning one row earlier.
#include <unistd.h>

#include <cstring>
#include <unordered_set>

#include "host/web/web.h"
#include "pc/safefile.h"
#include "screen/keycodes.h"

namespace {

constexpr uint64_t RENDER_MAX_FRAMES = uint64_t{WEB_RATE} * 600;  // ten minutes at most
constexpr uint64_t RENDER_STILL_TICKS = 512;  // the slowest tempo steps every 255 ticks
constexpr size_t RENDER_WRITE_FRAMES = 65536;
constexpr size_t WAV_HEADER = 44;

struct Renderer {
  Pc* pc;
  SafeFile out;
  bool playing;              // F5 is given and play has begun
  bool picture_changed;      // a picture was drawn while playing
  uint64_t frames;           // recorded so far
  uint64_t first_picture;    // frames recorded when the first picture was drawn
  std::vector<int16_t> held; // recorded frames not yet written
  uint64_t kept;             // frames written to the file
};

void put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// The header of a 16-bit stereo WAV file at the chip's rate.
void wav_header(uint8_t* h, uint64_t frames) {
  uint32_t data = uint32_t(frames * 4);
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, 2);
  put32(h + 24, WEB_RATE);
  put32(h + 28, WEB_RATE * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, data);
}

void record(void* data, const int16_t* frames, size_t n) {
  Renderer& r = *static_cast<Renderer*>(data);
  r.held.insert(r.held.end(), frames, frames + n * 2);
  r.frames += n;
}

// Writes the held frames except the last `keep_back` (little-endian, as
// WAV has it and as this machine is).
void write_held(Renderer& r, uint64_t keep_back) {
  size_t n = r.held.size() / 2;
  if (n <= keep_back) return;
  size_t put = n - size_t(keep_back);
  safefile_write(r.out, r.held.data(), put * 4);
  r.held.erase(r.held.begin(), r.held.begin() + ptrdiff_t(put * 2));
  r.kept += put;
}

uint64_t picture(Pc& pc) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  pc_cpu_take(pc);
  for (size_t i = 0; i < PC_PAGE_SIZE; i++) h = (h ^ pc.video[i]) * 0x100000001B3ull;
  pc_cpu_give(pc);
  return h;
}

// Plays until the song comes back to a place it has played, the screen
// stands still, or the longest render is reached. The recording begins
// with the driver's first reading of the song, at the first tick: what
// comes before it is the wait for that tick.
void play(Renderer& r) {
  Pc& pc = *r.pc;
  pc_clock_ticks(pc, 1, record, &r);
  const uint64_t lead = r.frames;
  r.held.clear();
  r.frames = 0;
  std::unordered_set<uint64_t> seen;
  uint64_t last = picture(pc), first = 0;
  uint64_t still = 0;
  uint64_t end_back = 0;  // frames cut off the end
  while (r.frames < RENDER_MAX_FRAMES) {
    uint64_t h = picture(pc);
    if (h == last) {
      if (++still >= RENDER_STILL_TICKS) break;
    } else {
      still = 0;
      last = h;
      if (!r.picture_changed) {
        r.picture_changed = true;
        r.first_picture = r.frames;
        first = h;
      }
      if (!seen.insert(h).second) {
        if (h == first) {
          end_back = r.first_picture;
        } else {
          std::vector<int16_t> more(size_t(lead) * 2);
          pc_clock(pc, size_t(lead), more.data());
          record(&r, more.data(), size_t(lead));
        }
        break;
      }
      // Only the last row's worth may be cut: the rest can go.
      if (r.held.size() / 2 > r.first_picture + RENDER_WRITE_FRAMES) write_held(r, r.first_picture);
    }
    pc_clock_ticks(pc, 1, record, &r);
  }
  write_held(r, end_back);
  r.held.clear();
}

void render_wait(void* data, PcWait what) {
  Renderer& r = *static_cast<Renderer*>(data);
  if (what == PC_WAIT_TICK) {
    pc_clock_ticks(*r.pc, 1, r.playing ? record : nullptr, &r);
    return;
  }
  if (!r.playing) {
    r.playing = true;
    pc_pushkey(*r.pc, KEY_F5);
    return;
  }
  play(r);
  pc_switch_off(*r.pc);
}

void render_run(Web& w) {
  WebRender& job = w.render;
  auto pc = std::make_unique<Pc>();
  Renderer r{};
  r.pc = pc.get();
  pc_init(*pc, job.card, PcHost{render_wait, &r});
  uint8_t header[WAV_HEADER];
  wav_header(header, 0);
  bool ok = safefile_open(r.out, job.wav) && safefile_write(r.out, header, WAV_HEADER);
  if (ok) {
    HostOptions o;
    o.card = job.card;
    o.args = {job.song};
    host_run_program(*pc, o);
    // The length is known now: the header is written again over the first.
    wav_header(header, r.kept);
    ok = r.picture_changed && lseek(r.out.fd, 0, SEEK_SET) == 0 && safefile_write(r.out, header, WAV_HEADER);
  }
  job.frames = r.kept;
  if (ok && safefile_commit(r.out)) {
    job.state = WEB_RENDER_DONE;
    return;
  }
  safefile_abandon(r.out);
  if (!r.playing)
    job.why = "the program did not start: " + pc->stdout_text;
  else if (!r.picture_changed)
    job.why = "nothing plays: the order list is empty";
  else
    job.why = std::string("the WAV could not be written: ") + std::strerror(r.out.error);
  job.state = WEB_RENDER_FAILED;
}

}  // namespace

bool web_render_start(Web& w, const std::string& song, const std::string& wav, CardKind card) {
  if (w.render.state == WEB_RENDER_RUNNING) return false;
  if (w.render.thread.joinable()) w.render.thread.join();
  w.render.card = card;
  w.render.song = song;
  w.render.wav = wav;
  w.render.why.clear();
  w.render.frames = 0;
  w.render.state = WEB_RENDER_RUNNING;
  w.render.thread = std::thread(render_run, std::ref(w));
  return true;
}

int web_render_poll(Web& w) {
  int state = w.render.state;
  if (state != WEB_RENDER_RUNNING && w.render.thread.joinable()) w.render.thread.join();
  return state;
}
