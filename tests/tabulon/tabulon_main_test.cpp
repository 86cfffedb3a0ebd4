#include "tabulon/tabulon_main.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "console/run_display.h"
#include "foundation/file_base_state.h"
#include "foundation/program_hooks.h"
#include "foundation/run_state.h"
#include "platform/screen.h"
#include "support/screen_text.h"
#include "test_util.h"

namespace {

std::vector<std::string> calls;

// The free-memory figure runs `g_on_memory`.
void (*g_on_memory)() = nullptr;
class MemoryDisplay : public HeadlessDisplay {
 public:
  void ShowFreeMemory() override { g_on_memory(); }
};

TEST(HeapHookTest, FreesClearsLineAndEndsWith203) {
  Hooks().dispose_lists_once = [] { calls.push_back("dispose"); };
  MemoryDisplay display;
  ScopedDisplay shown(display);
  g_on_memory = [] { calls.push_back("memory"); };
  ::Run().current_line_no = 17;
  std::set_new_handler(OnHeapExhausted);
  EXPECT_THROW(OnHeapExhausted(), HeapExhausted);
  EXPECT_EQ(calls, (std::vector<std::string>{"memory", "dispose"}));
  EXPECT_EQ(::Run().current_line_no, 0);
  // The earlier handler (none here) is back, so a failing allocation in the exit step does
  // not come back to the hook.
  EXPECT_EQ(std::get_new_handler(), nullptr);

  // An allocation that fails inside the hook neither enters it again nor turns the ending
  // into another one.
  calls.clear();
  g_on_memory = [] {
    calls.push_back(std::get_new_handler() == OnHeapExhausted ? "memory, hook still in place"
                                                              : "memory");
    throw std::bad_alloc();
  };
  std::set_new_handler(OnHeapExhausted);
  EXPECT_THROW(OnHeapExhausted(), HeapExhausted);
  EXPECT_EQ(calls, (std::vector<std::string>{"memory", "dispose"}));
}

// The sample file base of the repository, copied into the test's directory.
std::string CopySample(const TempDir& dir) {
  const std::filesystem::path sample =
      std::filesystem::path(TABULON_FIXTURES).parent_path().parent_path() / "examples";
  std::filesystem::copy(sample, dir.path(), std::filesystem::copy_options::recursive);
  return (dir.path() / "tabulon").string();
}

// What the run left on the screen and on the disk as it reached the main run and its end.
std::string g_screen_at_start;
std::string g_screen_at_end;
uint32_t g_start_stamp_at_end = 0;
bool g_semaphore_during_run = false;

// The program start connects the run to the console, the clock and the semaphores: the
// reading rows and the area rows reach the main window, the run has its start stamp, and the
// semaphore file the run set is gone when the program has ended.
TEST(TabulonMainWiringTest, RunReachesConsoleClockAndSemaphores) {
  TempDir dir;
  const std::string program = CopySample(dir);
  std::ofstream(dir.path() / "TABULON.CFG", std::ios::app) << "SEMAPHORE TABULON.SEM SET\r\n";
  const char* argv[] = {program.c_str(), nullptr};
  TabulonProbes probes;
  probes.before_main_run = [] { g_screen_at_start = ScreenText(); };
  probes.after_main_run = [](const FileBaseRunState& run) {
    g_screen_at_end = ScreenText();
    g_start_stamp_at_end = run.run_start_stamp;
    g_semaphore_during_run = std::filesystem::exists("TABULON.SEM");
  };
  EXPECT_EQ(TabulonMainWithProbes(1, argv, probes), 0);
  EXPECT_NE(g_screen_at_start.find("Reading areafile: AREAS.BBS"), std::string::npos)
      << g_screen_at_start;
  EXPECT_NE(g_screen_at_end.find("Processing [TOOLS.ARCHIVE"), std::string::npos)
      << g_screen_at_end;
  EXPECT_NE(g_start_stamp_at_end, 0u);
  EXPECT_TRUE(g_semaphore_during_run);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TABULON.SEM"));
}

// Every area takes one row of the main window: " Processing " with the area line, and its
// count right-aligned at the end of the same row (no row of its own).
TEST(TabulonMainWiringTest, EachAreaTakesOneRowWithItsCount) {
  TempDir dir;
  const std::string program = CopySample(dir);
  const char* argv[] = {program.c_str(), nullptr};
  TabulonProbes probes;
  probes.after_main_run = [](const FileBaseRunState&) { g_screen_at_end = ScreenText(); };
  ASSERT_EQ(TabulonMainWithProbes(1, argv, probes), 0);
  std::istringstream rows(g_screen_at_end);
  const std::regex area_row(R"( Processing \[[A-Z.]+ *\] \S+ \.+\d+ )");
  const std::regex count_only(R"( *\d+ *)");
  int area_rows = 0;
  for (std::string row; std::getline(rows, row);) {
    if (row.find("Processing [") != std::string::npos) {
      ++area_rows;
      EXPECT_TRUE(std::regex_match(row, area_row)) << "[" << row << "]\n" << g_screen_at_end;
    }
    EXPECT_FALSE(std::regex_match(row, count_only)) << "[" << row << "]\n" << g_screen_at_end;
  }
  EXPECT_GE(area_rows, 2) << g_screen_at_end;
}

// Every way out of the program block gives its exit status: the normal end, the heap hook's
// 203, a fault that no unit handled (a run-time error, so the exit step still runs) and a
// user break. One process per case: the program block runs once per process.
struct Ending {
  const char* name;
  void (*after_run)(const FileBaseRunState& run);
  int status;
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

class TabulonMainTest : public ::testing::TestWithParam<Ending> {};

TEST_P(TabulonMainTest, EndsWithItsStatus) {
  TempDir dir;
  const std::string program = CopySample(dir);
  const char* argv[] = {program.c_str(), nullptr};
  TabulonProbes probes;
  probes.after_main_run = GetParam().after_run;
  EXPECT_EQ(TabulonMainWithProbes(1, argv, probes), GetParam().status);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "TABULON.BSY"));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TabulonMainTest,
    ::testing::Values(
        Ending{"Normal", [](const FileBaseRunState&) {}, 0},
        Ending{"HeapExhausted", [](const FileBaseRunState&) { throw HeapExhausted(); }, 203},
        Ending{"Fault", [](const FileBaseRunState&) { throw std::runtime_error("fault"); }, 216},
        Ending{"UserBreak", [](const FileBaseRunState&) { HaltRun(ExitCode::kUserBreak); }, 253}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
