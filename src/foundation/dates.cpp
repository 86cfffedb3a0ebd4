/*
 * Converts packed stamps and date fields to seconds since 1970, compares stamps, and writes dates,
 * times and the legend of new-file marks from pictures. Both conversions go through
 * SecondsOfFields, so stamps and the current time are on one local-time scale and can be compared
 * directly. The picture formatters replace one code letter after another with ReplaceRuns, each
 * pass reading the result of the one before, so the order of the passes matters. Two hooks can
 * replace the clocks behind GetPackedNow and ElapsedClockSeconds.
 */
#include "foundation/dates.h"

#include <array>
#include <chrono>
#include <functional>
#include <limits>

#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "platform/stamps.h"

namespace {

// Rounds down where C++ division rounds toward zero: FloorDiv(-1, 4) is -1, not 0. The leap day
// count needs this for years before 1968.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::string TwoDigits(unsigned value) { return IntToStrZero(static_cast<int32_t>(value), 2); }

DateTimeRec FieldsOfStamp(uint32_t stamp) {
  LocalFields f = UnpackStamp(stamp);
  return {static_cast<uint16_t>(f.year),   static_cast<uint16_t>(f.month),
          static_cast<uint16_t>(f.day),    static_cast<uint16_t>(f.hour),
          static_cast<uint16_t>(f.minute), static_cast<uint16_t>(f.second)};
}

// Replaces every run of `code` in `text`, from the left, by what `replacement` gives for the
// run's length. The search goes on behind each replacement, so a replacement that holds the
// code itself is left as it stands.
void ReplaceRuns(std::string& text, char code,
                 const std::function<std::string(std::size_t)>& replacement) {
  std::size_t pos = text.find(code);
  while (pos != std::string::npos) {
    std::size_t end = pos;
    while (end < text.size() && text[end] == code) ++end;
    std::string with = replacement(end - pos);
    text.replace(pos, end - pos, with);
    pos = text.find(code, pos + with.size());
  }
}

std::string Blanks(std::size_t n, bool html) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += html ? "&nbsp;" : " ";
  return out;
}

}  // namespace

namespace {

// Days of the months before each month of a common year; a month above 12 counts all twelve.
constexpr std::array<uint16_t, 13> kDaysBeforeMonth = [] {
  std::array<uint16_t, 13> days{};
  for (std::size_t m = 1; m < days.size(); ++m)
    days[m] = static_cast<uint16_t>(days[m - 1] + DaysPerMonthTable[m - 1]);
  return days;
}();

// Seconds since 1970 of the fields, taken as they stand: a day or month out of range counts on
// from the month's start (day 0 is the last day of the month before; a month 0 counts as 1).
int64_t SecondsOfFields(int64_t year, unsigned month, int64_t day, int64_t hour, int64_t minute,
                        int64_t second) {
  const int64_t y = year - 1970;
  const bool leap_year = year % 4 == 0;
  const unsigned months_before = month <= 1 ? 0 : (month > 13 ? 12 : month - 1);
  const int64_t days = day - 1 + kDaysBeforeMonth[months_before] + (leap_year && month > 2 ? 1 : 0);
  // Counts the leap days of earlier years only; the current year's own day is added above once
  // February is over. For 2000, y is 30, so 32 / 4 - 1 gives 7: the leap years 1972 to 1996.
  const int64_t leap_days = FloorDiv(y + 2, 4) - (leap_year ? 1 : 0);
  return second + minute * 60 + hour * 3600 + days * 86400 + y * 31536000 + leap_days * 86400;
}

}  // namespace

int64_t DateTimeToUnixTime(const DateTimeRec& dt) {
  return SecondsOfFields(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second);
}

// Called for every entry of every list: the fields are taken from the stamp's bits here.
int64_t DosStampToUnixTime(uint32_t stamp) {
  // The high word holds year since 1980, month and day, the low word hour, minute and half
  // seconds. A stamp of 0 has month 0 and day 0 and so becomes 31 December 1979, 315446400,
  // without being treated as an error.
  const uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
  return SecondsOfFields(1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F, time >> 11,
                         (time >> 5) & 0x3F, (time & 0x1F) * 2);
}

int64_t CurrentUnixTime() {
  // Starts from the local clock fields, not from UTC, because file stamps carry local time too.
  LocalFields f = LocalNow();
  return DateTimeToUnixTime({static_cast<uint16_t>(f.year), static_cast<uint16_t>(f.month),
                             static_cast<uint16_t>(f.day), static_cast<uint16_t>(f.hour),
                             static_cast<uint16_t>(f.minute), static_cast<uint16_t>(f.second)});
}

int32_t UnixTime32(int64_t seconds) {
  // Values out of range stop at the limit instead of wrapping, so a stamp after January 2038 still
  // sorts as late rather than turning negative.
  if (seconds > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (seconds < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(seconds);
}

uint32_t PackDateTime(const DateTimeRec& dt) {
  return PackLocalFields({dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, 0});
}

namespace {
uint32_t (*g_packed_now_hook)() = nullptr;
}  // namespace

void SetPackedNowHook(uint32_t (*now)()) { g_packed_now_hook = now; }

uint32_t GetPackedNow() {
  if (g_packed_now_hook != nullptr) return g_packed_now_hook();
  return PackLocalFields(LocalNow());
}

uint16_t TodayWeekday() { return static_cast<uint16_t>(LocalNow().weekday); }

uint16_t PackedTimeToSeconds(uint16_t time_word) {
  unsigned hour = time_word >> 11, minute = (time_word >> 5) & 0x3F, half = time_word & 0x1F;
  return static_cast<uint16_t>(hour * 3600 + minute * 60 + 2 * half);
}

std::string FormatPackedTime(uint16_t time_word, char separator) {
  // For example 0x6B4F splits into hour 13, minute 26 and half 15, which gives 13:26:30 with ':'
  // as the separator.
  unsigned hour = time_word >> 11, minute = (time_word >> 5) & 0x3F, half = time_word & 0x1F;
  return TwoDigits(hour) + separator + TwoDigits(minute) + separator + TwoDigits(2 * half);
}

std::string FormatSeconds(int64_t seconds) {
  // A negative duration shows as zero. Hours are not limited to two digits: 3725 gives 01:02:05
  // and 360000 gives 100:00:00.
  if (seconds < 0) seconds = 0;
  std::string hours = std::to_string(seconds / 3600);
  if (hours.size() < 2) hours.insert(0, 1, '0');
  return hours + ":" + TwoDigits(static_cast<unsigned>(seconds / 60 % 60)) + ":" +
         TwoDigits(static_cast<unsigned>(seconds % 60));
}

namespace {
int64_t (*g_elapsed_clock_hook)() = nullptr;
}  // namespace

int64_t ElapsedClockSeconds() {
  if (g_elapsed_clock_hook != nullptr) return g_elapsed_clock_hook();
  // The steady clock does not jump when the system time is set, but its zero point is arbitrary,
  // so only differences between two readings mean anything.
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetElapsedClockHook(int64_t (*now)()) { g_elapsed_clock_hook = now; }

bool IsNewerThan(uint32_t stamp_a, uint32_t stamp_b, bool flag, int64_t start) {
  int64_t a = DosStampToUnixTime(stamp_a), b = DosStampToUnixTime(stamp_b);
  // A stamp_b later than the start never counts as the older one; with `flag` set, a stamp_a later
  // than the start is refused as well.
  return a > b && b <= start && (!flag || a <= start);
}

bool IsWithinDays(uint32_t stamp, int32_t days, bool flag, int64_t start) {
  int64_t t = DosStampToUnixTime(stamp);
  if (flag && t > start) return false;
  // The limit is exclusive: with 1 day, a stamp exactly 86400 seconds before the start is out and
  // one a second later is in. The product is taken in 64 bits because 24856 days already exceed 32
  // bits.
  return t > start - static_cast<int64_t>(days) * 86400;
}

bool IsInFuture(uint32_t stamp, int64_t start) { return DosStampToUnixTime(stamp) > start; }

std::string FormatPackedDate(const Settings& settings, uint32_t stamp, std::string_view picture,
                             bool mark, bool html) {
  std::string text = UpperCaseStr(picture);
  // An empty picture asks for the bare number; masking off the time bits makes it the day's
  // midnight.
  if (text.empty()) return std::to_string(DosStampToUnixTime(stamp & 0xFFFF0000u));
  DateTimeRec dt = FieldsOfStamp(stamp);
  ReplaceRuns(text, kPicDay, [&](std::size_t) { return TwoDigits(dt.day); });
  ReplaceRuns(text, kPicMonth, [&](std::size_t run) -> std::string {
    // One or two letters give the month's number, three or more its name. The stamp's four bits
    // can also hold 0 or 13 to 15, which must not reach the name table.
    if (run < 3) return TwoDigits(dt.month);
    if (dt.month < 1 || dt.month > 12) return "???";
    return settings.month_names[dt.month - 1];
  });
  ReplaceRuns(text, kPicYear, [&](std::size_t run) {
    // 2005 becomes 05 for a run of one or two letters and 2005 for a longer one.
    return run <= 2 ? TwoDigits(dt.year % 100) : std::to_string(dt.year);
  });
  ReplaceRuns(text, kPicMark, [&](std::size_t) -> std::string {
    if (mark) {
      for (const FlagCharRec& rec : settings.flag_char_list) {
        // The first entry whose limit fits wins, so the order of the list decides. Files dated
        // after the run's start get no marker, and the blank below keeps the column in place.
        if (IsWithinDays(stamp, rec.day_limit, true, settings.start_unix_time)) return rec.marker;
      }
    }
    return " ";
  });
  ReplaceRuns(text, kPicFill, [&](std::size_t run) { return Blanks(run, html); });
  CutTextInPlace(text);
  return text;
}

std::string FormatTimePicture(std::string_view picture, uint32_t run_start_stamp) {
  uint16_t time_word = static_cast<uint16_t>(run_start_stamp & 0xFFFF);
  unsigned hour = time_word >> 11, minute = (time_word >> 5) & 0x3F, second = (time_word & 0x1F) * 2;
  std::string text = UpperCaseStr(picture);
  // Without a picture the result is the seconds since midnight: 01:00:10 gives 3610.
  if (text.empty()) return std::to_string(hour * 3600 + minute * 60 + second);
  ReplaceRuns(text, kPicHour, [&](std::size_t) { return TwoDigits(hour); });
  // Minutes use the same letter here as months do in a date picture.
  ReplaceRuns(text, kPicMonth, [&](std::size_t) { return TwoDigits(minute); });
  ReplaceRuns(text, kPicSecond, [&](std::size_t) { return TwoDigits(second); });
  ReplaceRuns(text, kPicFill, [&](std::size_t run) { return Blanks(run, false); });
  CutTextInPlace(text);
  return text;
}

std::string FormatNewMarksLegend(const FlagCharList& flag_chars, std::string_view picture) {
  std::string legend;
  for (const FlagCharRec& rec : flag_chars) {
    legend += picture;
    legend += ", ";
    // Replaced before the next picture is appended, so that each copy takes the marker and days of
    // its own entry.
    ReplaceRuns(legend, kLegendMark, [&](std::size_t) { return rec.marker; });
    ReplaceRuns(legend, kLegendDays, [&](std::size_t) { return std::to_string(rec.day_limit); });
    ReplaceRuns(legend, kPicFill, [&](std::size_t run) { return Blanks(run, false); });
  }
  // Drops the last ", "; the size check covers an empty list.
  if (legend.size() >= 2) legend.resize(legend.size() - 2);
  CutTextInPlace(legend);
  return legend;
}
