/*
 * Checks the parts of an index build, from small text helpers up to whole areas. The helper tests
 * run tables of input through date parsing, name length, date pictures and error texts. The last
 * two tests write a FILES.BBS and the files it names into a temporary directory, open a window on
 * a headless screen and run ProcessIndexArea, then look at the printed row or the returned count.
 */
#include "kordex/index_builder.h"

#include <gtest/gtest.h>

#include "console/console_test_util.h"
#include "filebase/area_directory.h"
#include "foundation/dates.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "kordex/download_dir_list.h"
#include "kordex/kordex_run.h"
#include "kordex/kordex_services.h"
#include "kordex/kordex_state.h"
#include "test_util.h"

namespace {

// Builds the expected time through the same record and conversion as other dates; only year, month
// and day are set, the other fields keep their defaults.
uint32_t Day(int y, int m, int d) {
  DateTimeRec dt;
  dt.year = static_cast<uint16_t>(y);
  dt.month = static_cast<uint16_t>(m);
  dt.day = static_cast<uint16_t>(d);
  return static_cast<uint32_t>(DateTimeToUnixTime(dt));
}

// The year has two digits and its century is derived: 99 and 80 land in the 1900s, 05 in 2005.
TEST(IndexBuilderTest, DatelistDates) {
  struct Case {
    const char* line;
    int result;
    uint32_t time;
  } cases[] = {
      {"FILE.ZIP 1234 05-30-99 desc", 1, Day(1999, 5, 30)},
      {"FILE.ZIP 1234 12-31-05", 1, Day(2005, 12, 31)},
      {"FILE.ZIP 1234 01/02/80", 1, Day(1980, 1, 2)},  // the separators are not looked at
      {"FILE.ZIP 1234 05-30-9", 3, 0},                  // shorter than 8: nothing read past it
      {"FILE.ZIP 1234", 3, 0},
      {"FILE.ZIP 1234 13-01-99", 3, 0},                 // month outside 1-12
      {"FILE.ZIP 1234 00-01-99", 3, 0},
      {"FILE.ZIP 1234 12-32-99", 3, 0},                 // day outside 1-31
      {"FILE.ZIP 1234 1A-01-99", 3, 0},
  };
  for (const Case& c : cases) {
    uint32_t time = 0;
    EXPECT_EQ(ParseDatelistDate(c.line, time), c.result) << c.line;
    // With result 3 the test makes no demand on what time holds.
    if (c.result == 1) {
      EXPECT_EQ(time, c.time) << c.line;
    }
  }
}

TEST(IndexBuilderTest, LongDirectoryNames) {
  EXPECT_FALSE(IsLongFileName("ABCDEFGH.ZIP"));
  EXPECT_FALSE(IsLongFileName("README"));
  // Nine characters before the dot are one too many for 8.3; in the next line it is the
  // four-character extension.
  EXPECT_TRUE(IsLongFileName("ABCDEFGHI.ZIP"));
  EXPECT_TRUE(IsLongFileName("ARCHIVE.TGZ2"));
  EXPECT_TRUE(IsLongFileName("VERYLONGNAME1.ZIP"));
}

TEST(IndexBuilderTest, KordexDatePicture) {
  DateTimeRec dt{1999, 5, 30, 12, 0, 0};
  uint32_t stamp = PackDateTime(dt);
  const Settings cfg{};
  // A run of one byte is one field and its length picks the form: two 02h give 05, three give May;
  // two 03h give 99, four give 1999.
  EXPECT_EQ(FormatKordexPackedDate(cfg, stamp, "\x01\x01.\x02\x02\x02 \x03\x03"), "30.May 99");
  EXPECT_EQ(FormatKordexPackedDate(cfg, stamp, "\x02\x02/\x01\x01/\x03\x03\x03\x03"), "05/30/1999");
  // The picture is upper-cased.
  EXPECT_EQ(FormatKordexPackedDate(cfg, stamp, "\x01\x04\x04__x"), "30   X");
  EXPECT_EQ(FormatKordexPackedDate(cfg, stamp, ""), std::to_string(Day(1999, 5, 30)));
  // Packed by hand as year minus 1980, month and day: 19 is 1999, 13 a month that does not exist,
  // so its name comes out as question marks.
  uint32_t bad_month = (19u << 25) | (13u << 21) | (1u << 16);
  EXPECT_EQ(FormatKordexPackedDate(cfg, bad_month, "\x02\x02\x02"), "???");
}

TEST(IndexBuilderTest, ErrorTexts) {
  ::Run().error_context_text = "X:\\CFG\\TBNANNO.IDX";
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {54, "Can't create file X:\\CFG\\TBNANNO.IDX"},
      {53, "Can't rename file X:\\CFG\\TBNANNO.IDX"},
      {252, "Can't find configfile (X:\\CFG\\TBNANNO.IDX)"},
      {238, "Another copy of Tabulon/Kordex is running"},
      {15, "Ivalid drive number"},
      {235, "Unknown error"},
      {999, "Unknown error"},
  };
  for (const Case& c : cases) {
    std::string text;
    GetKordexErrorText(c.code, text);
    EXPECT_EQ(text, c.text) << c.code;
  }
  ::Run().error_context_text = " for -C switch\r\n\x03-C";
  // Starts out filled, so that code 0 is seen to leave the caller's string alone.
  std::string text = "kept";
  GetKordexErrorText(0, text);
  EXPECT_EQ(text, "kept");
  // Code 254 adds the context directly after its own text, so the context has to bring its leading
  // blank.
  GetKordexErrorText(254, text);
  EXPECT_EQ(text, "Missing parameter for -C switch\r\n\x03-C");
}

TEST(IndexBuilderTest, EachAreaTakesOneRowWithItsCount) {
  TempDir dir;
  TerminalForceHeadless(true);
  CloseAllWindows();
  ScreenClear();
  OpenWindow({1, 6, 80, 17}, kFrameSingle, 2);  // the output window: inner rows from row 6
  WriteFileBytes(dir.path() / "A" / "X.ZIP", "x");
  WriteFileBytes(dir.path() / "A" / "FILES.BBS", "X.ZIP a file\r\n");
  const Settings cfg{};
  const KordexState kordex;
  IndexBuild build(cfg, kordex);
  build.counters.longest_area_name = 4;
  ProcessIndexArea(build, {"", "AREA", "A\\", "", false, ""});
  ProcessIndexArea(build, {"", "NONE", "B\\", "", false, ""});  // no list: a count of 0
  // The row fills the 78 inner columns: 22 for the text before the dots, 55 dots and one digit.
  const std::string dots(55, '.');
  EXPECT_EQ(RowText(6, 1, 78), " Processing [AREA] A\\ " + dots + "1");
  EXPECT_EQ(RowText(7, 1, 78), " Processing [NONE] B\\ " + dots + "0");
  EXPECT_EQ(RowText(8, 1, 78), std::string(78, ' '));
  CloseAllWindows();
}

// A list just over 4 GiB indexes both of its files, the one behind the 4 GiB mark too.
TEST(IndexBuilderTest, ListAboveFourGiBIndexesEveryFile) {
  TempDir dir;
  TerminalForceHeadless(true);
  CloseAllWindows();
  OpenWindow({1, 6, 80, 17}, kFrameSingle, 2);
  WriteFileBytes(dir.path() / "A" / "FIRST.ZIP", "1");
  WriteFileBytes(dir.path() / "A" / "SECOND.ZIP", "2");
  // The second entry begins with a line break so that it is not read as the tail of whatever fills
  // the gap. The shift needs the wide type, as 1 << 32 does not fit an int.
  WriteSparseFile(dir.path() / "A" / "FILES.BBS", "FIRST.ZIP one\r\n", std::uintmax_t{1} << 32,
                  "\r\nSECOND.ZIP two\r\n");
  const Settings cfg{};
  const KordexState kordex;
  IndexBuild build(cfg, kordex);
  build.counters.longest_area_name = 4;
  EXPECT_EQ(ProcessIndexArea(build, {"", "AREA", "A\\", "", false, ""}), 2u);
  CloseAllWindows();
}

}  // namespace
