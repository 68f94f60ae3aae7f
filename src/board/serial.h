// The serial line to a board: raw mode at the baud, writes that give up
// when asked to.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Opens DEVICE without making it the controlling terminal and without
// waiting for a modem line, sets raw mode at `baud`, then makes its writes
// blocking. Returns the fd, or -1 with *why.
int serial_open(const std::string& device, int baud, std::string* why);
// Whether a baud rate is one the line can be set to.
bool serial_baud_known(int baud);
// Writes all n bytes; gives up (true) once *give_up is set. False with errno
// when the line went away.
bool serial_send(int fd, const uint8_t* bytes, size_t n, const std::atomic<bool>& give_up);
