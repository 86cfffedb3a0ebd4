// Dates and times: seconds since 1970 in local time, packed stamps of "now", the age tests
// against the start of the run, and the date, time and legend pictures.
//
// Seconds since 1970-01-01 00:00 are counted on the local date and time fields, with no time
// zone and every year divisible by 4 a leap year. They are computed in 64 bits, so dates after
// 2038-01-19 keep their order; UnixTime32 gives the 32-bit form where a file format stores it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/setting_records.h"

struct Settings;

struct DateTimeRec {
  uint16_t year = 1970;  // e.g. 1999
  uint16_t month = 1;    // 1-12
  uint16_t day = 1;      // 1-31
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
};

constexpr std::array<uint8_t, 12> DaysPerMonthTable = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};

// Codes of compiled pictures (the picture letters D M Y F K H S become 1 to 7).
constexpr char kPicDay = 1, kPicMonth = 2, kPicYear = 3, kPicMark = 4, kPicHour = 6,
               kPicSecond = 7, kPicFill = '_';
constexpr char kLegendMark = 1, kLegendDays = 2;

int64_t DateTimeToUnixTime(const DateTimeRec& dt);
int64_t DosStampToUnixTime(uint32_t stamp);
int64_t CurrentUnixTime();
// The 32-bit form of seconds since 1970, saturated at both ends of the signed range.
int32_t UnixTime32(int64_t seconds);

uint32_t PackDateTime(const DateTimeRec& dt);
// The current local date and time packed.
uint32_t GetPackedNow();
// Today's weekday on the local clock, 0 = Sunday.
uint16_t TodayWeekday();
// Tests may give a fixed time in its place (nullptr: the real clock, as at the start).
void SetPackedNowHook(uint32_t (*now)());
// hour * 3600 + minute * 60 + 2 * second of a time word, modulo 65536.
uint16_t PackedTimeToSeconds(uint16_t time_word);
// hh, separator, mm, separator, ss of a time word.
std::string FormatPackedTime(uint16_t time_word, char separator);
// hh:mm:ss of a count of seconds; hours are not wrapped at 24 and take more than two digits
// when they need them; a negative count shows as 0.
std::string FormatSeconds(int64_t seconds);

// Seconds on a clock that only moves forward: midnight, setting the clock or a change of summer
// time do not move it. Elapsed times of a run are differences of it. Tests may replace it
// (nullptr: the real clock).
int64_t ElapsedClockSeconds();
void SetElapsedClockHook(int64_t (*now)());

// Age tests against `start`, the run's start time (Settings::start_unix_time).
bool IsNewerThan(uint32_t stamp_a, uint32_t stamp_b, bool flag, int64_t start);
bool IsWithinDays(uint32_t stamp, int32_t days, bool flag, int64_t start);
bool IsInFuture(uint32_t stamp, int64_t start);

// The stamp's date written through a compiled date picture, with the month names of the
// settings; `mark` selects the new-file mark of their flag_char_list, `html` writes "&nbsp;" for
// a fill character.
std::string FormatPackedDate(const Settings& settings, uint32_t stamp, std::string_view picture,
                             bool mark, bool html);
// The time half of `run_start_stamp` (RunStartStamp) written through a compiled time picture.
std::string FormatTimePicture(std::string_view picture, uint32_t run_start_stamp);
// The legend of the new-file marks (FLAGCHAR) through a compiled legend picture.
std::string FormatNewMarksLegend(const FlagCharList& flag_chars, std::string_view picture);
