/*
 * Feeds single configuration lines to LineCode and checks either the code that comes back or what
 * the line leaves in a Settings object. Rejections are tested row by row on new settings, while
 * StoredValues runs its lines on one object so that the lists fill in line order. Tests that need
 * files create a TempDir first, because the lines name their files relative to it. The duplicate
 * check, log and pipe tests also work on state outside Settings, so the last two close the log or
 * pipe before they end.
 */
#include "config/config_keywords.h"

#include <gtest/gtest.h>

#include "config/config_test_util.h"
#include "foundation/dos_files.h"
#include "foundation/program_hooks.h"
#include "services/log_file.h"
#include "services/monitor_pipe.h"
#include "test_util.h"

namespace {

// One configuration line and the code it must give, where 0 means that the line was accepted.
struct CodeCase {
  const char* line;
  int code;
};

TEST(ConfigKeywordsTest, ArgumentErrors) {
  // Many rows sit on both sides of a limit, such as MAXMSGSIZE 60 and 61. Others are numbers that
  // look small once cut to fewer bits: 257 is 1 in eight bits, and 65554 is 65536 + 18, so a range
  // check made after narrowing would see only 18. The range has to be checked on the full number.
  const CodeCase cases[] = {
      // Selections: the type word (233), FILE where it is not allowed (232), the value (231).
      {"NOPROCESS", 233},
      {"NOPROCESS AREAS X", 233},
      {"NOPROCESS NOT", 233},
      {"NOPROCESS AREA", 231},
      {"NOPROCESS NOT GROUP", 231},
      {"NOPROCESS FILE *.BAK", 0},
      {"NOFORMAT FILE", 232},
      {"NOFORMAT NOT FILE X", 232},
      {"NOFORMAT AREAACS A..B", 0},
      {"FNAMELEN GROUP", 231},
      {"FNAMELEN AREA X 255", 0},
      {"FNAMELEN AREA X 256", 240},
      {"MAXSIZEDATELEN 255", 0},
      {"MAXSIZEDATELEN 65554", 240},
      {"AUTOADDFILES AREA FILES.NEW", 229},
      {"AUTOADDFILES FILE *.ZIP *.ARJ", 230},
      {"AUTOADDFILES AREA X *.ZIP", 0},
      {"AUTOADDFILES FILE *.ZIP", 0},
      // Numbers and words.
      {"MAXMSGSIZE 60", 0},
      {"MAXMSGSIZE 61", 240},
      {"MAXMSGSIZE 257", 240},
      {"MAXMSGSIZE 0", 240},
      {"MAXMSGSIZE", 240},
      {"BBSWILDCARDFILES", 240},
      {"BBSWILDCARDFILES NEW", 0},
      {"BBSWILDCARDFILES SOME", 240},
      {"DUPECHECK", 240},
      {"DUPECHECK NAME.EXT", 0},
      {"SORTAREAFILE", 0},
      {"SORTAREAFILE GROUP", 0},
      {"SORTAREAFILE ALL", 240},
      {"NOSORT AREA X BOGUS", 240},
      {"NOSORT NOT AREA X BBS", 0},
      {"NOSORT NOT AREA X BOGUS", 240},
      {"FREEDOWNLOAD AREA X BYTE", 0},
      {"FREEDOWNLOAD AREA X", 240},
      {"FREEDOWNLOAD NOT AREA X", 0},
      {"FREEDOWNLOAD NOT AREA X TIME", 240},
      {"FREEDOWNLOAD NOT FILE X.ZIP", 240},
      {"FREEDOWNLOAD NOT FILE X.ZIP BOTH", 0},
      {"DAYNAME 1 2 3 4 5 6 7", 0},
      {"DAYNAME 1 2 3 4 5 6 7 8", 240},
      {"MONTHNAME 1 2 3 4 5 6 7 8 9 10 11 12 13", 240},
      {"FTPINDEXLIST AREA X", 254},
      {"FTPINDEXLIST AREA X FTP.IDX DELETE", 0},
      {"FTPINDEXLIST AREA X FTP.IDX DELTE", 240},
      {"HTMLREPLACE \"\" \"x\"", 240},
      {"HTMLREPLACE \"a\" , \"b\"", 0},
      {"HTMLREPLACE \"a\" \"b\" c", 240},
      {"WRITEDESCTOEA ANYTHING", 0},
      {"DEBUGMODE ON", 240},
      {"UNKNOWNWORD", 240},
      // Semaphores: the hour limit stays apart from the mode bits.
      {"SEMAPHORE X.SEM CHECK", 0},
      {"SEMAPHORE X.SEM WAIT", 240},
      {"SEMAPHORE X.SEM", 240},
      {"SEMAPHORE X.SEM CHECK 255", 0},
      {"SEMAPHORE X.SEM CHECK 256", 240},
      {"SEMAPHORE X.SEM CHECK 49152", 240},
      // MOVEOLDFILE ages: 16 bits, valid dates in the past.
      {"MOVEOLDFILE AREA A 30", 0},
      {"MOVEOLDFILE AREA A 65535", 0},
      {"MOVEOLDFILE AREA A 65536", 240},
      {"MOVEOLDFILE AREA A 30 ADDMOVEPATH", 240},
      {"MOVEOLDFILE AREA A", 240},
      {"MOVEOLDFILE AREA A SOON", 240},
      {"MOVEOLDFILE AREA A 01.01.99", 0},
      {"MOVEOLDFILE AREA A 45.13.99", 240},
      {"MOVEOLDFILE AREA A 31.12.99", 0},
      {"MOVEOLDFILE AREA A 00.01.99", 240},
      {"MOVEOLDFILE AREA A 01.13.99", 240},
      {"MOVEOLDFILE AREA A 01.01.70", 240},  // 2070: in the future
      {"MOVEOLDFILE NOT AREA A", 0},
      {"MOVEOLDFILE NOT AREA A 30", 240},
      // Block words and conditions.
      {"END FILELIST", 240},
      {"END SOMETHING", 240},
      {"ELSEIF", 242},
      {"ENDIF", 241},
      {"IF %TBN_UNDEFINED_VARIABLE% X", 243},
      {"IF DRIVESPACE() 5", 254},
      {"LOGFILE", 54},
      {"MAXFILEHANDLES 100", 0},
      {"MAXFILEHANDLES 2000000000", 149},
  };
  for (const CodeCase& c : cases) {
    // New settings for each row keep a value or list entry stored by one line from changing the
    // result of the next.
    Settings cfg = FreshSettings();
    EXPECT_EQ(LineCode(c.line, cfg), c.code) << c.line;
  }
}

// The same missing name is an error or not depending on ktx_processing: a missing directory gives
// 3 and a missing file gives 2, but only while the flag is on. The current directory "." passes
// even then.
TEST(ConfigKeywordsTest, KtxDirectoriesAreCheckedWhileProcessingIsOn) {
  TempDir dir;
  struct Case {
    const char* line;
    bool processing;
    int code;
  };
  const Case cases[] = {
      {"KTXCONTROLDIR NOWHERE", true, 3},
      {"KTXCONTROLDIR NOWHERE", false, 0},
      {"KTXAREATRANS NOWHERE.TXT", true, 2},
      {"KTXAREATRANS NOWHERE.TXT", false, 0},
      {"KTXCONTROLDIR .", true, 0},
  };
  for (const Case& c : cases) {
    Settings cfg = FreshSettings();
    // The check runs while the line is handled, so the flag has to be set before LineCode is
    // called.
    cfg.ktx_processing = c.processing;
    EXPECT_EQ(LineCode(c.line, cfg), c.code) << c.line;
  }
}

TEST(ConfigKeywordsTest, TemplateFiles) {
  TempDir dir;
  // The file is written as HEAD.TPL and named head.tpl in the line below, so the lookup must not
  // depend on case even where the file system does.
  WriteFileBytes(dir.path() / "HEAD.TPL", "Header of @AREANAME\r\n");
  Settings cfg = FreshSettings();
  EXPECT_EQ(LineCode("BBSHEADER AREA X head.tpl", cfg), 0);
  ASSERT_EQ(cfg.bbs_header_list.size(), 1u);
  EXPECT_TRUE(cfg.bbs_header_list[0].templ);
  EXPECT_EQ(LineCode("HTMLBBSHEADER AREA X MISSING.TPL", cfg), 240);
  EXPECT_EQ(::Run().error_context_text, "Templatefile MISSING.TPL not found!");
  // The template is missing here too, yet the code is 232 and not 240: the FILE selection is
  // refused before the template is looked for.
  EXPECT_EQ(LineCode("FTPFOOTER FILE X MISSING.TPL", cfg), 232);
  EXPECT_EQ(LineCode("FTPHEADER AREA X", cfg), 240);
}

TEST(ConfigKeywordsTest, StoredValues) {
  // One object takes all the lines, so an index below is the position of a line among those that
  // fill the same list. A line added in the middle of such a group shifts the expected indexes.
  Settings cfg = FreshSettings();
  const char* lines[] = {
      "FNAMELEN AREA X 8",
      "FNAMELEN AREA Y 40",
      "CREATELONGDESC AREA X 0",
      "CREATELONGDESC AREA Y 100",
      "CREATELONGDESC AREA Z 9000",
      "CREATELONGDESC AREA W -5",
      "MAXMSGSIZE 60",
      "SEMAPHORE c:\\bbs\\busy.sem CHECK",
      "SEMAPHORE X SET -3",
      "SEMAPHORE Y BOTH 12",
      "MOVEOLDFILE AREA A 30 D:\\OLD\\ ADDMOVEPATH",
      "MOVEOLDFILE AREA B 7 d:\\old",
      "HTMLREPLACE \"^m^j\" \"<br>\"",
      "HTTPMAPPATH \"c:\\files\\\",\"http://x/\"",
      "DAYNAME So Mo Dienstag_lang",
      "FLAGCHAR 7,* 14 ,+ 30,",
      "NOSORT AREA A",
      "NOSORT AREA B LIST",
      "NOSORT AREA C BBS",
      "REMOVEOFFLINE AREA X LIST",
      "FREEDOWNLOAD FILE *.ZIP BOTH",
      "USERLEVEL NOT AREA X sysop Sysop level",
      "SORTAREAFILE",
      "KTXDESCWIDTH -5",
      "MAXAREAFILE c:\\Bbs\\Areas.Bbs",
      "PKTINBOUND c:\\in",
      "NOFILTERCHAR \"aBc\"",
      "DEFINE name some Value",
      "DLCOUNTER [00]12345678",
      "WRITEDESCTOEA ALLWAY",
      "USEFCREATIONDATE",
  };
  // A line that fails stops the test here, because the checks below index into lists that would
  // otherwise be too short.
  for (const char* line : lines) ASSERT_EQ(LineCode(line, cfg), 0) << line;
  // The 8 is raised to 12, while 40 is kept as given.
  EXPECT_EQ(cfg.fname_len_list[0].number, 12);
  EXPECT_EQ(cfg.fname_len_list[1].number, 40);
  // The values 0, 9000 and -5 all end up as 8191; only 100 is stored unchanged.
  EXPECT_EQ(cfg.create_long_desc_list[0].number, 8191);
  EXPECT_EQ(cfg.create_long_desc_list[1].number, 100);
  EXPECT_EQ(cfg.create_long_desc_list[2].number, 8191);
  EXPECT_EQ(cfg.create_long_desc_list[3].number, 8191);
  // The number is given in units of 1024: 60 * 1024 = 61440.
  EXPECT_EQ(cfg.max_msg_size, 61440);
  ASSERT_EQ(cfg.semaphore_list.size(), 3u);
  EXPECT_EQ(cfg.semaphore_list[0].name, "C:\\BBS\\BUSY.SEM");
  // Without an hour count the limit is 6. The -3 of the second line is no error either and also
  // gives 6, while 12 is kept.
  EXPECT_EQ(cfg.semaphore_list[0].hours, 6);
  EXPECT_EQ(cfg.semaphore_list[0].flags, kSemaphoreCheck);
  EXPECT_EQ(cfg.semaphore_list[1].hours, 6);
  EXPECT_EQ(cfg.semaphore_list[1].flags, kSemaphoreSet);
  EXPECT_EQ(cfg.semaphore_list[2].hours, 12);
  EXPECT_EQ(cfg.semaphore_list[2].flags, kSemaphoreBoth);
  ASSERT_EQ(cfg.move_old_file_list.size(), 2u);
  EXPECT_EQ(cfg.move_old_file_list[0].number, 30);
  EXPECT_EQ(cfg.move_old_file_list[0].parameter, "D:\\OLD\\");
  // ADDMOVEPATH sets 0x10. The second line lacks the word and has flags 0, and its d:\old gains
  // upper case and a closing backslash, so both lines store the same directory.
  EXPECT_EQ(cfg.move_old_file_list[0].flags, 0x10);
  EXPECT_EQ(cfg.move_old_file_list[1].parameter, "D:\\OLD\\");
  EXPECT_EQ(cfg.move_old_file_list[1].flags, 0);
  ASSERT_EQ(cfg.html_replace_list.size(), 1u);
  // A caret and a letter stand for a control character: m is the 13th letter and gives carriage
  // return, j is the 10th and gives line feed.
  EXPECT_EQ(cfg.html_replace_list[0].from, "\r\n");
  EXPECT_EQ(cfg.html_replace_list[0].to, "<br>");
  // The local path is put in upper case but the URL keeps its case. The comma between the quoted
  // strings is only a separator.
  EXPECT_EQ(cfg.http_map_path_list[0].from, "C:\\FILES\\");
  EXPECT_EQ(cfg.http_map_path_list[0].to, "http://x/");
  EXPECT_EQ(cfg.day_names[0], "So");
  // Names are cut to ten characters, so Dienstag_lang loses its last three. Three names were
  // given, so the fourth day keeps its default.
  EXPECT_EQ(cfg.day_names[2], "Dienstag_l");
  EXPECT_EQ(cfg.day_names[3], "Wednesday");
  ASSERT_EQ(cfg.flag_char_list.size(), 2u);  // "30," has no marker: dropped
  EXPECT_EQ(cfg.flag_char_list[0].day_limit, 7);
  EXPECT_EQ(cfg.flag_char_list[0].marker, "*");
  EXPECT_EQ(cfg.flag_char_list[1].day_limit, 14);
  EXPECT_EQ(cfg.flag_char_list[1].marker, "+");
  // NOSORT without a final word enters A in both lists, LIST adds B to the first only, and BBS
  // adds C to the second only. Both lists therefore hold two entries.
  ASSERT_EQ(cfg.no_sort_list_list.size(), 2u);
  ASSERT_EQ(cfg.no_sort_bbs_list.size(), 2u);
  EXPECT_EQ(cfg.no_sort_list_list[1].value, "B");
  EXPECT_EQ(cfg.no_sort_bbs_list[1].value, "C");
  EXPECT_EQ(cfg.remove_offline_list[0].flags, 1);
  EXPECT_EQ(cfg.free_download_list[0].flags, 3);
  ASSERT_EQ(cfg.user_level_list.size(), 1u);
  EXPECT_EQ(cfg.user_level_list[0].flags, kSelectionNot);
  // The first word after the selection is the level, in upper case; the rest of the line is the
  // text, with its case and blanks kept.
  EXPECT_EQ(cfg.user_level_list[0].level, "SYSOP");
  EXPECT_EQ(cfg.user_level_list[0].text, "Sysop level");
  EXPECT_EQ(cfg.sort_area_file_mode, 3);
  // A negative width is accepted and stored as 0.
  EXPECT_EQ(cfg.ktx_desc_width, 0);
  // This path keeps its case and its directory has no closing backslash, unlike pkt_inbound below,
  // which gets both upper case and the backslash.
  EXPECT_EQ(cfg.area_file_path, "c:\\Bbs\\Areas.Bbs");
  EXPECT_EQ(cfg.area_file_dir, "c:\\Bbs");
  EXPECT_EQ(cfg.pkt_inbound, "C:\\IN\\");
  EXPECT_EQ(cfg.no_filter_chars, "aBc");
  ASSERT_FALSE(cfg.define_list.empty());
  EXPECT_EQ(cfg.define_list[0].name, "NAME");
  EXPECT_EQ(cfg.define_list[0].value, "some Value");
  // The twelve characters given are cut to ten.
  EXPECT_EQ(cfg.dl_counter_template, "[00]123456");
  EXPECT_TRUE(cfg.write_desc_to_ea_always);
  EXPECT_EQ(cfg.creation_date_flag, 0x8000);
}

TEST(ConfigKeywordsTest, MoveOldFileDateGivesDaysSinceThen) {
  Settings cfg = FreshSettings();
  ASSERT_EQ(LineCode("MOVEOLDFILE AREA A 01.01.20", cfg), 0);
  int32_t days = cfg.move_old_file_list[0].number;
  // 2020-01-01 lies some thousand days before any day this test runs on.
  EXPECT_GT(days, 1000);
  // The upper bound catches a wrong century: counted from 1920, the result would be more than
  // 36500 days.
  EXPECT_LT(days, 30000);
}

// A pair needs a comma with a marker right after it. "7," and "7, " have none and "7 *" lacks the
// comma, so they add nothing, while "x,*" still counts as a pair although x is no number.
TEST(ConfigKeywordsTest, FlagCharsNeverReadPastTheText) {
  struct Case {
    const char* text;
    std::size_t pairs;
  };
  const Case cases[] = {{"7,", 0}, {"7, ", 0}, {"7,*", 1}, {"x,*", 1}, {"", 0}, {"7 *", 0},
                        {"1,a 2,b 3,c", 3}};
  for (const Case& c : cases) {
    FlagCharList list;
    // The parser is called directly, so that endings such as the blank in "7, " reach it
    // unchanged.
    ParseFlagChars(list, c.text);
    EXPECT_EQ(list.size(), c.pairs) << c.text;
  }
}

TEST(ConfigKeywordsTest, DupeCheckCreatesTheWorkFileOnlyWithTheOption) {
  TempDir dir;
  Settings cfg = FreshSettings();
  ASSERT_EQ(LineCode("DUPECHECK NAME", cfg), 0);
  EXPECT_EQ(cfg.dupe_check_mode, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TABULON.DUP"));
  // The same settings serve both halves: before this line DUPECHECK only stores its mode, and
  // after it the line also creates the work file.
  cfg.dupe_check_requested = true;
  ASSERT_EQ(LineCode("DUPECHECK NAME.EXT", cfg), 0);
  ASSERT_EQ(LineCode("DUPECHECK NAME.EXT", cfg), 0);  // the second closes the first
  EXPECT_EQ(cfg.dupe_check_mode, 3);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "TABULON.DUP"));
  EXPECT_TRUE(TestOutput().dupe_work_file.IsOpen());
}

TEST(ConfigKeywordsTest, ASecondLogFileClosesTheFirst) {
  TempDir dir;
  Settings cfg = FreshSettings();
  // Sends log lines to the real writer, so that their text lands in the files read back below.
  Hooks().write_log_line = WriteLogLine;
  cfg.begin_line = "Begin";
  ASSERT_EQ(LineCode("LOGFILE FIRST.LOG", cfg), 0);
  ASSERT_EQ(LineCode("LOGFILE SECOND.LOG +", cfg), 0);
  EXPECT_EQ(cfg.log_classes, "+!\xFE+");
  std::string first = ReadFileBytes(dir.path() / "FIRST.LOG");
  std::string second = ReadFileBytes(dir.path() / "SECOND.LOG");
  EXPECT_NE(first.find("Begin"), std::string::npos);
  // Being replaced by another log is not the end of the run, so the first file must not carry the
  // closing line with the exit code.
  EXPECT_EQ(first.find("End (Exitcode"), std::string::npos);
  EXPECT_NE(second.find("Begin"), std::string::npos);
  // The second log is still open and has to be closed before the TempDir goes away.
  CloseLogFile(-1);
}

TEST(ConfigKeywordsTest, ASecondSnoopReplacesThePipe) {
  TempDir dir;
  Settings cfg = FreshSettings();
  // No delay between polls, so that opening a pipe does not hold up the test. It has to be set
  // before the first SNOOP line.
  MonitorPipe().poll_delay_ms = 0;
  ASSERT_EQ(LineCode("SNOOP First.Pipe", cfg), 0);
  EXPECT_EQ(cfg.snoop_pipe_name, "First.Pipe");
  EXPECT_TRUE(MonitorPipe().open);
  ASSERT_EQ(LineCode("SNOOP SECOND.PIPE", cfg), 0);
  EXPECT_TRUE(MonitorPipe().open);
  EXPECT_NE(MonitorPipe().path.find("SECOND.PIPE"), std::string::npos);
  // The pipe is shared state outside cfg and would stay open for later tests.
  CloseMonitorPipe();
}

}  // namespace
