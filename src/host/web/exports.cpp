// What the page calls: the host's functions in C, on a host the page made.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "host/web/keymap.h"
#include "host/web/web.h"

extern "C" {

// A host keeping its files in `dir` (the folder the page keeps in the
// browser's storage): the bank, and the editor's folders below it.
EMSCRIPTEN_KEEPALIVE Web* page_new(const char* dir) {
  setenv("VORDANE_DIR", dir, 1);
  Web* w = new Web;
  web_init(*w);
  return w;
}

// Starts the program on the song file `song`; `card` as --card takes it.
EMSCRIPTEN_KEEPALIVE int page_start(Web* w, const char* song, const char* card) {
  CardKind kind;
  if (!card_parse(card, &kind)) return 0;
  web_start(*w, song, kind);
  return 1;
}

// The key's code, its place (web_key_place) above it: page_key takes both.
EMSCRIPTEN_KEEPALIVE int page_key_of(const char* key, const char* code, int mods) {
  uint16_t k = web_bios_key(key, code, unsigned(mods));
  return k ? k | web_key_place(code, unsigned(mods)) << 16 : 0;
}
EMSCRIPTEN_KEEPALIVE void page_key(Web* w, int code) { web_key(*w, uint16_t(code), uint8_t(code >> 16)); }
// --note-keys=position for the programs started from now on.
EMSCRIPTEN_KEEPALIVE void page_note_keys(Web* w, int by_place) { w->notes_by_place = by_place != 0; }
EMSCRIPTEN_KEEPALIVE void page_script(Web* w, const uint16_t* codes, int n) { web_script(*w, codes, size_t(n)); }
EMSCRIPTEN_KEEPALIVE int page_busy(Web* w) { return web_busy(*w); }
EMSCRIPTEN_KEEPALIVE int page_ended(Web* w) { return web_ended(*w); }
EMSCRIPTEN_KEEPALIVE void page_switch_off(Web* w) { web_switch_off(*w); }
EMSCRIPTEN_KEEPALIVE void page_finish(Web* w) { web_finish(*w); }

EMSCRIPTEN_KEEPALIVE void page_ask(Web* w, int what) { web_ask(*w, what); }
EMSCRIPTEN_KEEPALIVE int page_take_answer(Web* w, int what) { return web_take_answer(*w, what); }
EMSCRIPTEN_KEEPALIVE const uint8_t* page_answer_bytes(Web* w) { return w->answer.bytes.data(); }
EMSCRIPTEN_KEEPALIVE int page_answer_size(Web* w) { return int(w->answer.bytes.size()); }
EMSCRIPTEN_KEEPALIVE const char* page_answer_path(Web* w) { return w->answer.path.c_str(); }

// Valid once the program has ended.
EMSCRIPTEN_KEEPALIVE const char* page_last_words(Web* w) { return w->last_words.c_str(); }

EMSCRIPTEN_KEEPALIVE int page_take_screen(Web* w) { return web_take_screen(*w); }
EMSCRIPTEN_KEEPALIVE const uint8_t* page_screen(Web* w) { return w->shown; }
EMSCRIPTEN_KEEPALIVE const char* page_dump(Web* w) { return web_dump(*w).c_str(); }

EMSCRIPTEN_KEEPALIVE void page_audio(Web* w, int playing) { w->audio = playing != 0; }
EMSCRIPTEN_KEEPALIVE WebRing* page_ring(Web* w) { return &w->ring; }
EMSCRIPTEN_KEEPALIVE int page_ring_frames() { return int(WEB_RING_FRAMES); }
EMSCRIPTEN_KEEPALIVE int page_rate() { return WEB_RATE; }
// How far ahead the ring is kept, for measuring (bench/web_ring.py).
EMSCRIPTEN_KEEPALIVE void page_ahead(Web* w, int frames) {
  w->ahead = std::clamp<uint64_t>(uint64_t(std::max(frames, 0)), 128, WEB_RING_FRAMES - WEB_CLOCK_BLOCK);
}

EMSCRIPTEN_KEEPALIVE int page_render(Web* w, const char* song, const char* wav) {
  return web_render_start(*w, song, wav, w->o.card);
}
EMSCRIPTEN_KEEPALIVE int page_render_poll(Web* w) { return web_render_poll(*w); }
EMSCRIPTEN_KEEPALIVE const char* page_render_why(Web* w) { return w->render.why.c_str(); }
EMSCRIPTEN_KEEPALIVE double page_render_frames(Web* w) { return double(w->render.frames); }

}  // extern "C"
