// The parallel-port boards through a stand-in for the kernel's ppdev calls:
// each write is the documented strobes and waits, in the card's order.
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "board/board.h"

namespace {

// A recorded call: an ioctl with its byte, or a wait (request 0).
struct Call {
  unsigned long request;
  unsigned value;
  bool operator==(const Call&) const = default;
};

struct Fake {
  std::mutex lock;
  std::vector<Call> calls;
};

int fake_ioctl(void* data, unsigned long request, void* arg) {
  Fake& f = *static_cast<Fake*>(data);
  std::lock_guard<std::mutex> g(f.lock);
  f.calls.push_back(Call{request, arg ? *static_cast<unsigned char*>(arg) : 0u});
  return 0;
}

void fake_wait(void* data, uint32_t ns) {
  Fake& f = *static_cast<Fake*>(data);
  std::lock_guard<std::mutex> g(f.lock);
  f.calls.push_back(Call{0, ns});
}

std::vector<Call> write_of(uint8_t reg, uint8_t value) {
  return {{PPWDATA, reg},   {PPWCONTROL, 0x0D}, {PPWCONTROL, 0x09}, {PPWCONTROL, 0x0D}, {0, 3300},
          {PPWDATA, value}, {PPWCONTROL, 0x0C}, {PPWCONTROL, 0x08}, {PPWCONTROL, 0x0C}, {0, 23000}};
}

TEST(LptBoard, EachWriteIsTheDocumentedStrobesAndWaits) {
  Fake f;
  BoardSetup setup;
  std::string why;
  ASSERT_TRUE(board_parse("lpt:/dev/parport9", &setup, &why)) << why;
  auto b = std::make_unique<Board>();
  ASSERT_TRUE(board_open_lpt(*b, setup, 2, BoardLpt{fake_ioctl, fake_wait, &f}, &why)) << why;
  board_tap(b.get(), 0, 0x20, 0x01, 1000);
  board_tap(b.get(), 1, 0x20, 0x02, 2000);  // the right chip: not on this board
  board_tap(b.get(), 0, 0x20, 0x01, 3000);  // changes nothing
  board_tap(b.get(), 0, 0xB0, 0x32, 4000);
  board_tap(b.get(), 0, 0xB0, 0x32, 5000);  // a key-on goes again
  board_close(*b);
  std::vector<Call> want = {{PPCLAIM, 0}, {PPWCONTROL, 0x0C}};
  for (auto [reg, value] : {std::pair{0x20, 0x01}, {0xB0, 0x32}, {0xB0, 0x32}}) {
    std::vector<Call> w = write_of(uint8_t(reg), uint8_t(value));
    want.insert(want.end(), w.begin(), w.end());
  }
  want.push_back({PPRELEASE, 0});
  EXPECT_EQ(f.calls, want);
}

TEST(LptBoard, TheSerialLayout) {
  uint8_t out[3];
  board_encode(BoardWrite{0, 0, 0xB0, 0x32}, out);
  EXPECT_EQ((std::vector<uint8_t>{out, out + 3}), (std::vector<uint8_t>{0x82, 0x60, 0x32}));
  board_encode(BoardWrite{0, 3, 0xFF, 0xFF}, out);
  EXPECT_EQ((std::vector<uint8_t>{out, out + 3}), (std::vector<uint8_t>{0x8F, 0x7F, 0x7F}));
}

}  // namespace
