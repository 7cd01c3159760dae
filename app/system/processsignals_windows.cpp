#include "app/system/processsignals.h"

// Windows has neither signal: a failed write only returns an error there.
void IgnoreWriteFailureSignals() {}
