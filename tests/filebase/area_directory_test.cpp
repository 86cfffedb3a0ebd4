/*
 * Checks how a download directory is scanned: which names enter the directory list, how entries
 * get their size and date from disk, and what is done about dates that lie in the future. The
 * scanning tests put files and a list into a TestArea, adjust TestSettings() and then read, in
 * that order, because the read works on what is already in place. Results are checked in the lists
 * and in the captured log.
 */
#include "filebase/area_directory.h"

#include <gtest/gtest.h>

#include <ctime>

#include "filebase/area_test_util.h"
#include "support/fresh_context.h"

namespace {

// Gives the local date as DD.MM.YYYY, the form used in the log lines. A negative count lies ahead:
// -2 adds 172800 seconds to the present time.
std::string DateOfDaysAgo(int days_ago) {
  std::time_t t = std::time(nullptr) - static_cast<std::time_t>(days_ago) * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[48];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  return text;
}

TEST(AreaDirectory, NamesDosCannotHoldAreReportedAndLeftOut) {
  TestArea area;
  // ok.zip and OK.ZIP fold to the same upper-case name, so one is kept and the other is reported.
  for (const char* name : {"TOOLONGNAME.ZIP", "A.ZIPX", "a b.zip", "x+y.zip", "semi;.zip",
                           "two.dots.zip", "ok.zip", "OK.ZIP", "$it's(1).zip", "tick`.zip"})
    area.File(name, 3);
  ScanAreaDirectory(area.lists(), TestSettings(), area.where(), area.DownloadDir());
  std::string names;
  for (const auto& node : area.lists().dir_entries) names += node->name + " ";
  EXPECT_EQ(names, "$IT'S(1).ZIP OK.ZIP TICK`.ZIP ");
  EXPECT_EQ(area.lists().dir_count, 3u);
  for (const char* bad : {"TOOLONGNAME.ZIP", "A.ZIPX", "A B.ZIP", "X+Y.ZIP", "SEMI;.ZIP",
                          "TWO.DOTS.ZIP", "OK.ZIP"})
    EXPECT_TRUE(LogHasLine(std::string("* Illegal filenameformat (") + bad + ")")) << bad;
}

TEST(AreaDirectory, OfflineEntriesAndFutureDates) {
  TestArea area;
  area.File("NOW.ZIP", 3);
  area.File("LATER.ZIP", 4, -2);
  area.List("NOW.ZIP here\r\nGONE.ZIP not on disk\r\nLATER.ZIP from the future\r\n");
  area.Read();
  EXPECT_EQ(TestArea::Names(area.FileOrder()), "NOW.ZIP:3 GONE.ZIP:0 LATER.ZIP:4");
  EXPECT_EQ(CapturedLog(), std::vector<std::string>{"* Bad filedate (LATER.ZIP - " + DateOfDaysAgo(-2) +
                                                    ") in Area TEST"});
  // With no reset asked for, the bad date is logged but the entry keeps its future stamp.
  EXPECT_TRUE(IsInFuture(area.lists().entries[2]->stamp, TestSettings().start_unix_time));
}

TEST(AreaDirectory, ResetBadFileDateWithoutArchiverTakesTheSystemDate) {
  TestArea area;
  area.File("LATER.ZIP", 4, -2);
  TestSettings().reset_bad_file_date = true;
  area.List("LATER.ZIP from the future\r\n");
  area.Read();
  EXPECT_EQ(CapturedLog(), (std::vector<std::string>{
                           "* Bad filedate (LATER.ZIP - " + DateOfDaysAgo(-2) + ") in Area TEST",
                           "* Set to system date " + DateOfDaysAgo(0)}));
  // The upper 16 bits of a stamp hold the date. The time below them may have moved on since the
  // read, so it is shifted out.
  EXPECT_EQ(area.lists().entries[0]->stamp >> 16, GetPackedNow() >> 16);
}

// The hook lambdas below capture nothing and share data with the test through these two globals.
std::string g_command;
std::filesystem::path g_archive;

TEST(AreaDirectory, ResetBadFileDateRunsTheArchiversDateCommand) {
  TestArea area;
  area.File("LATER.ZIP", 4, -2);
  g_archive = area.dl() / "LATER.ZIP";
  TestSettings().reset_bad_file_date = true;
  area.calls.archiver_date_command = [](const Settings&, const std::string&, uint32_t&) {
    return std::string("arc -d %a now");
  };
  area.calls.run_archive_command = [](const Settings&, const std::string& command,
                                      const std::string& title, const std::string& archive,
                                      IdleTime&) {
    g_command = command + " | " + archive + " | " + title;
    // Plays the archiver by setting the file's time three days back. The log line expected below
    // shows that the date is read from disk again after the command.
    std::filesystem::last_write_time(
        g_archive, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 3));
    return 0;
  };
  area.List("LATER.ZIP from the future\r\n");
  area.Read();
  // The template goes as configured; the path travels apart from it.
  EXPECT_EQ(g_command, "^arc -d %a now | " + area.DownloadDir() + "LATER.ZIP | Reset archive date");
  EXPECT_TRUE(LogHasLine("* Set to archive date: " + DateOfDaysAgo(3)));
}

TEST(AreaDirectory, ImportAreaMask) {
  TestArea area;
  DivisionRec* division = area.areas().default_division;
  division->tag = "DIV";
  area.area().tag = "AREA";
  // The area is DIV.AREA, so DIV.* matches while DIV.B* fails at the first letter of AREA. An
  // empty mask admits the area just as * does.
  struct Case {
    const char* mask;
    bool import;
  } cases[] = {{"", true}, {"*", true}, {"DIV.*", true}, {"DIV.AREA", true},
               {"OTHER.*", false}, {"DIV.B*", false}};
  for (const Case& c : cases) {
    Settings settings;
    settings.import_area_mask = c.mask;
    EXPECT_EQ(IsImportArea(settings, area.where()), c.import) << c.mask;
  }
}

TEST(AreaDirectory, LongNamesAndBadCharacters) {
  // The two checks are independent: A.ZIPX is too long in its extension but has no bad character,
  // while .PROFILE, with nothing before its dot, fails both.
  struct Case {
    const char* name;
    bool long_name, bad;
  } cases[] = {{"ABCDEFGH.ZIP", false, false}, {"ABCDEFGHI.ZIP", true, false},
               {"A.ZIPX", true, false},        {"A B.ZIP", false, true},
               {"A\x01.ZIP", false, true},     {".PROFILE", true, true},
               {"A&B.ZIP", false, false},      {"A=B.ZIP", false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLongFileName(c.name), c.long_name) << c.name;
    EXPECT_EQ(HasBadNameChar(c.name), c.bad) << c.name;
  }
}

}  // namespace
