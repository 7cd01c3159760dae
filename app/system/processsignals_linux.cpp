/*
 * Ignores both signals process-wide, a setting that programs started through exec inherit.
 */
#include "app/system/processsignals.h"

#include <signal.h>

void IgnoreWriteFailureSignals() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}
