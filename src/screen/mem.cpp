// Fill and the two copies; the caller picks the copy by the direction of
// the move, so overlapping moves inside one buffer are exact.
#include "screen/screen.h"

void asetmem(void* dest, uint16_t count, uint8_t byte) {
  uint8_t* d = static_cast<uint8_t*>(dest);
  for (uint16_t i = 0; i < count; i++) d[i] = byte;
}

void acpymem(const void* src, void* dest, uint16_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dest);
  for (uint16_t i = 0; i < count; i++) d[i] = s[i];
}

void bcpymem(const void* src, void* dest, uint16_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dest);
  for (uint16_t i = count; i > 0; i--) d[i - 1] = s[i - 1];
}
