// The serial line.
#include "board/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct Baud {
  int rate;
  speed_t code;
};

const Baud BAUDS[] = {
    {1200, B1200},       {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {2000000, B2000000},
};

// A few bytes at a time, so that a line that stops reading is noticed
// between pieces rather than inside a long write.
constexpr size_t PIECE = 48;
constexpr int POLL_MS = 100;

}  // namespace

bool serial_baud_known(int baud) {
  for (const Baud& b : BAUDS)
    if (b.rate == baud) return true;
  return false;
}

int serial_open(const std::string& device, int baud, std::string* why) {
  // O_NONBLOCK keeps open from waiting for a carrier; it is taken off again once CLOCAL is in
  // force.
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = device + ": " + std::strerror(errno);
    return -1;
  }
  termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
    *why = device + ": not a serial line";
    close(fd);
    return -1;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // With the eight data bits cfmakeraw sets, this gives one stop bit, no parity and no hardware
  // flow control: ten bits a byte, so three bytes at 115200 baud take about 260 microseconds.
  t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  // A rate missing from BAUDS leaves this default in place without an error; serial_baud_known
  // tells beforehand.
  speed_t code = B115200;
  for (const Baud& b : BAUDS)
    if (b.rate == baud) code = b.code;
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  int flags = fcntl(fd, F_GETFL);
  if (tcsetattr(fd, TCSANOW, &t) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    *why = device + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

bool serial_send(int fd, const uint8_t* bytes, size_t n, const std::atomic<bool>& give_up) {
  while (n) {
    // Looked at before each piece, and at least every POLL_MS while poll finds no room. Returning
    // true here can leave bytes unsent.
    if (give_up.load()) return true;
    pollfd p{fd, POLLOUT, 0};
    int r = poll(&p, 1, POLL_MS);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) continue;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
      // poll reports these conditions in revents without setting errno, so one is chosen for the
      // caller to report.
      errno = p.revents & POLLNVAL ? EBADF : EIO;
      return false;
    }
    // write may take less than it was offered, so the loop advances by what it returned: 100 bytes
    // go as 48, 48 and 4 when each piece is taken whole.
    ssize_t w = write(fd, bytes, n < PIECE ? n : PIECE);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    bytes += w;
    n -= size_t(w);
  }
  return true;
}
