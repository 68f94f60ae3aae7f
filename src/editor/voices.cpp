// Mute and solo: which voices the card leaves out of its mix. Nothing of
// the song or of what the driver writes changes, so a note that sounds on
// a muted voice is heard again as soon as the voice comes back.
#include "editor/vordane.h"
#include "screen/keycodes.h"

namespace {

constexpr uint32_t ALLVOICES = (1u << 18) - 1;

}  // namespace

bool voicekey(Vordane& v, uint16_t key) {
  uint8_t cv = uint8_t(v.CV % 18);
  if (key == KEY_ALT_M)
    v.MUTE ^= 1u << cv;
  else if (key == KEY_ALT_T)
    v.SOLO = v.SOLO == cv ? 0xFF : cv;
  else
    return false;
  // The mutes stay as they were under a solo and count again when it ends.
  v.SILENT = v.SOLO != 0xFF ? ALLVOICES & ~(1u << v.SOLO) : v.MUTE;
  card_silence(v.pc->card, v.SILENT);
  // The bank browser covers the pattern view; during play the tracer's
  // cursor is on it in every mode.
  if (v.ALP == 1) {
    putpat(v);
    if (v.ACP == 1 || v.bmus.ALLOWI) putpatc(v);
  }
  return true;
}
