#include "crypto/secretbytes.h"

#include <string.h>

// explicit_bzero is memset that the C library promises is never removed as a dead store.
void WipeBytes(void* bytes, std::size_t size) {
  if (size > 0) explicit_bzero(bytes, size);
}
