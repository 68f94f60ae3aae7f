// The OPL2LPT / OPL3LPT on the parallel port, through the kernel's ppdev
// calls. The calls go through a table so that a test can stand in for the
// kernel and record them.
//
// A register write, as the boards' documentation gives it (data register,
// control register; control values raw, as the port's register holds them):
//   data = register;  control 0x0D, 0x09, 0x0D  (/INIT pulsed low: address)
//   wait 3.3 us
//   data = value;     control 0x0C, 0x08, 0x0C  (the same with /STROBE high: data)
//   wait 23 us
#pragma once

#include <cstdint>

struct BoardLpt {
  // ioctl(fd, request, arg), as the kernel's.
  int (*ioctl)(void* data, unsigned long request, void* arg);
  // Spins for at least ns nanoseconds: the chip's waits are far shorter
  // than a sleep.
  void (*wait)(void* data, uint32_t ns);
  void* data;
};

constexpr uint8_t LPT_ADDRESS_IDLE = 0x0D;
constexpr uint8_t LPT_ADDRESS_STROBE = 0x09;
constexpr uint8_t LPT_DATA_IDLE = 0x0C;
constexpr uint8_t LPT_DATA_STROBE = 0x08;
constexpr uint32_t LPT_ADDRESS_WAIT_NS = 3300;
constexpr uint32_t LPT_DATA_WAIT_NS = 23000;

// The kernel's calls on an open /dev/parportN (data: the fd, as intptr_t).
BoardLpt lpt_kernel(int fd);
// Claims the port; false with errno set.
bool lpt_claim(const BoardLpt& l);
void lpt_release(const BoardLpt& l);
// One register write; false with errno set when a call fails.
bool lpt_write(const BoardLpt& l, uint8_t reg, uint8_t value);
