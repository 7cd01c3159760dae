/*
 * Passes on the local time from LocalTimeNow as the system clock's.
 */
#include "app/core/clock.h"

#include "app/system/localtime.h"

std::tm TSystemClock::Now() { return LocalTimeNow(); }
