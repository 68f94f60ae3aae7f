// Key sequences through the whole program, as the headless host delivers
// them: random keys with play (F5, F6, F7), stop, save (F10) and waits among
// them. When the input runs out the PC is switched off.
//
// Each step takes one byte:
//   0x00..0x1F      (b + 1) * 4 timer ticks pass
//   0x20..0x2F      a key of the table below
//   0x30..0x3F      the key code of the next two bytes
//   others          that character, typed on a US keyboard
#include "fuzz.h"
#include "host/host.h"
#include "screen/keycodes.h"

namespace {

constexpr uint16_t NAMED[16] = {
    KEY_F5, KEY_F6, KEY_F7, KEY_F10,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4,
    KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT,
    KEY_PGUP, KEY_PGDN, KEY_ENTER, KEY_ESC,
};

// Ticks are bounded so that no input runs long: sound costs time. A song
// reads a row every few ticks, so this is some rows of play.
constexpr uint64_t TICKS = 16;

struct Script {
  Pc* pc;
  const uint8_t* data;
  size_t size;
  size_t next;
  fuzz::Ticks ticks;
};

void wait(void* data, PcWait what) {
  Script& s = *static_cast<Script*>(data);
  if (what == PC_WAIT_TICK) {
    if (!fuzz::spend(s.ticks, 1)) pc_switch_off(*s.pc);
    return;
  }
  while (s.next < s.size) {
    uint8_t b = s.data[s.next++];
    uint16_t code = 0;
    if (b < 0x20) {
      fuzz::spend(s.ticks, (b + 1u) * 4);
      continue;
    }
    if (b < 0x30) {
      code = NAMED[b - 0x20];
    } else if (b < 0x40) {
      if (s.next + 2 > s.size) break;
      code = uint16_t(s.data[s.next] | s.data[s.next + 1] << 8);
      s.next += 2;
    } else {
      code = key_of_char(b & 0x7F);
    }
    if (code != 0) {
      pc_pushkey(*s.pc, code);
      return;
    }
  }
  pc_switch_off(*s.pc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<Pc> pc = std::make_unique<Pc>();
  Script s{pc.get(), data, size, 0, {pc.get(), TICKS}};
  pc_init(*pc, CARD_SBPRO, PcHost{wait, &s});
  fuzz::run_editor(*pc);
  return 0;
}
