#include "app/system/binarystdio.h"

// Linux streams carry bytes as they are.
void UseBinaryStandardStreams() {}
