#include "crypto/secretbytes.h"

#include <windows.h>

// SecureZeroMemory is the system's zeroing that the compiler may not remove as a dead store.
void WipeBytes(void* bytes, std::size_t size) {
  if (size > 0) SecureZeroMemory(bytes, size);
}
