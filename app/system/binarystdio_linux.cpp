#include "tools/binarystdio.h"

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}
