#include "foundation/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/settings.h"
#include "platform/stamps.h"

namespace {

uint32_t Stamp(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0, uint16_t s = 0) {
  return PackDateTime({y, mo, d, h, mi, s});
}

// A compiled picture from its letters: D M Y F K H S become the codes 1 to 7.
std::string Pic(std::string_view letters) {
  std::string out;
  const std::string codes = "DMYFKHS";
  for (char c : letters) {
    std::size_t i = codes.find(c);
    out += i == std::string::npos ? c : static_cast<char>(i + 1);
  }
  return out;
}

}  // namespace

TEST(Dates, SecondsSince1970) {
  struct Case {
    DateTimeRec dt;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1980, 1, 1, 0, 0, 0}, 315532800},
      {{2000, 3, 1, 0, 0, 0}, 951868800},
      {{1999, 12, 31, 23, 59, 58}, 946684798},
      {{2038, 1, 19, 3, 14, 7}, 2147483647},
      {{2038, 1, 19, 3, 14, 8}, 2147483648},  // never mirrored into the past
      {{2100, 3, 1, 0, 0, 0}, 4107628800},    // 2100 counts as a leap year
  };
  for (const Case& c : cases) EXPECT_EQ(DateTimeToUnixTime(c.dt), c.seconds) << c.dt.year;
  EXPECT_EQ(DosStampToUnixTime(Stamp(1999, 12, 31, 23, 59, 59)), 946684798);
  EXPECT_EQ(DosStampToUnixTime(Stamp(2004, 2, 29)), DosStampToUnixTime(Stamp(2004, 2, 28)) + 86400);
  EXPECT_EQ(DosStampToUnixTime(Stamp(2004, 2, 29)), DosStampToUnixTime(Stamp(2004, 3, 1)) - 86400);
  EXPECT_EQ(UnixTime32(DateTimeToUnixTime({2107, 12, 31, 23, 59, 58})), INT32_MAX);
  EXPECT_EQ(UnixTime32(946684798), 946684798);
}

// A stamp's fields are taken as they stand, also where a damaged or foreign stamp holds a day
// or month out of range: such a date counts on from its month's start.
TEST(Dates, StampSecondsIncludingFieldsOutOfRange) {
  struct Case {
    uint32_t stamp;
    int64_t seconds;
  } cases[] = {
      {0x00210000u, 315532800},   // 1980-01-01 00:00:00
      {0x305DBF7Du, 1078099198},  // 2004-02-29 23:59:58
      {0x30610000u, 1078099200},  // 2004-03-01 00:00:00
      {0x2E600000u, 1046390400},  // 2003-03-00: the last day of February
      {0x300F0000u, 1074124800},  // 2004-00-15: month 0 counts as January
      {0x31A10000u, 1104537600},  // 2004-13-01: twelve months counted, the leap day among them
      {0x33FF0000u, 1138665600},  // 2005-15-31
      {0x305FFFFFu, 1078301042},  // 2004-02-31 31:63:62
      {0xFF9FBF7Du, 4354905598},  // 2107-12-31 23:59:58, the last stamp
      {0xF0610000u, 4107628800},  // 2100-03-01 00:00:00
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosStampToUnixTime(c.stamp), c.seconds) << std::hex << c.stamp;
    const LocalFields f = UnpackStamp(c.stamp);
    const DateTimeRec dt{static_cast<uint16_t>(f.year),   static_cast<uint16_t>(f.month),
                         static_cast<uint16_t>(f.day),    static_cast<uint16_t>(f.hour),
                         static_cast<uint16_t>(f.minute), static_cast<uint16_t>(f.second)};
    EXPECT_EQ(DateTimeToUnixTime(dt), c.seconds) << std::hex << c.stamp;
  }
}

TEST(Dates, PackingAndNow) {
  EXPECT_EQ(Stamp(1999, 12, 31, 23, 59, 59), 0x279FBF7Du);
  EXPECT_EQ(Stamp(1970, 1, 1), 0x00210000u);  // clamped to 1980-01-01
  setenv("TZ", "UTC0", 1);
  tzset();
  uint32_t now = GetPackedNow();
  const LocalFields today = LocalNow();
  EXPECT_EQ(static_cast<uint32_t>(today.month), (now >> 21) & 0x0F);
  EXPECT_EQ(static_cast<uint32_t>(today.day), (now >> 16) & 0x1F);
  EXPECT_EQ(TodayWeekday(), today.weekday);
  int64_t unix_now = CurrentUnixTime();
  int64_t wall = static_cast<int64_t>(time(nullptr));
  EXPECT_NEAR(static_cast<double>(unix_now), static_cast<double>(wall), 5);  // UTC: the same count
}

TEST(Dates, TimeTexts) {
  uint16_t t = static_cast<uint16_t>(Stamp(1999, 1, 1, 23, 59, 58) & 0xFFFF);
  EXPECT_EQ(PackedTimeToSeconds(t), 20862);  // 86398 modulo 65536
  EXPECT_EQ(FormatPackedTime(t, '.'), "23.59.58");
  EXPECT_EQ(FormatPackedTime(static_cast<uint16_t>(Stamp(1999, 1, 1, 7, 5, 3) & 0xFFFF), ':'), "07:05:02");
  EXPECT_EQ(FormatSeconds(65535), "18:12:15");
  EXPECT_EQ(FormatSeconds(59), "00:00:59");
  // Run times are not cut to 16 bits; hours take the digits they need.
  EXPECT_EQ(FormatSeconds(90000), "25:00:00");
  EXPECT_EQ(FormatSeconds(360000 + 61), "100:01:01");
  EXPECT_EQ(FormatSeconds(-5), "00:00:00");
}

TEST(Dates, AgeTestsMeasureAgainstTheStart) {
  const int64_t start = DosStampToUnixTime(Stamp(2000, 6, 15, 12, 0, 0));
  uint32_t before = Stamp(2000, 6, 10), earlier = Stamp(2000, 6, 1);
  uint32_t after = Stamp(2000, 6, 20), far = Stamp(2050, 1, 1);
  EXPECT_TRUE(IsNewerThan(before, earlier, true, start));
  EXPECT_FALSE(IsNewerThan(earlier, before, false, start));
  EXPECT_FALSE(IsNewerThan(far, after, false, start));  // B after the start
  EXPECT_TRUE(IsNewerThan(after, before, false, start));
  EXPECT_FALSE(IsNewerThan(after, before, true, start));
  EXPECT_TRUE(IsWithinDays(before, 6, true, start));
  EXPECT_FALSE(IsWithinDays(before, 5, true, start));
  EXPECT_FALSE(IsWithinDays(before, 0, false, start));
  EXPECT_TRUE(IsWithinDays(after, 0, false, start));
  EXPECT_FALSE(IsWithinDays(after, 0, true, start));
  EXPECT_TRUE(IsInFuture(far, start));  // past 2038 still in the future
  EXPECT_FALSE(IsInFuture(before, start));
}

TEST(Dates, DatePictures) {
  Settings settings;
  settings.start_unix_time = DosStampToUnixTime(Stamp(1999, 6, 1));
  settings.flag_char_list = {{1, "!"}, {7, "*"}, {14, "+"}};
  uint32_t may30 = Stamp(1999, 5, 30, 10, 20, 30);
  struct Case {
    std::string picture;
    uint32_t stamp;
    bool mark;
    bool html;
    std::string text;
  } cases[] = {
      {Pic("DD.MM.YY"), may30, false, false, "30.05.99"},
      {Pic("DD MMM YYYY"), may30, false, false, "30 May 1999"},
      {Pic("D.M.Y"), may30, false, false, "30.05.99"},
      {Pic("YY-MM-DD DD"), Stamp(2003, 1, 2), false, false, "03-01-02 02"},
      {Pic("DD MMM") , (may30 & 0xFE1FFFFF) | (13u << 21), false, false, "30 ???"},
      {Pic("DD.MM") + "x", may30, false, false, "30.05X"},  // literal letters in upper case
      {Pic("F__DD"), may30, true, false, "*  30"},
      {Pic("FF_DD"), Stamp(1999, 5, 1), true, true, " &nbsp;01"},
      {Pic("F"), may30, false, false, " "},
      {"", may30, false, false, "928022400"},  // the date at 00:00
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPackedDate(settings, c.stamp, c.picture, c.mark, c.html), c.text) << c.text;
  }
  settings.month_names[4] = std::string("M\x02y");  // a name holding a code is left as it stands
  EXPECT_EQ(FormatPackedDate(settings, may30, Pic("MMM"), false, false), "M\x02y");
}

TEST(Dates, TimePictureAndLegend) {
  uint32_t start = Stamp(1999, 5, 30, 9, 8, 7);
  EXPECT_EQ(FormatTimePicture(Pic("HH:MM:SS__"), start), "09:08:06  ");
  EXPECT_EQ(FormatTimePicture("", start), "32886");
  FlagCharList flag_chars = {{7, "*"}, {14, "+"}};
  EXPECT_EQ(FormatNewMarksLegend(flag_chars, Pic("D=M")), "*=7, +=14");
  EXPECT_EQ(FormatNewMarksLegend(flag_chars, Pic("D_M")), "* 7, + 14");
  flag_chars.clear();
  EXPECT_EQ(FormatNewMarksLegend(flag_chars, Pic("D=M")), "");
}
