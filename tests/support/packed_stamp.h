// Packed date stamps of moments, for tests that date entries.
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/dates.h"

// The packed stamp of a moment in seconds since 1970, its fields read in UTC.
inline uint32_t StampOf(int64_t t) {
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  DateTimeRec dt;
  dt.year = static_cast<uint16_t>(tm.tm_year + 1900);
  dt.month = static_cast<uint16_t>(tm.tm_mon + 1);
  dt.day = static_cast<uint16_t>(tm.tm_mday);
  dt.hour = static_cast<uint16_t>(tm.tm_hour);
  dt.minute = static_cast<uint16_t>(tm.tm_min);
  dt.second = static_cast<uint16_t>(tm.tm_sec);
  return PackDateTime(dt);
}
