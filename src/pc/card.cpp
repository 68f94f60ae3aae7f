// The sound cards on the port bus.
#include "pc/card.h"

#include <algorithm>
#include <cstring>

#include "pc/cardthread.h"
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

// The chip whose status a read answers with, by the port's last hex digit
// (the card's ranges are base..base+15 and 0x388..0x389): base+0 the left,
// base+2 the right, base+8 and 0x388, where both chips sit, the left; data
// ports and unused ones nothing. The driver reads status 42 times a
// register write.
constexpr int8_t STATUS_CHIP[16] = {0, -1, 1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1};

uint8_t card_in(void* dev, uint16_t port, uint64_t bus_ns) {
  Card& card = static_cast<Pc*>(dev)->card;
  int c = STATUS_CHIP[port & 0x0F];
  if (c < 0 || c >= card.chips) return 0xFF;
  return opl2_timers_status(card.timers[c], bus_ns);
}

void pop(CardChip& line) {
  line.queue_head = (line.queue_head + 1) % CARD_QUEUE;
  line.queue_count--;
}

// A write acts on its chip now: before the next sample the chip makes. The
// right chip is the card's thread's while it has one.
void act(Card& card, int c, const CardWrite& w) {
  if (c == 1 && card.thread)
    card_thread_now(*card.thread, w);
  else
    opl2_write(card.chip[c], w.reg, w.value, w.bus_ns);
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
  for (int c = 0; c < 2; c++) {
    if (!(which & (1u << c))) continue;
    CardChip& line = card.line[c];
    CardWrite w{opl2_sample_at(bus_ns), bus_ns, card.index[c], value};
    if (card.tap) card.tap(card.tap_data, c, w.reg, w.value, bus_ns);
    if (w.reg >= 0x02 && w.reg <= 0x04) opl2_timers_write(card.timers[c], w.reg, w.value, w.sample);
    if (line.queue_count == 0 && w.sample <= line.made) {
      act(card, c, w);
      continue;
    }
    if (line.queue_count == CARD_QUEUE) card_catch_up(pc, pc.sample);  // when the clock runs ahead
    if (line.queue_count == CARD_QUEUE) {
      // Far more writes ahead of the machine than any program makes: the
      // oldest acts now rather than being lost.
      act(card, c, line.queue[line.queue_head]);
      pop(line);
    }
    line.queue[(line.queue_head + line.queue_count) % CARD_QUEUE] = w;
    line.queue_count++;
  }
}

int16_t clip(int32_t x) { return int16_t(x > 32767 ? 32767 : x < -32768 ? -32768 : x); }

// n samples of chip c with its channels apart: the mix of those not left
// out, as the chip would mix them, and each voice's part where the clock
// wants it, on the speaker(s) of the chip.
void generate_apart(Card& card, int c, size_t n, uint64_t at, bool both_channels) {
  int16_t* parts[9];
  for (int k = 0; k < 9; k++) parts[k] = card.parts[c][k];
  opl2_generate_parts(card.chip[c], parts, n);
  int16_t* mono = card.scratch[c];
  const unsigned heard = ~unsigned(card.silent[c]) & 0x1FF;
  int32_t sum[CARD_CHUNK];
  std::fill_n(sum, n, 0);
  for (int k = 0; k < 9; k++)
    if (heard >> k & 1)
      for (size_t i = 0; i < n; i++) sum[i] += parts[k][i];
  for (size_t i = 0; i < n; i++) mono[i] = clip(sum[i]);
  if (!card.voices) return;
  int16_t* frames = card.voices + CARD_VOICE_VALUES * (at - card.out_start);
  for (int k = 0; k < 9; k++) {
    int v = card.chan_voice[c][k];
    if (v < 0) continue;
    int16_t* to = frames + 2 * v + c;
    for (size_t i = 0; i < n; i++) {
      to[i * CARD_VOICE_VALUES] = parts[k][i];
      if (both_channels) to[i * CARD_VOICE_VALUES + 1] = parts[k][i];
    }
  }
}

// The writes a chip's samples are made from: the card's queue of the chip,
// or the list a job of the card's thread took from it.
struct RingWrites {
  CardChip& line;
  bool any() const { return line.queue_count != 0; }
  const CardWrite& front() const { return line.queue[line.queue_head]; }
  void next() { pop(line); }
};
struct ListWrites {
  const CardWrite* at;
  const CardWrite* end;
  bool any() const { return at != end; }
  const CardWrite& front() const { return *at; }
  void next() { at++; }
};

// Makes chip c's samples from `made` up to `upto`, each write acting at its
// sample, into the frames' channel(s) when there are frames, or into `to`
// (a sample each) when it is given.
template <class Writes>
void make_chip(Card& card, int c, Writes writes, uint64_t& made, uint64_t upto, bool both_channels, int16_t* to) {
  for (;;) {
    while (writes.any() && writes.front().sample <= made) {
      const CardWrite& w = writes.front();
      opl2_write(card.chip[c], w.reg, w.value, w.bus_ns);
      writes.next();
    }
    if (made >= upto) return;
    uint64_t until = upto;
    if (writes.any() && writes.front().sample < until) until = writes.front().sample;
    size_t n = until - made < CARD_CHUNK ? size_t(until - made) : CARD_CHUNK;
    int16_t* mono = card.scratch[c];
    // Nobody asks for the channels apart: the chip mixes them itself.
    if (card.silent[c] == 0 && !card.voices)
      opl2_generate(card.chip[c], mono, n);
    else
      generate_apart(card, c, n, made, both_channels);
    if (to) {
      std::memcpy(to, mono, n * sizeof *to);
      to += n;
    } else if (card.out) {
      int16_t* frames = card.out + 2 * (made - card.out_start);
      for (size_t i = 0; i < n; i++) {
        frames[2 * i + c] = mono[i];
        if (both_channels) frames[2 * i + 1] = mono[i];
      }
    }
    made += n;
  }
}

void catch_up_chip(Card& card, int c, uint64_t upto, bool both_channels) {
  make_chip(card, c, RingWrites{card.line[c]}, card.line[c].made, upto, both_channels, nullptr);
}

// Below this many samples the second thread costs more than it saves.
constexpr uint64_t CARD_THREAD_LEAST = 64;

// Both chips at once: the right one on the card's thread, which makes its
// samples apart and puts them in the frames once they are made (the two
// writing the same frames side by side would fight over their cache lines).
void catch_up_both(Card& card, uint64_t upto) {
  CardChip& right = card.line[1];
  int16_t* frames = card.out ? card.out + 2 * (right.made - card.out_start) + 1 : nullptr;
  card_thread_begin(*card.thread, upto, frames, card.voices || upto - right.made < CARD_THREAD_LEAST);
  catch_up_chip(card, 0, upto, false);
  if (!card.right_lags) card_thread_end(*card.thread);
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
  for (Opl2& chip : card.chip) {
    opl2_reset(chip);
    chip.sample = pc.sample;
  }
  for (Opl2Timers& t : card.timers) opl2_timers_reset(t);
  card.index[0] = card.index[1] = 0;
  for (CardChip& line : card.line) {
    line.made = pc.sample;
    line.queue_head = line.queue_count = 0;
  }
  card.made = pc.sample;
  card.out = nullptr;
  card.out_start = pc.sample;
  card.voices = nullptr;
  card.thread = nullptr;
  card.right_lags = false;
  card.silent_voices = 0;
  card_voices(card, card.chips == 2);
  if (card.chips == 1) {
    pc_attach(pc, PcPortDevice{0x388, 0x389, card_in, card_out, &pc});
  } else if (card.chips == 2) {
    pc_attach(pc, PcPortDevice{card.base, uint16_t(card.base + 0x0F), card_in, card_out, &pc});
    pc_attach(pc, PcPortDevice{0x388, 0x389, card_in, card_out, &pc});
  }
}

void card_catch_up(Pc& pc, uint64_t upto) {
  Card& card = pc.card;
  if (upto <= card.made) return;
  // A voice's other speaker, and any voice no chip sounds, stay silent.
  if (card.voices)
    std::memset(card.voices + CARD_VOICE_VALUES * (card.made - card.out_start), 0,
                size_t(upto - card.made) * CARD_VOICE_VALUES * sizeof(int16_t));
  if (card.chips == 0) {
    if (card.out) std::memset(card.out + 2 * (card.made - card.out_start), 0, size_t(upto - card.made) * 4);
  } else if (card.thread) {
    catch_up_both(card, upto);
  } else {
    for (int c = 0; c < card.chips; c++) catch_up_chip(card, c, upto, card.chips == 1);
  }
  card.made = upto;
}

bool card_queue_high(const Card& card) {
  return card.line[0].queue_count > CARD_QUEUE / 2 || card.line[1].queue_count > CARD_QUEUE / 2;
}

void card_chip_make(Card& card, int c, const CardWrite* writes, size_t count, uint64_t made, uint64_t upto,
                    int16_t* mono) {
  make_chip(card, c, ListWrites{writes, writes + count}, made, upto, false, mono);
}

size_t card_chip_take(CardChip& line, uint64_t upto, CardWrite* to) {
  size_t n = 0;
  while (line.queue_count && line.queue[line.queue_head].sample <= upto) {
    to[n++] = line.queue[line.queue_head];
    pop(line);
  }
  return n;
}

void card_finish(Card& card) {
  if (card.thread) card_thread_end(*card.thread);
}

void card_voices(Card& card, bool split) {
  for (int c = 0; c < 2; c++)
    for (int k = 0; k < 9; k++) card.chan_voice[c][k] = -1;
  for (int v = 0; v < CARD_VOICES; v++) {
    uint8_t chips = 0;
    if (split && card.chips == 2)
      chips = uint8_t(1u << (v & 1));
    else if (v % 2 == 0)
      chips = uint8_t((1u << card.chips) - 1);
    card.voice_chips[v] = chips;
    for (int c = 0; c < 2; c++)
      if (chips & (1u << c)) card.chan_voice[c][v / 2] = int8_t(v);
  }
  card_silence(card, card.silent_voices);
}

void card_silence(Card& card, uint32_t voices) {
  card.silent_voices = voices & ((1u << CARD_VOICES) - 1);
  for (int c = 0; c < 2; c++) {
    card.silent[c] = 0;
    for (int k = 0; k < 9; k++) {
      int v = card.chan_voice[c][k];
      if (v >= 0 && (card.silent_voices >> v & 1)) card.silent[c] = uint16_t(card.silent[c] | 1u << k);
    }
  }
}
