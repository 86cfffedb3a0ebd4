#include "filebase/run_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_output.h"
#include "config/config_keywords.h"
#include "console/console_test_util.h"
#include "console/keyboard.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/area_list_reader.h"
#include "filebase/area_output_common.h"
#include "filebase/files_bbs_rewrite.h"
#include "filebase/list_archive.h"
#include "filebase/list_output_files.h"
#include "filebase/run_context_util.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/list_records.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "platform/terminal.h"
#include "support/fresh_context.h"
#include "tabulon/run_end_wiring.h"
#include "test_util.h"

namespace {

std::vector<std::string> g_calls;
std::vector<int64_t> g_clock;  // the values the elapsed clock gives, one per reading
std::size_t g_clock_reads = 0;
int32_t g_slept_ms = 0;

int64_t SteppingClock() {
  const std::size_t i = std::min(g_clock_reads++, g_clock.size() - 1);
  return g_clock[i];
}

std::vector<std::string> LogOfClass(char log_class) {
  std::vector<std::string> lines;
  for (const std::string& line : CapturedLog())
    if (line[0] == log_class) lines.push_back(line);
  return lines;
}

// The step labels and the progress of the left bar (with whether the OK file has its name
// yet) and the free-memory figure go into the calls.
class StepDisplay : public HeadlessDisplay {
 public:
  void StartProgress(std::string_view label, std::string_view, StatusWindow) override {
    g_calls.push_back("bar " + std::string(label));
  }
  void UpdateProgress(uint32_t done, uint32_t total, StatusWindow window) override {
    if (window != StatusWindow::kLeft) return;
    g_calls.push_back("closed " + std::to_string(done) + "/" + std::to_string(total) +
                      (std::filesystem::exists("RUN.OK") ? ", RUN.OK in place" : ""));
  }
  void ShowFreeMemory() override { g_calls.push_back("free memory"); }
};

class RunEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_slept_ms = 0;
    SetClock({1000, 1000});
    SetElapsedClockHook(SteppingClock);
    TestSettings().run_start_clock = 1000;
    SetSleepHook([](int32_t ms) { g_slept_ms += ms; });

    SetDisplay(&display_);
    calls_.run_execute_command = [](const Settings&, const std::string& command, IdleTime&) {
      g_calls.push_back("execute " + command);
    };
    // What is closed and in place when the configuration goes.
    AddConfigurationDisposer([] {
      std::string in_place;
      for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "RUN.OK"})
        if (std::filesystem::exists(name)) in_place += std::string(" ") + name;
      g_calls.push_back("dispose configuration" +
                        (in_place.empty() ? std::string() : ", in place:" + in_place));
    });
  }
  // Three open lists of the chain and an open OK file, as the areas left them.
  void OpenListsAndOkFile() {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
      auto list = std::make_unique<ListRec>();
      list->file_name = name;
      CreateListFile(list_files_, *list, false, TestRunContext(config_output_));
      config_output_.lists.list_def_list.push_back(std::move(list));
    }
    CreateOkFileRec(config_output_.ok_files, "RUN.OK", 1).mode = kOkModeWildcard;
  }
  void TearDown() override {
    SetDisplay(nullptr);
    SetElapsedClockHook(nullptr);
    SetSleepHook(nullptr);
    TerminalForceHeadless(true);
  }
  static void SetClock(std::vector<int64_t> values) {
    g_clock = std::move(values);
    g_clock_reads = 0;
  }
  // The closing sequence with the recorders and the run's counts below.
  void Finish() {
    FinishTestRun(config_output_, list_files_, calls_, read_, rewrite_, state_, packets_, idle_);
  }
  StepDisplay display_;
  TempDir dir_;
  ConfigOutput config_output_;  // the lists, the OK file and the dupe work file the run ends
  ListFilesState list_files_;   // the files of those lists, open
  ProgramCalls calls_;  // the program's routines the run calls: recorders
  AreaListTotals read_;
  RewriteRunTotals rewrite_;
  FileBaseRunState state_;
  PacketUnitState packets_;  // the run's packets: whether one was written
  IdleTime idle_;            // the semaphore waits the run's end takes off its run time
};

// The steps in their order: the lists counted and closed (with the FIN label), the OK files,
// the configuration freed, then the EXECUTE commands in configuration order.
TEST_F(RunEndTest, StepsRunInOrder) {
  OpenListsAndOkFile();
  AddStringItem(TestSettings().execute_list, "first command", 0);
  AddStringItem(TestSettings().execute_list, "second command", 0);
  TestSettings().execute_used = true;
  Finish();
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "bar \x7F\xED" "FIN \x7F\xED", "closed 1/3", "closed 2/3", "closed 3/3",
                         "dispose configuration, in place: A.TXT B.TXT C.TXT RUN.OK",
                         "free memory", "execute first command", "execute second command"}));
  EXPECT_TRUE(LogHasLine("& Starting executing external programs"));
}

// The statistics lines: each only when it has something to say, the first numbers 7 wide, the
// bytes in groups of three; the run time without the idle waits, Extrn what lies between.
TEST_F(RunEndTest, StatisticsAndTimeLines) {
  struct Case {
    const char* what;
    bool busy;
    std::vector<std::string> dollar;
  } cases[] = {
      {"moves, erases, added files and dupes", true,
       {"$ Total areas:  3      Total files:  7450", "$ Files moved:  2      Bytes moved:  123.456",
        "$ Files erased: 1      Bytes Erased:  500",
        "$ Files added:  4      Bytes added:  1.234.567",
        "$ No of Dupes:  12     No of Bytes:  9.876.543"}},
      {"none of them", false, {"$ Total areas:  3      Total files:  7450"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLog().clear();
    state_.areas_processed = 3;
    read_.files_counted = 7450;
    if (c.busy) {
      rewrite_ = {2, 123456, 1, 500};
      read_.orphans_added = 4;
      read_.orphan_bytes = 1234567;
      state_.dupes_found = 12;
      state_.dupe_bytes = 9876543;
    } else {
      rewrite_ = RewriteRunTotals{};
      read_.orphans_added = 0;
      state_.dupes_found = 0;
    }
    idle_.seconds = 25;
    SetClock({1000 + 3750, 1000 + 3760});
    Finish();
    EXPECT_EQ(LogOfClass('$'), c.dollar);
    EXPECT_EQ(LogOfClass('*'),
              (std::vector<std::string>{"* Runtime: 01:02:05    Files/sec: 2.00",
                                        "* Active 01:02:40, Extrn 00:00:35, Idle 00:00:25"}));
  }
}

// Elapsed times are true seconds from the start of the run: a run of 0 seconds reports the
// files read as its rate, a run across midnight its length, a run beyond 18 hours (65535
// seconds) is not cut.
TEST_F(RunEndTest, ElapsedTimes) {
  struct Case {
    const char* what;
    uint16_t start_of_day;  // RunStartTime, the seconds of the day at the start
    int64_t start, at_statistics, at_end;
    std::string runtime_line, active_line;
  } cases[] = {
      {"0 seconds", 40000, 500, 500, 500, "* Runtime: 00:00:00    Files/sec: 1234.00",
       "* Active 00:00:00, Extrn 00:00:00, Idle 00:00:00"},
      {"across midnight", static_cast<uint16_t>(86390 & 0xFFFF), 86390, 86390 + 20, 86390 + 21,
       "* Runtime: 00:00:20    Files/sec: 61.70", "* Active 00:00:21, Extrn 00:00:01, Idle 00:00:00"},
      {"beyond 16 bits", 3600, 0, 100000, 100000, "* Runtime: 27:46:40    Files/sec: 0.01",
       "* Active 27:46:40, Extrn 00:00:00, Idle 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLog().clear();
    read_.files_counted = 1234;
    TestSettings().run_start_time = c.start_of_day;
    TestSettings().run_start_clock = c.start;
    SetClock({c.at_statistics, c.at_end});
    Finish();
    EXPECT_EQ(LogOfClass('*'), (std::vector<std::string>{c.runtime_line, c.active_line}));
  }
  EXPECT_EQ(FilesPerSecondText(7, 0), "7.00");
  EXPECT_EQ(FilesPerSecondText(10, 3), "3.33");
}

// Debug mode archives nothing, runs no EXECUTE command and makes no notify file; without it
// the list goes into its archive (the real zip), the commands run and the notify file is made.
TEST_F(RunEndTest, DebugModeArchivesAndRunsNothing) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode" : "normal run");
    std::filesystem::remove_all(dir_.path() / "LIST.ZIP");
    std::filesystem::remove_all(dir_.path() / "NOTIFY.FLG");
    CapturedLog().clear();
    g_calls.clear();
    TestSettings() = Settings{};
    TestSettings().debug_mode = debug;
    ArchiverRec zip;
    zip.name = "ZIP";
    zip.extension = "ZIP";
    zip.add_command = "zip -j -q %A %F";
    TestSettings().archiver_list = {zip};
    calls_.run_list_archiver = RunListArchiver;
    AddStringItem(TestSettings().execute_list, "the command", 0);
    TestSettings().execute_used = true;
    TestSettings().new_mail_notify_file = "NOTIFY.FLG";
    packets_.packet_written = true;
    ReleaseListFiles(list_files_);
    config_output_.lists = ListDefState{};
    auto list = std::make_unique<ListRec>();
    list->file_name = "LIST.TXT";
    list->archiver_name = "ZIP";
    list->archive_name = ".";
    CreateListFile(list_files_, *list, false, TestRunContext(config_output_));
    config_output_.lists.list_def_list.push_back(std::move(list));
    config_output_.lists.archive_lists_used = true;

    Finish();
    const bool ran = !debug;
    EXPECT_EQ(std::filesystem::exists(dir_.path() / "LIST.ZIP"), ran);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "execute the command"), ran ? 1 : 0);
    EXPECT_EQ(std::filesystem::exists(dir_.path() / "NOTIFY.FLG"), ran);
    EXPECT_EQ(LogHasLine("& Starting archiving all filelists"), ran);
    EXPECT_EQ(LogHasLine(": Archive filelist LIST.TXT"), ran);
    EXPECT_EQ(LogHasLine("& Starting executing external programs"), ran);
    EXPECT_EQ(LogHasLine("& Newmailnotify (NOTIFY.FLG) created"), ran);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "LIST.TXT"));
  }
}

// The notify file: made empty only after a packet of this run, an existing one left alone.
TEST_F(RunEndTest, NewMailNotifyFile) {
  struct Case {
    const char* what;
    bool packet, existing;
    std::string content;  // empty: no file expected
    bool logged;
  } cases[] = {
      {"no packet", false, false, "", false},
      {"a packet", true, false, "(empty)", true},
      {"a packet, the file already there", true, true, "waiting", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedLog().clear();
    const auto path = dir_.path() / "MAIL" / "NEWMAIL.FLG";
    std::filesystem::remove_all(dir_.path() / "MAIL");
    std::filesystem::create_directory(dir_.path() / "MAIL");
    if (c.existing) WriteFileBytes(path, "waiting");
    TestSettings().new_mail_notify_file = "MAIL\\NEWMAIL.FLG";
    packets_.packet_written = c.packet;
    Finish();
    if (c.content.empty()) {
      EXPECT_FALSE(std::filesystem::exists(path));
    } else {
      ASSERT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(ReadFileBytes(path), c.content == "(empty)" ? "" : c.content);
    }
    EXPECT_EQ(LogHasLine("& Newmailnotify (MAIL\\NEWMAIL.FLG) created"), c.logged);
  }
}

// TABULON.DUP goes at the end only when this run created it.
TEST_F(RunEndTest, DupeWorkFileErasedWhenCreated) {
  TestSettings().dupe_check_mode = 2;
  ASSERT_GE(DeleteAndCreateFile(config_output_.dupe_work_file, "TABULON.DUP", kModeReadWrite), 0);
  Finish();
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "TABULON.DUP"));

  // A file of that name that this run did not make (no -D) stays.
  WriteFileBytes(dir_.path() / "TABULON.DUP", "someone's");
  Finish();
  EXPECT_EQ(ReadFileBytes(dir_.path() / "TABULON.DUP"), "someone's");
}

// Output that could not be written: the files are closed, nothing is archived and no command
// runs, the statistics are logged, and the run ends with 101 without the closing box.
TEST_F(RunEndTest, WriteFailureEndsWith101) {
  OpenListsAndOkFile();
  AddStringItem(TestSettings().execute_list, "the command", 0);
  OutputWriteFailed() = true;
  TerminalForceHeadless(false);
  try {
    Finish();
    ADD_FAILURE() << "the run went on";
  } catch (const RunHalt& halt) {
    EXPECT_EQ(halt.code, 101);
    EXPECT_FALSE(halt.runtime_error);
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "bar \x7F\xED" "FIN \x7F\xED", "closed 1/3", "closed 2/3", "closed 3/3",
                         "dispose configuration, in place: A.TXT B.TXT C.TXT RUN.OK",
                         "free memory"}));
  EXPECT_TRUE(LogHasLine("! Not all output could be written: no archiving, no external programs"));
  EXPECT_EQ(LogOfClass('$').size(), 1u);
  EXPECT_EQ(LogOfClass('*').size(), 2u);
  EXPECT_EQ(g_slept_ms, 0);
}

// The status windows at the end: the run time and rate on the left, the files and kilobytes
// written to the FILES.BBS files on the right under a plain frame line; the main window stays
// the current one.
TEST_F(RunEndTest, StatusWindowsShowTheRun) {
  CloseAllWindows();
  const int main = OpenWindow({1, 6, 80, 16}, kFramePlain, 2);
  StatusSlots()[0].window_number = OpenWindow({1, 22, 40, 4}, kFrameSingle, 4);
  StatusSlots()[1].window_number = OpenWindow({41, 22, 40, 4}, kFrameSingle, 4);
  WriteAt(1, 0, "\x03[Processed]");
  SelectWindow(main);
  read_.files_counted = 500;
  state_.files_written = 480;
  state_.kbytes_written = 1234567.4;
  SetClock({1000 + 200, 1000 + 200});
  Finish();
  EXPECT_EQ(CurrentWindowNumber(), main);
  EXPECT_EQ(RowText(22, 1, 38), "Runtime: 00:03:20      Files/sec: 2.50");
  // The frame line's title is drawn over by the plain line.
  EXPECT_EQ(RowText(21, 41, 38), std::string(38, '\xCD'));
  EXPECT_EQ(RowText(22, 41, 38), "Files: 480         KBytes:  1.234.567 ");
  CloseAllWindows();
}

// The closing box stays a second where a person sees it; headless it is not shown at all.
TEST_F(RunEndTest, ClosingBoxOnlyWithATerminal) {
  TerminalForceHeadless(true);
  Finish();
  EXPECT_EQ(g_slept_ms, 0);
  TerminalForceHeadless(false);
  Finish();
  EXPECT_EQ(g_slept_ms, 1000);
}

}  // namespace
