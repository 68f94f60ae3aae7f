// The sound cards on the port bus.
#include "pc/card.h"

#include <cstring>

#include "pc/pc.h"

namespace {

struct CardModel {
  const char* name;
  CardKind kind;
  int chips;
  uint16_t base;
};

const CardModel CARDS[] = {
    {"none", CARD_NONE, 0, 0},
    {"adlib", CARD_ADLIB, 1, 0},
    {"sbpro", CARD_SBPRO, 2, 0x220},
    {"sbpro240", CARD_SBPRO240, 2, 0x240},
};

// Which chips a port reaches (bit 0 left, bit 1 right), and whether it is
// the index/status port (even) or the data port (odd).
unsigned chips_of(const Card& card, uint16_t port) {
  if (card.chips == 1) return port == 0x388 || port == 0x389 ? 1 : 0;
  if (port == 0x388 || port == 0x389) return 3;
  uint16_t at = port - card.base;
  if (port < card.base) return 0;
  if (at <= 1) return 1;
  if (at <= 3) return 2;
  if (at == 8 || at == 9) return 3;
  return 0;
}

uint8_t card_in(void* dev, uint16_t port, uint64_t bus_ns) {
  Pc& pc = *static_cast<Pc*>(dev);
  Card& card = pc.card;
  unsigned which = chips_of(card, port);
  if (which == 0 || (port & 1)) return 0xFF;
  // Status comes from the left chip wherever both answer.
  return opl2_status(card.chip[(which & 1) ? 0 : 1], bus_ns);
}

void card_out(void* dev, uint16_t port, uint8_t value, uint64_t bus_ns) {
  Pc& pc = *static_cast<Pc*>(dev);
  Card& card = pc.card;
  unsigned which = chips_of(card, port);
  if (which == 0) return;
  if ((port & 1) == 0) {
    for (int c = 0; c < 2; c++)
      if (which & (1u << c)) card.index[c] = value;
    return;
  }
  card_catch_up(pc, pc.sample);
  for (int c = 0; c < 2; c++)
    if (which & (1u << c)) opl2_write(card.chip[c], card.index[c], value, bus_ns);
}

}  // namespace

bool card_parse(const char* name, CardKind* kind) {
  for (const CardModel& c : CARDS)
    if (std::strcmp(c.name, name) == 0) {
      *kind = c.kind;
      return true;
    }
  return false;
}

const char* card_name(CardKind kind) {
  for (const CardModel& c : CARDS)
    if (c.kind == kind) return c.name;
  return "none";
}

void card_install(Pc& pc, CardKind kind) {
  Card& card = pc.card;
  const CardModel* model = &CARDS[0];
  for (const CardModel& c : CARDS)
    if (c.kind == kind) model = &c;
  card.kind = model->kind;
  card.chips = model->chips;
  card.base = model->base;
  for (Opl2& chip : card.chip) opl2_reset(chip);
  card.index[0] = card.index[1] = 0;
  card.made = pc.sample;
  card.out = nullptr;
  card.out_start = pc.sample;
  if (card.chips == 1) {
    pc_attach(pc, PcPortDevice{0x388, 0x389, card_in, card_out, &pc});
  } else if (card.chips == 2) {
    pc_attach(pc, PcPortDevice{card.base, uint16_t(card.base + 0x0F), card_in, card_out, &pc});
    pc_attach(pc, PcPortDevice{0x388, 0x389, card_in, card_out, &pc});
  }
}

void card_catch_up(Pc& pc, uint64_t upto) {
  Card& card = pc.card;
  while (card.made < upto) {
    size_t n = upto - card.made < CARD_CHUNK ? size_t(upto - card.made) : CARD_CHUNK;
    int16_t* frames = card.out ? card.out + 2 * (card.made - card.out_start) : nullptr;
    if (card.chips == 0) {
      if (frames) std::memset(frames, 0, n * 2 * sizeof(int16_t));
    } else {
      opl2_generate(card.chip[0], card.scratch[0], n);
      const int16_t* right = card.scratch[0];
      if (card.chips == 2) {
        opl2_generate(card.chip[1], card.scratch[1], n);
        right = card.scratch[1];
      }
      if (frames)
        for (size_t i = 0; i < n; i++) {
          frames[2 * i] = card.scratch[0][i];
          frames[2 * i + 1] = right[i];
        }
    }
    card.made += n;
  }
}
