/*
 * Converts between host times, local calendar fields and packed 32-bit stamps. Packing a host time
 * goes through LocalFieldsOf and then PackLocalFields; the way back unpacks the bits and lets
 * mktime apply the local time zone. Odd seconds are lost in packing, so a round trip can land one
 * second early.
 */
#include "platform/stamps.h"

uint32_t PackLocalFields(const LocalFields& f) {
  if (f.year < 1980) return kFirstPackedStamp;
  if (f.year > 2107) return kLastPackedStamp;
  // For 1999-12-31 this is 19 << 9 | 12 << 5 | 31 = 0x279F.
  uint32_t date = (static_cast<uint32_t>(f.year - 1980) << 9) |
                  ((static_cast<uint32_t>(f.month) & 0x0F) << 5) |
                  (static_cast<uint32_t>(f.day) & 0x1F);
  uint32_t time = ((static_cast<uint32_t>(f.hour) & 0x1F) << 11) |
                  ((static_cast<uint32_t>(f.minute) & 0x3F) << 5) |
                  ((static_cast<uint32_t>(f.second) / 2) & 0x1F);
  return (date << 16) | time;
}

LocalFields UnpackStamp(uint32_t stamp) {
  LocalFields f;
  uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  f.year = 1980 + static_cast<int>(date >> 9);
  f.month = static_cast<int>((date >> 5) & 0x0F);
  f.day = static_cast<int>(date & 0x1F);
  f.hour = static_cast<int>(time >> 11);
  f.minute = static_cast<int>((time >> 5) & 0x3F);
  f.second = static_cast<int>(time & 0x1F) * 2;
  return f;
}

LocalFields LocalFieldsOf(std::time_t t) {
  std::tm tm{};
  LocalFields f;
  // On failure the defaults stand, so the caller gets 1980-01-01 00:00:00.
  if (!localtime_r(&t, &tm)) return f;
  f.year = tm.tm_year + 1900;
  f.month = tm.tm_mon + 1;
  f.day = tm.tm_mday;
  f.hour = tm.tm_hour;
  f.minute = tm.tm_min;
  // A leap second (60) becomes 59, since packing it would store 30 and unpack as second 60.
  f.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  f.weekday = tm.tm_wday;
  return f;
}

uint32_t PackHostTime(std::time_t t) { return PackLocalFields(LocalFieldsOf(t)); }

std::time_t HostTimeOfStamp(uint32_t stamp) {
  LocalFields f = UnpackStamp(stamp);
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A stamp does not record daylight saving; -1 makes mktime work it out for that date.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

LocalFields LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return LocalFieldsOf(ts.tv_sec);
}
