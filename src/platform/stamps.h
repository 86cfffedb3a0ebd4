// Packed DOS stamps and the host clock.
//
// A packed stamp holds the date word in the high half (bits 9-15 year - 1980, 5-8 month,
// 0-4 day) and the time word in the low half (bits 11-15 hour, 5-10 minute, 0-4 seconds / 2).
// Stamps are local time. Dates outside 1980-2107 are clamped to the first or last stamp.
#pragma once

#include <cstdint>
#include <ctime>

// Local date and time fields, year in full (e.g. 1999), month 1-12.
struct LocalFields {
  int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 0 = Sunday
};

constexpr uint32_t kFirstPackedStamp = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
constexpr uint32_t kLastPackedStamp =
    (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;  // 2107-12-31 23:59:58

// Packs local fields; seconds are halved (rounded down), years outside 1980-2107 clamped.
uint32_t PackLocalFields(const LocalFields& f);
// The fields of a stamp (seconds doubled), without range checks.
LocalFields UnpackStamp(uint32_t stamp);
// The local fields of a host time.
LocalFields LocalFieldsOf(std::time_t t);
// The packed stamp of a host time (local time, clamped).
uint32_t PackHostTime(std::time_t t);
// The host time of a packed stamp read as local time.
std::time_t HostTimeOfStamp(uint32_t stamp);
// The current local date and time.
LocalFields LocalNow();
