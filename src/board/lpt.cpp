// The parallel-port boards through ppdev.
#include "board/lpt.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdint>

namespace {

// The descriptor itself travels in the data pointer, never an address, so it is cast back here and
// must not be dereferenced.
int kernel_ioctl(void* data, unsigned long request, void* arg) {
  return ioctl(int(reinterpret_cast<intptr_t>(data)), request, arg);
}

// Busy-waits on the steady clock, so a change of the system's time can neither shorten nor stretch
// the wait.
void spin(void*, uint32_t ns) {
  auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
  while (std::chrono::steady_clock::now() < until) {
  }
}

bool put(const BoardLpt& l, unsigned long request, uint8_t value) {
  unsigned char v = value;
  return l.ioctl(l.data, request, &v) == 0;
}

}  // namespace

BoardLpt lpt_kernel(int fd) { return BoardLpt{kernel_ioctl, spin, reinterpret_cast<void*>(intptr_t(fd))}; }

bool lpt_claim(const BoardLpt& l) {
  // ppdev refuses the data and control calls until the port is claimed, so this comes first.
  if (l.ioctl(l.data, PPCLAIM, nullptr) != 0) return false;
  // The address and data strobes idle high.
  return put(l, PPWCONTROL, LPT_DATA_IDLE);
}

void lpt_release(const BoardLpt& l) { l.ioctl(l.data, PPRELEASE, nullptr); }

bool lpt_write(const BoardLpt& l, uint8_t reg, uint8_t value) {
  // The register number is on the data lines before the strobe falls. The chain stops at the first
  // failing call, leaving its errno for the caller.
  if (!put(l, PPWDATA, reg) || !put(l, PPWCONTROL, LPT_ADDRESS_IDLE) || !put(l, PPWCONTROL, LPT_ADDRESS_STROBE) ||
      !put(l, PPWCONTROL, LPT_ADDRESS_IDLE))
    return false;
  l.wait(l.data, LPT_ADDRESS_WAIT_NS);
  if (!put(l, PPWDATA, value) || !put(l, PPWCONTROL, LPT_DATA_IDLE) || !put(l, PPWCONTROL, LPT_DATA_STROBE) ||
      !put(l, PPWCONTROL, LPT_DATA_IDLE))
    return false;
  l.wait(l.data, LPT_DATA_WAIT_NS);
  return true;
}
