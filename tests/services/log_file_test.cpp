/*
 * Follows log lines from WriteLogLine to the log file and the monitor pipe. The clock is fixed
 * through FixLogTimeForTests, so whole lines can be compared byte for byte. Lines reach the file
 * only between OpenLogFile and CloseLogFile, and the class filter in the settings decides which of
 * them do. Clock, tag and pipe are shared state outside the fixture, so TearDown puts them back
 * after each test.
 */
#include "services/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/settings.h"
#include "platform/stamps.h"
#include "services/monitor_pipe.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

// Day, hour, minute and second are single digits, so the expected lines also prove the zero
// padding.
const DateTimeRec kMarch5{1999, 3, 5, 7, 8, 9};

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixLogTimeForTests(&kMarch5);
    // The LOGS directory does not exist yet; OpenLogFile has to make it.
    TestSettings().log_file_name = "LOGS\\TABULON.LOG";
  }
  void TearDown() override {
    CloseMonitorPipe();
    FixLogTimeForTests(nullptr);
    LogState().tag = " TBN3 ";  // a test may take Kordex's
  }
  std::string Log() { return ReadFileBytes(dir_.path() / "LOGS" / "TABULON.LOG"); }
  TempDir dir_;
};

TEST_F(LogFileTest, PrefixHoldsClassDayMonthTimeAndTag) {
  EXPECT_EQ(FormatLogPrefix('%'), "% 05 Mar 07:08:09 TBN3 ");
  DateTimeRec december{1999, 12, 31, 23, 59, 58};
  FixLogTimeForTests(&december);
  // The tag brings its own blanks on both sides; the prefix adds none around it.
  LogState().tag = " KRDX ";
  EXPECT_EQ(FormatLogPrefix('\xFE'), "\xFE 31 Dec 23:59:58 KRDX ");
}

TEST_F(LogFileTest, LinesAreWrittenByteForByteAndClosedWithTheEndLine) {
  // Dropped, not kept for later: the expected text starts with Begin.
  WriteLogLine('+', "before the log is open");
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);
  WriteLogLine('+', "Begin");
  WriteLogLine('&', std::string(250, 'x'));  // cut to 253 characters before CR LF
  CloseLogFile(-1);                          // around a child program: no end line
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);               // appends
  // Exit code 0 writes the end line and an empty line after it; the -1 above wrote neither.
  CloseLogFile(0);
  std::string expected = "+ 05 Mar 07:08:09 TBN3 Begin\r\n";
  // The prefix takes 23 of the 253 characters, which leaves room for 230 of the 250 x.
  expected += "& 05 Mar 07:08:09 TBN3 " + std::string(230, 'x') + "\r\n";
  expected += "+ 05 Mar 07:08:09 TBN3 End (Exitcode 0)\r\n\r\n";
  EXPECT_EQ(Log(), expected);
  WriteLogLine('+', "after the close");
  EXPECT_EQ(Log(), expected);
}

TEST_F(LogFileTest, ControlBytesOfAMessageBecomeQuestionMarks) {
  struct Case {
    std::string text;
    std::string logged;
  };
  // Bytes below 20h and 7Fh are replaced one for one, and bytes from 80h up pass unchanged.
  // Without this the LF in the second case would begin what looks like a log line of its own.
  const Case cases[] = {
      {"title \x1B]0;owned\x07 set", "title ?]0;owned? set"},
      {"A.ZIP\n+ 05 Mar 07:08:09 TBN3 End (Exitcode 0)", "A.ZIP?+ 05 Mar 07:08:09 TBN3 End (Exitcode 0)"},
      {"area \x1B[5mBLINK\r\t\x7F", "area ?[5mBLINK???"},
      {"\xC0\xC4" "Area ONE, \xE9t\xE9", "\xC0\xC4" "Area ONE, \xE9t\xE9"},
  };
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);
  std::string expected;
  for (const Case& c : cases) {
    WriteLogLine('#', c.text);
    expected += "# 05 Mar 07:08:09 TBN3 " + c.logged + "\r\n";
  }
  CloseLogFile(-1);
  EXPECT_EQ(Log(), expected);
}

TEST_F(LogFileTest, ClassFilterAndDebugMode) {
  struct Case {
    std::string classes;
    bool debug;
    bool debug_writes_all;
    char log_class;
    bool written;
  };
  const Case cases[] = {
      {" +!\xFE@$%&:=*#-", false, true, '%', true},  // the default classes
      {"+!\xFE", false, true, '%', false},
      {"+!\xFE", false, true, '!', true},
      {"+!\xFE", true, true, '%', true},    // debug mode writes every class
      {"+!\xFE", true, false, '%', false},  // a writer without the debug override
      {"+!\xFE", false, true, ' ', false},
  };
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);
  for (const Case& c : cases) {
    TestSettings().log_classes = c.classes;
    TestSettings().debug_mode = c.debug;
    LogState().debug_writes_all = c.debug_writes_all;
    // The file grows from case to case, so each one is compared with the content just before it.
    std::string before = Log();
    WriteLogLine(c.log_class, "text");
    std::string line = std::string(1, c.log_class) + " 05 Mar 07:08:09 TBN3 text\r\n";
    EXPECT_EQ(Log(), c.written ? before + line : before) << c.classes << " " << c.log_class;
  }
}

TEST_F(LogFileTest, EveryClassReachesTheMonitorPipe) {
  MonitorPipe().poll_delay_ms = 1;
  std::string fifo = dir_.str() + "/MONITOR";
  CreateMonitorPipe(fifo, "TABULON 3.10-Linux");
  // The pipe was created before this reader came, so the greeting is not among the bytes read
  // below.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Leaves out %, so the line below must reach the pipe while the file stays empty.
  TestSettings().log_classes = "+!\xFE";
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);
  WriteLogLine('%', "Area FILES");
  char buffer[256] = {};
  ssize_t n = read(reader, buffer, sizeof buffer);
  // The pipe form of a line has no date and ends in LF alone.
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "% 07:08:09 TBN3 Area FILES\n");
  EXPECT_EQ(Log(), "");
  close(reader);
}

TEST_F(LogFileTest, OpenFailsWhenTheDirectoryCannotBeMade) {
  WriteFileBytes(dir_.path() / "LOGS", "a file where the directory should be");
  EXPECT_LT(OpenLogFile(TestSettings()), 0);
  // With no file open, writing and closing still have to return normally.
  WriteLogLine('+', "nothing written");
  CloseLogFile(0);
}

}  // namespace
