/*
 * Tests the configuration reader in two layers: single lines through LineCode on the shared
 * TestSettings, then whole files through ReadConfigFiles in a fixture. DEFINE serves as a probe,
 * since a name is in the define list only if its line was active. FreshConfiguration resets the
 * shared state before a case, because open conditions and defines carry over from line to line.
 * The file tests add includes, line breaks, the checks made at the end of reading, and the
 * creation of semaphore files with the waits on them.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "config/config_levels.h"
#include "config/config_test_util.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/idle_time.h"
#include "services/semaphores.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

// Runs the lines in turn; returns the names of the defines that they set (the statements
// that were active), in the order set, or "!code" when a line ended the run.
std::string RunLines(std::initializer_list<const char*> lines) {
  std::string result;
  for (const char* line : lines) {
    // A new define goes to the front of the list, so when the list has grown, front() is the one
    // this line has set.
    std::size_t before = TestSettings().define_list.size();
    int code = LineCode(line);
    if (code != 0) return result + "!" + std::to_string(code);
    if (TestSettings().define_list.size() > before) result += TestSettings().define_list.front().name;
  }
  return result;
}

TEST(ConfigReaderTest, ConditionalLines) {
  struct Case {
    std::initializer_list<const char*> lines;
    bool debug;
    const char* active;
  };
  // ELSEIF takes no condition and flips the state, so with a second one the lines A and C are
  // active and B is not. Inside an inactive block an inner condition stays inactive whatever its
  // own result. A statement may follow IF or ENDIF on the same line. Lines that begin with \xC4 or
  // \xB3 are skipped, so even an unknown word there is no error.
  const Case cases[] = {
      {{"IFN DEBUG", "DEFINE A", "ELSEIF", "DEFINE B", "ENDIF", "DEFINE C"}, false, "AC"},
      {{"IFN DEBUG", "DEFINE A", "ELSEIF", "DEFINE B", "ENDIF", "DEFINE C"}, true, "BC"},
      {{"IF DEBUG", "DEFINE A", "ELSEIF", "DEFINE B", "ELSEIF", "DEFINE C", "ENDIF"}, true, "AC"},
      {{"IF DEBUG", "IFN DEBUG", "DEFINE A", "ELSEIF", "DEFINE B", "ENDIF", "ENDIF"}, false, ""},
      {{"IF DEBUG DEFINE A", "ENDIF DEFINE B"}, false, "B"},
      {{"IF DEBUG DEFINE A", "ENDIF DEFINE B"}, true, "AB"},
      {{"OS2 DEFINE A", "DOS DEFINE B", "NT DEFINE C", "WIN DEFINE D"}, false, "A"},
      {{"IF OS2", "DEFINE A", "ENDIF", "IF DOS", "DEFINE B", "ENDIF"}, false, "A"},
      {{"IF SPECIAL", "DEFINE A", "ENDIF", "IF KTXCTL", "DEFINE B", "ENDIF"}, false, "B"},
      // An undefined variable in an inactive line is no error.
      {{"IF DEBUG", "DEFINE A %TBN_UNDEFINED%", "ENDIF"}, false, ""},
      {{"ENDIF"}, false, "!241"},
      {{"ELSEIF"}, false, "!242"},
      {{"\xC4\xC4 DEFINE A", "\xB3 UNKNOWN"}, false, ""},
  };
  for (const Case& c : cases) {
    FreshConfiguration();
    TestSettings().debug_mode = c.debug;
    EXPECT_EQ(RunLines(c.lines), c.active) << *c.lines.begin();
  }
}

TEST(ConfigReaderTest, VariableConditions) {
  setenv("TBN_TEST_BBS", "alpha", 1);
  unsetenv("TBN_TEST_NONE");
  struct Case {
    std::initializer_list<const char*> lines;
    const char* active;
  };
  // A variable alone is true when it has a value, so FOO, defined without one, is false, and so is
  // an undefined name. With a second word the two are compared without regard to case, in either
  // order, and an undefined name is then error 243.
  const Case cases[] = {
      {{"DEFINE FOO", "IF %FOO%", "DEFINE A", "ENDIF"}, "FOO"},
      {{"IF %TBN_TEST_NONE%", "DEFINE A", "ENDIF"}, ""},
      {{"IF %TBN_TEST_BBS%", "DEFINE A", "ENDIF"}, "A"},
      {{"IF %TBN_TEST_BBS% ALPHA DEFINE A", "ENDIF"}, "A"},
      {{"IF %TBN_TEST_BBS% DEFINE A", "ENDIF"}, ""},  // compares with the word DEFINE
      {{"IFN %TBN_TEST_BBS% BETA DEFINE A", "ENDIF"}, "A"},
      {{"IF ALPHA %TBN_TEST_BBS%", "DEFINE A", "ENDIF"}, "A"},
      {{"IF %TBN_TEST_NONE% X", "ENDIF"}, "!243"},
  };
  for (const Case& c : cases) {
    FreshConfiguration();
    EXPECT_EQ(RunLines(c.lines), c.active) << *std::next(c.lines.begin(), 0);
  }
}

int64_t g_fake_free = 0;
// Ignores the drive number, so C and D report the same space.
int64_t FakeFree(int) { return g_fake_free; }

TEST(ConfigReaderTest, DriveSpaceInSixtyFourBits) {
  g_drive_free_bytes = FakeFree;
  struct Case {
    int64_t free_bytes;
    const char* condition;
    const char* active;
  };
  // The condition is true while fewer bytes are free than the number given: 5,000,000 is below
  // 10,000,000, but exactly 10,000,000 is not. The -1 needs its own check, since as a plain number
  // it would be below any limit and make the condition true.
  const Case cases[] = {
      {5'000'000, "IF DRIVESPACE(D) 10000000", "A"},
      {10'000'000, "IF DRIVESPACE(D) 10000000", ""},
      {5'000'000'000, "IF DRIVESPACE(C) 10000000", ""},  // beyond 32 bits
      {-1, "IF DRIVESPACE(C) 10000000", ""},             // not available: false
      {-1, "IFN DRIVESPACE(C) 10000000", "A"},
      {0, "IF DRIVESPACE() 5", "!254"},
  };
  for (const Case& c : cases) {
    FreshConfiguration();
    g_fake_free = c.free_bytes;
    EXPECT_EQ(RunLines({c.condition, "DEFINE A", "ENDIF"}), c.active) << c.condition;
  }
}

TEST(ConfigReaderTest, NestingDepthIsBounded) {
  FreshConfiguration();
  // The conditions stay open from one call to the next. After 31 of them a DEFINE is still active,
  // and the 32nd is refused.
  for (int i = 1; i <= 31; ++i) ASSERT_EQ(LineCode("IF OS2"), 0) << i;
  EXPECT_EQ(RunLines({"DEFINE DEEP"}), "DEEP");
  EXPECT_EQ(LineCode("IF OS2"), 240);
}

TEST(ConfigReaderTest, LineVariables) {
  setenv("TBN_TEST_DIR", "/srv/bbs", 1);
  struct Case {
    std::initializer_list<const char*> defines;
    const char* line;
    const char* expanded;
  };
  // Inserted values are put in upper case, while the text around them keeps its case: /srv/bbs
  // becomes /SRV/BBS but /lists stays. An empty value leaves the blanks on both sides, hence two
  // in a row. Percent signs that enclose no name stay as they are.
  const Case cases[] = {
      {{}, "X %TBN_TEST_DIR%/lists", "X /SRV/BBS/lists"},
      {{"DEFINE TEMP c:\\tmp"}, "X %TEMP%\\A %TEMP%", "X C:\\TMP\\A C:\\TMP"},
      {{"DEFINE BAR d:", "DEFINE P %BAR%\\lists"}, "X %P%", "X D:\\LISTS"},
      // An empty value, or one that begins with a blank, does not end the expansion.
      {{"DEFINE E"}, "X %E% %TEMP2% Y", "X  Z Y"},
      {{"DEFINE E"}, "X %LEAD% %E%%TEMP2%", "X  LEAD Z"},
      {{}, "X 100% %%", "X 100% %%"},
  };
  for (const Case& c : cases) {
    FreshConfiguration();
    // Set directly, so that the value of LEAD is sure to keep its leading blank.
    SetDefine(TestSettings().define_list, "TEMP2", "z");
    SetDefine(TestSettings().define_list, "LEAD", " lead");
    for (const char* define : c.defines) ASSERT_EQ(LineCode(define), 0) << define;
    std::string line = c.line;
    ExpandLineVariables(line, 1, TestSettings().define_list);
    EXPECT_EQ(line, c.expanded) << c.line;
  }
}

TEST(ConfigReaderTest, VariableErrors) {
  // Values are set directly: a DEFINE line would expand its own %NAME% first.
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> defines;
    const char* line;
    int code;
  };
  // A value may contain further variables, which are expanded in turn: A gives %B% and then x.
  // Values that lead back to themselves must end with 243 and not run on. TWICE is the harder
  // case, as each replacement leaves one more variable in the line than before.
  const Case cases[] = {
      {{}, "DEFINE X %TBN_UNDEFINED%", 243},
      {{{"SELF", "%SELF%"}}, "DEFINE Y %SELF%", 243},
      {{{"A", "%B%"}, {"B", "%A%"}}, "DEFINE Y %A%", 243},
      {{{"TWICE", "%TWICE%%TWICE%"}}, "DEFINE Y %TWICE%", 243},
      {{{"A", "%B%"}, {"B", "x"}}, "DEFINE Y %A%", 0},
  };
  for (const Case& c : cases) {
    FreshConfiguration();
    for (const auto& [name, value] : c.defines) SetDefine(TestSettings().define_list, name, value);
    EXPECT_EQ(LineCode(c.line), c.code) << c.line;
  }
}

TEST(ConfigReaderTest, ALineFullOfVariablesIsNoLoop) {
  FreshConfiguration();
  SetDefine(TestSettings().define_list, "A", "a");
  std::string line = "X";
  // Eighty replacements in one line are valid, so a guard against circular values must not mistake
  // a mere number of variables for a loop.
  for (int i = 0; i < 80; ++i) line += "%A%";
  ExpandLineVariables(line, 1, TestSettings().define_list);
  EXPECT_EQ(line, "X" + std::string(80, 'A'));
}

// Gives a test its own directory and a MAIN.CFG path in it. Tests call SetUp again to start
// another reading; that resets the settings and the line number but keeps the directory, so files
// written earlier remain until they are overwritten or removed.
class ConfigFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshConfiguration();
    TestSettings().config_file_path = (dir_.path() / "MAIN.CFG").string();
    ::Run().current_line_no = 0;
  }
  // Returns the code of a halt, or 0 when the reading comes to its normal end.
  int Read() {
    try {
      ReadConfigFiles(TestSettings(), output_, idle_);
    } catch (const RunHalt& halt) {
      return halt.code;
    }
    return 0;
  }
  TempDir dir_;
  ConfigOutput output_;
  IdleTime idle_;  // the semaphore waits of the reading (a test may give them its clock)
};

// The least that passes the checks at the end of reading: without a FILELIST block the result is
// 246, without MAXAREAFILE it is 247.
const char kComplete[] = "MAXAREAFILE AREAS.BBS\nFILELIST X.TXT ALL\nEND FILELIST\n";

TEST_F(ConfigFilesTest, LineBreaksTabsAndComments) {
  for (const char* eol : {"\r\n", "\r", "\n"}) {
    SetUp();
    // The text mixes tabs with blanks between words, has a semicolon inside quotes that starts no
    // comment and one outside that does, and ends without a line break.
    std::string text = std::string("; comment") + eol + "\tDEFINE  A\t\"x;y\" ; tail" + eol +
                       eol + "DEFINE B 1" + eol + "MAXAREAFILE AREAS.BBS" + eol +
                       "FILELIST X.TXT ALL" + eol + "END FILELIST";
    WriteHere("MAIN.CFG", text);
    ASSERT_EQ(Read(), 0) << "eol " << int(eol[0]);
    ASSERT_NE(FindDefine(TestSettings().define_list, "A"), nullptr);
    EXPECT_EQ(*FindDefine(TestSettings().define_list, "A"), "\"x;y\"");
    EXPECT_NE(FindDefine(TestSettings().define_list, "B"), nullptr);
  }
}

TEST_F(ConfigFilesTest, ErrorLinesOfIncludeAndOuterFile) {
  std::string inc;
  for (int i = 1; i < 12; ++i) inc += "; line " + std::to_string(i) + "\n";
  inc += "BOGUS WORD\n";
  WriteHere("INC.CFG", inc);
  WriteHere("MAIN.CFG", "DEFINE A\nINCLUDE inc.cfg\n");
  EXPECT_EQ(Read(), 240);
  EXPECT_EQ(::Run().current_line_no, 12);
  EXPECT_EQ(::Run().error_context_text, "BOGUS WORD");

  SetUp();
  WriteHere("INC.CFG", "DEFINE B\n");
  WriteHere("MAIN.CFG", "DEFINE A\n\nINCLUDE INC.CFG\n; comment\nNOPROCESS\n");
  EXPECT_EQ(Read(), 233);
  EXPECT_EQ(::Run().current_line_no, 5);
  EXPECT_EQ(::Run().error_context_text, "NOPROCESS");
}

TEST_F(ConfigFilesTest, EndAndMissingFiles) {
  WriteHere("INC.CFG", "DEFINE B\nEND\nDEFINE C\n");
  // END in an included file ends only that file: C is not defined, but D in the outer file is. END
  // in the main file ends the reading, so BOGUS is not reached.
  WriteHere("MAIN.CFG", std::string("INCLUDE INC.CFG\nDEFINE D\n") + kComplete + "END\nBOGUS\n");
  ASSERT_EQ(Read(), 0);
  EXPECT_NE(FindDefine(TestSettings().define_list, "B"), nullptr);
  EXPECT_EQ(FindDefine(TestSettings().define_list, "C"), nullptr);
  EXPECT_NE(FindDefine(TestSettings().define_list, "D"), nullptr);

  SetUp();
  WriteHere("MAIN.CFG", "INCLUDE NEW.CFG\n");
  EXPECT_EQ(Read(), 252);
  EXPECT_NE(::Run().error_context_text.find("NEW.CFG"), std::string::npos);

  SetUp();
  WriteHere("MAIN.CFG", "");
  // An empty main file gives the same code as a missing one.
  EXPECT_EQ(Read(), 252);

  SetUp();
  WriteHere("MAIN.CFG", "INCLUDE MAIN.CFG\n");
  EXPECT_EQ(Read(), 252);  // a file that includes itself ends in bounded time
}

TEST_F(ConfigFilesTest, EndOfReadingChecks) {
  WriteHere("MAIN.CFG", "MAXAREAFILE AREAS.BBS\n");
  EXPECT_EQ(Read(), 246);
  SetUp();
  WriteHere("MAIN.CFG", "FILELIST X.TXT ALL\nEND FILELIST\n");
  EXPECT_EQ(Read(), 247);
  SetUp();
  // Naming the control directory is enough to have ktx_processing on after the reading; the same
  // file without that line leaves it off.
  WriteHere("MAIN.CFG", std::string("KTXCONTROLDIR .\n") + kComplete);
  ASSERT_EQ(Read(), 0);
  EXPECT_TRUE(TestSettings().ktx_processing);
  SetUp();
  WriteHere("MAIN.CFG", kComplete);
  ASSERT_EQ(Read(), 0);
  EXPECT_FALSE(TestSettings().ktx_processing);
}

TEST_F(ConfigFilesTest, SemaphoresAreCreatedAtTheEnd) {
  // NODIR does not exist, so the second file cannot be created. That costs only a log line: the
  // reading still returns 0, and the entry lacks kSemaphoreCreated.
  WriteHere("MAIN.CFG", std::string("SEMAPHORE TB.SEM SET\nSEMAPHORE NODIR\\X.SEM SET\n") + kComplete);
  CapturedLog().clear();
  ASSERT_EQ(Read(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "TB.SEM"));
  EXPECT_EQ(TestSettings().semaphore_list[0].flags, kSemaphoreSet | kSemaphoreCreated);
  EXPECT_EQ(TestSettings().semaphore_list[1].flags, kSemaphoreSet);
  EXPECT_NE(CapturedLogText().find("!Can't create semaphore NODIR\\X.SEM\n"), std::string::npos)
      << CapturedLogText();
}


// The start-up never waits on a semaphore file that it has just created itself; a file that
// another program made is waited for.
int g_idle_pauses = 0;
TEST_F(ConfigFilesTest, StartUpWaitsOnlyForOthersSemaphores) {
  struct Case {
    const char* lines;
    const char* foreign;  // a semaphore file that is there before the run, or nullptr
    bool waits;
  };
  const Case cases[] = {
      {"SEMAPHORE Y BOTH 12\nSEMAPHORE Y BOTH 12\n", nullptr, false},
      {"SEMAPHORE Y SET\nSEMAPHORE Y CHECK 12\n", nullptr, false},
      {"SEMAPHORE Y SET\nSEMAPHORE Y CHECK 12\nSEMAPHORE Y SET\n", nullptr, false},
      {"SEMAPHORE Z CHECK 12\nSEMAPHORE Y SET\n", "Z", true},
  };
  for (const Case& c : cases) {
    SetUp();
    // The directory outlasts the cases, and a Y left by an earlier one would look like a file of
    // another program.
    std::filesystem::remove(dir_.path() / "Y");
    if (c.foreign) WriteHere(c.foreign, "");
    WriteHere("MAIN.CFG", std::string(c.lines) + kComplete);
    CapturedLog().clear();
    g_idle_pauses = 0;
    idle_ = IdleTime{};
    idle_.clock.now = [] { return CurrentUnixTime(); };
    // A wait ends when the foreign file goes, after a few pauses.
    idle_.clock.pause_ms = [](int) {
      // Removing Z at pause 60 ends the expected wait. Removing Y at pause 200 ends a wait that
      // should not happen, so that such an error fails the checks below instead of hanging the
      // test.
      if (++g_idle_pauses == 60) std::filesystem::remove_all("Z");
      if (g_idle_pauses == 200) std::filesystem::remove_all("Y");
    };
    EXPECT_EQ(Read(), 0) << c.lines;
    // The log and the pause count must agree, so neither a wait without a log line nor a log line
    // without a wait can pass.
    EXPECT_EQ(CapturedLogText().find("Idle state entered") != std::string::npos, c.waits)
        << c.lines << CapturedLogText();
    EXPECT_EQ(g_idle_pauses > 0, c.waits) << c.lines;
  }
}

}  // namespace
