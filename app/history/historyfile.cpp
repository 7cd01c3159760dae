/*
 * Builds the UTC time stamp that goes into a damaged store's new name.
 */
#include "app/history/historyfile.h"

#include <chrono>
#include <cstdio>

std::string CorruptStamp(int64_t StampUs) {
  using namespace std::chrono;
  const sys_time<microseconds> time{microseconds{StampUs}};
  // Rounds down, not towards zero, so the time of day stays non-negative before 1970: -1 gives
  // 19691231-235959.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}
