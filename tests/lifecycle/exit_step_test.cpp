/*
 * Runs program endings with their surroundings replaced, and checks what happens and in which
 * order. SetUp puts lambdas into Hooks() and ExitCalls() that append a short text to events, while
 * boxes keeps the arguments of each message box. The busy file is a real one in a temporary
 * directory. Tests call HandleProgramExit for the step itself, EndProcess for the way into it and
 * ShowHelpAndExit for the help box. Hooks, services and run state are global, so SetUp resets them
 * before each test and again for each case of a loop.
 */
#include "lifecycle/exit_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error_text.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "lifecycle/exit_step_services.h"
#include "lifecycle/process_end.h"
#include "services/busy_file.h"
#include "test_util.h"

namespace {

// Everything the exit step does, in order, as short texts.
std::vector<std::string> events;

// The texts are owned copies, because the string_view arguments need not outlive the call.
struct Box {
  int scheme = -1;
  std::string title, text;
  BoxButtons buttons = BoxButtons::kNone;
  int t = -1;
};
std::vector<Box> boxes;
// Makes the replaced message box end the run again, from inside the exit step.
bool halt_in_box = false;

void Record(const std::string& e) { events.push_back(e); }

class ExitStepTest : public ::testing::Test {
 protected:
  // Also called by hand inside tests, so it has to undo what an earlier ending left: recorded
  // events, changed services, run state and the busy file.
  void SetUp() override {
    events.clear();
    boxes.clear();
    halt_in_box = false;
    Hooks().write_log_line = [](char c, std::string_view t) {
      Record(std::string("log ") + c + " " + std::string(t));
    };
    Hooks().dispose_lists_once = [] { Record("dispose"); };
    Hooks().error_text = GetErrorText;
    Hooks().exit_step = HandleProgramExit;
    ExitServices& s = ExitCalls();
    s.close_log_file = [](int code) { Record("close log " + std::to_string(code)); };
    s.close_monitor_pipe = [] { Record("close pipe"); };
    s.show_message_box = [](uint8_t scheme, std::string_view title, std::string_view text,
                            BoxButtons buttons, int16_t t) {
      Record("box");
      boxes.push_back({scheme, std::string(title), std::string(text), buttons, t});
      if (halt_in_box) HaltRun(ExitCode::kUserBreak);
      return 0;
    };
    s.play_tone = [](int hz, int ms) {
      Record("tone " + std::to_string(hz) + "/" + std::to_string(ms));
    };
    s.delete_own_semaphores = [] { Record("semaphores"); };
    s.change_directory = [](std::string_view dir) { Record("chdir " + std::string(dir)); };
    s.restore_console = [] { Record("console"); };
    // This call and write_headless record nothing, so they do not show up in the expected
    // sequences.
    s.remove_work_files = [] {};
    s.write_headless = [](EndingText, std::string_view) {};
    // False leads to an error box without buttons; WaitIfErrorWaitsForOk overrides it to get the
    // OK button.
    s.wait_if_error = [] { return false; };

    RunState& run = ::Run();
    run.start_dir = "/START";
    run.busy_file_not_ours = false;
    run.current_line_no = 0;
    run.current_line_file.clear();
    run.error_context_text.clear();
    run.error_detail.clear();
    // A repeated SetUp may still find the file of the round before; it goes first so that the
    // claim starts from nothing.
    std::filesystem::remove(dir_.path() / "TABULON.BSY");
    ASSERT_EQ(ClaimBusyFile(dir_.str() + "/TABULON.BSY", 0), BusyClaim::kOurs);
  }
  bool BusyFileThere() const { return std::filesystem::exists(dir_.path() / "TABULON.BSY"); }

  TempDir dir_;
};

// The four tones before an error box, as hertz/milliseconds.
const std::vector<std::string> kTones = {"tone 1320/40", "tone 990/40", "tone 880/40",
                                         "tone 1320/30"};
// The last steps of an ending through HandleProgramExit; /START is the start_dir that SetUp gives
// the run.
const std::vector<std::string> kCleanUp = {"semaphores", "chdir /START"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(ExitStepTest, SilentEndingsOnlyCleanUp) {
  struct Case {
    int code;
    int status;
  };
  // The status is the low byte of the code, so 256 ends with 0, while the log is still closed with
  // the full 256.
  for (Case c : {Case{0, 0}, Case{255, 255}, Case{256, 0}}) {
    SetUp();
    EXPECT_EQ(HandleProgramExit(RunHalt{c.code, false, {}}), c.status);
    EXPECT_EQ(events, Join({{"close log " + std::to_string(c.code), "close pipe"}, kCleanUp}))
        << c.code;
    EXPECT_FALSE(BusyFileThere()) << c.code;
  }
}

// Between silent and error: one log line, but no lists disposed, no tones and no box.
TEST_F(ExitStepTest, UserBreakOnlyLogs) {
  EXPECT_EQ(HandleProgramExit(RunHalt{253, false, {}}), 253);
  EXPECT_EQ(events, Join({{"log ! User break", "close log 253", "close pipe"}, kCleanUp}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ExitStepTest, ErrorCodeReportsLineContextAndDetail) {
  ::Run().current_line_no = 12;
  ::Run().current_line_file = "C:\\BBS\\INC.CFG";
  ::Run().error_context_text = "FOO BAR";
  ::Run().error_detail = "C:\\LOG\\TB.LOG";
  EXPECT_EQ(HandleProgramExit(RunHalt{240, false, {}}), 240);
  // The semaphores are deleted twice, once before the tones and box and again in the clean-up.
  // File, line and context share one '=' line, the detail gets its own.
  EXPECT_EQ(events,
            Join({{"log ! Invalid or unknow parameter in configuration",
                   "log = \xC0\xC4[C:\\BBS\\INC.CFG, line 12] FOO BAR", "log = C:\\LOG\\TB.LOG",
                   "dispose", "semaphores"},
                  kTones,
                  {"box", "close log 240", "close pipe"},
                  kCleanUp}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].scheme, 8);
  EXPECT_EQ(boxes[0].title, "Error");
  // The box repeats the log texts without their marks: the first line starts with 03h, the others
  // with '~', where C0h C4h becomes a blank.
  EXPECT_EQ(boxes[0].text,
            "\x03Invalid or unknow parameter in configuration\r\n"
            "~ [C:\\BBS\\INC.CFG, line 12] FOO BAR\r\n~C:\\LOG\\TB.LOG");
  EXPECT_EQ(boxes[0].buttons, BoxButtons::kNone);
  EXPECT_EQ(boxes[0].t, 5000);
  EXPECT_FALSE(BusyFileThere());
}

TEST_F(ExitStepTest, WaitIfErrorWaitsForOk) {
  ExitCalls().wait_if_error = [] { return true; };
  HandleProgramExit(RunHalt{54, false, {}});
  ASSERT_EQ(boxes.size(), 1u);
  // The literal is split because C is a hex digit and would be taken into the \x03 escape. With no
  // line number, context or detail set, the message stands alone.
  EXPECT_EQ(boxes[0].text, "\x03" "Can't create file");
  EXPECT_EQ(boxes[0].buttons, BoxButtons::kOk);
  EXPECT_EQ(boxes[0].t, 0);
}

// The flag in RunHalt, not the code, selects this form: the address line comes first and the
// message follows, in the log as in the box.
TEST_F(ExitStepTest, RuntimeErrorLogsAddressAndShowsBox) {
  EXPECT_EQ(HandleProgramExit(RunHalt{204, true, "0000:0000"}), 204);
  EXPECT_EQ(events, Join({{"log \xFE Runtime Error 204 at Addr 0000:0000",
                           "log ! Invalid pointer operation", "dispose", "semaphores"},
                          kTones,
                          {"box", "close log 204", "close pipe"},
                          kCleanUp}));
  EXPECT_EQ(boxes[0].text,
            "\x03Runtime Error 204 at Addr 0000:0000\r\n\x03Invalid pointer operation");
}

TEST_F(ExitStepTest, HeapOverflowEndings) {
  // As a run-time error: logged, no box.
  HandleProgramExit(RunHalt{203, true, "0000:0000"});
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(events.front(), "log \xFE Runtime Error 203 at Addr 0000:0000");
  // From the heap hook (line number already cleared): text and box, no '=' line.
  SetUp();
  HandleProgramExit(RunHalt{203, false, {}});
  EXPECT_EQ(events.front(), "log ! Heap overflow (not enough memory)");
  // Dispose as the second event shows that nothing more was logged after the message.
  EXPECT_EQ(events[1], "dispose");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "\x03Heap overflow (not enough memory)");
  EXPECT_FALSE(BusyFileThere());
}

TEST_F(ExitStepTest, ForeignBusyFileStays) {
  ::Run().busy_file_not_ours = true;
  HandleProgramExit(RunHalt{239, false, {}});
  EXPECT_TRUE(BusyFileThere());
}

TEST_F(ExitStepTest, EndingDuringTheExitStepStillCleansUpOnce) {
  halt_in_box = true;
  InstallExitStep();
  // The first ending keeps its code: the kUserBreak raised inside the box changes neither the
  // status nor the code the log is closed with.
  EXPECT_EQ(EndProcess(RunHalt{240, false, {}}), 240);
  EXPECT_EQ(events.back(), "console");
  EXPECT_NE(std::find(events.begin(), events.end(), "close log 240"), events.end());
  EXPECT_FALSE(BusyFileThere());
  // The exit step is taken out once it ran: a later ending only ends.
  events.clear();
  // Again only the low byte is left: 300 - 256 = 44.
  EXPECT_EQ(EndProcess(RunHalt{300, false, {}}), 44);
  EXPECT_EQ(events, std::vector<std::string>{"console"});
}

// SetUp has already set Hooks().exit_step, but without InstallExitStep EndProcess goes straight to
// restoring the console. The busy file stays, since deleting it belongs to the skipped step.
TEST_F(ExitStepTest, EndingBeforeInstallSkipsTheExitStep) {
  EXPECT_EQ(EndProcess(RunHalt{251, false, {}}), 251);
  EXPECT_EQ(events, std::vector<std::string>{"console"});
  EXPECT_TRUE(BusyFileThere());
}

TEST_F(ExitStepTest, HelpBox) {
  struct Case {
    const char* error;
    std::string prefix;
    bool tones;
  };
  // B is a hex digit too, hence the split after \x7F.
  for (const Case& c : {Case{"", "", false}, Case{"Bad option -X", "\x7F" "Bad option -X\r\n\n", true}}) {
    SetUp();
    try {
      ShowHelpAndExit(c.error);
      FAIL() << "no halt";
    } catch (const RunHalt& halt) {
      // 255 is one of the silent codes, so the exit step that follows adds no error box to the
      // help.
      EXPECT_EQ(halt.code, 255);
    }
    EXPECT_EQ(events.front(), "semaphores");
    // Semaphores and box make 2 events; an error text adds the four tones, which makes 6.
    EXPECT_EQ(events.size(), c.tones ? 6u : 2u);
    ASSERT_EQ(boxes.size(), 1u);
    std::string help;
    for (std::string_view part : kHelpTexts) help += part;
    EXPECT_EQ(boxes[0].text, c.prefix + help);
    EXPECT_EQ(boxes[0].scheme, 3);
    EXPECT_EQ(boxes[0].title, "Help");
    EXPECT_EQ(boxes[0].buttons, BoxButtons::kOk);
  }
}

}  // namespace
