// MIDI byte streams through the decoder into the whole program, among keys
// and waits: notes in every mode, under prompts and during play. When the
// input runs out the PC is switched off.
//
// Each step takes two bytes, a kind and a value:
//   kind 0x00..0x3F   the value is the next MIDI byte (a completed note-on
//                     is delivered to the program)
//   kind 0x40..0x5F   a key of the table below, by the value's low bits
//   kind 0x60..0x7F   the value's character, typed on a US keyboard
//   kind 0x80..0xFF   (value & 3) + 1 timer ticks pass
#include "fuzz.h"
#include "host/host.h"
#include "host/midi/decode.h"
#include "screen/keycodes.h"

namespace {

constexpr uint16_t NAMED[16] = {
    KEY_F5, KEY_F6, KEY_F7, KEY_F8,
    KEY_F1, KEY_F2, KEY_F3, KEY_BACKSPACE,
    KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT,
    KEY_SPACE, KEY_ALT_X, KEY_ENTER, KEY_ESC,
};

// Ticks are bounded so that no input runs long: sound costs time, and a
// note needs no more than a few rows of play around it.
constexpr uint64_t TICKS = 16;

struct Script {
  Pc* pc;
  const uint8_t* data;
  size_t size;
  size_t next;
  fuzz::Ticks ticks;
  MidiDecoder decoder;
};

void wait(void* data, PcWait what) {
  Script& s = *static_cast<Script*>(data);
  if (what == PC_WAIT_TICK) {
    if (!fuzz::spend(s.ticks, 1)) pc_switch_off(*s.pc);
    return;
  }
  while (s.next + 2 <= s.size) {
    uint8_t kind = s.data[s.next], value = s.data[s.next + 1];
    s.next += 2;
    if (kind < 0x40) {
      MidiNoteOn n;
      if (midi_decode(s.decoder, value, &n)) {
        pc_pushnote(*s.pc, PcNote{n.note, n.velocity});
        return;
      }
    } else if (kind < 0x80) {
      uint16_t code = kind < 0x60 ? NAMED[value & 15] : key_of_char(value & 0x7F);
      if (code != 0) {
        pc_pushkey(*s.pc, code);
        return;
      }
    } else {
      fuzz::spend(s.ticks, (value & 3) + 1u);
    }
  }
  pc_switch_off(*s.pc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  Script s{pc.get(), data, size, 0, {pc.get(), TICKS}, {}};
  midi_decode_init(s.decoder);
  pc_init(*pc, CARD_SBPRO, PcHost{wait, &s});
  pc->midi_velocity = size > 0 && (data[0] & 1);
  fuzz::run_editor(*pc);
  return 0;
}
