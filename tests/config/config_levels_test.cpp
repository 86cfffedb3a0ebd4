#include "config/config_levels.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/run_display.h"
#include "foundation/line_breaks.h"
#include "foundation/line_reader.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/text_words.h"
#include "test_util.h"

namespace {

// Writes a file in the current (temporary) directory.
void Write(const std::string& name, const std::string& bytes) {
  WriteFileBytes(std::filesystem::current_path() / name, bytes);
}

std::vector<std::string> g_shown;

void Record(std::string_view text) { g_shown.emplace_back(text); }
void RecordStart(std::string_view percent, std::string_view title) {
  g_shown.push_back("start[" + std::string(percent) + "|" + std::string(title) + "]");
}
void RecordUpdate(uint32_t done, uint32_t total) {
  g_shown.push_back("update " + std::to_string(done) + "/" + std::to_string(total));
}

// What the levels show on the display, recorded as above.
class LevelRecorder : public HeadlessDisplay {
 public:
  void ShowRow(std::string_view text) override { Record(text); }
  void StartProgress(std::string_view label, std::string_view title, StatusWindow) override {
    RecordStart(label, title);
  }
  void UpdateProgress(uint32_t done, uint32_t total, StatusWindow) override {
    RecordUpdate(done, total);
  }
};

// Reads the files as the configuration reader does: INCLUDE opens a level, the end of a file
// closes it. Returns every statement with the line number it was read at.
std::vector<std::string> ReadConfig(const std::string& name) {
  std::vector<std::string> seen;
  OpenConfigLevel("Reading: ", name);
  ::Run().current_line_no = 0;
  std::string line;
  for (;;) {
    if (ReadCleanLine(line, kConfigComment, TopConfigLevel().read_position,
                      ::Run().current_line_no) < 0) {
      bool last = ConfigLevels().depth == 1;
      CloseConfigLevel("Reading: ");
      if (last) break;
      continue;
    }
    int pos = 1;
    if (CutWordUpper(line, pos) == "INCLUDE") {
      OpenConfigLevel("Reading: ", CutWordUpper(line, pos));
      ::Run().current_line_no = 0;
      continue;
    }
    seen.push_back(line + "@" + std::to_string(::Run().current_line_no));
  }
  return seen;
}

int HaltCode(const std::string& name) {
  try {
    ReadConfig(name);
  } catch (const RunHalt& h) {
    return h.code;
  }
  return 0;
}

TEST(ConfigLevels, IncludeReturnsToTheOuterLine) {
  TempDir dir;
  LevelRecorder recorder;
  ScopedDisplay shown(recorder);
  Write("MAIN.CFG", "A\r\n\r\nINCLUDE inc.cfg\r\nB\r\n");
  Write("INC.CFG", "X\r\n; c\r\nY\r\n");
  EXPECT_EQ(ReadConfig("MAIN.CFG"),
            (std::vector<std::string>{"A@1", "X@1", "Y@3", "B@4"}));
  EXPECT_EQ(ConfigLevels().depth, 0);
  EXPECT_EQ(LineReaders().depth, 0);
  EXPECT_EQ(g_shown, (std::vector<std::string>{
                         "Reading: \xEDMAIN.CFG", "start[  0%|]", "Reading: \xEDINC.CFG",
                         "start[  0%|]", "Reading: \xEDMAIN.CFG", "start[  0%|]",
                         "update 22/25"}));
}

TEST(ConfigLevels, MissingOrEmptyFileEndsTheRunWith252) {
  TempDir dir;
  Write("MAIN.CFG", "A\r\nINCLUDE EMPTY.CFG\r\n");
  Write("EMPTY.CFG", "");
  Write("OTHER.CFG", "INCLUDE missing.cfg\r\n");
  struct Case {
    const char* file;
    const char* context;
  } cases[] = {{"MAIN.CFG", "EMPTY.CFG"}, {"OTHER.CFG", "MISSING.CFG"}, {"none.cfg", "none.cfg"}};
  // A reader of another file, open below the levels, stays open.
  Write("OUT.TXT", "x\r\n");
  ASSERT_EQ(OpenLineReader("OUT.TXT"), 3);
  for (const auto& c : cases) {
    ::Run().error_context_text.clear();
    EXPECT_EQ(HaltCode(c.file), CodeOf(ExitCode::kConfigFileNotFound)) << c.file;
    EXPECT_EQ(::Run().error_context_text, c.context);
    EXPECT_EQ(ConfigLevels().depth, 0);
    EXPECT_EQ(LineReaders().depth, 1) << c.file;  // the levels' readers closed, no more
  }
  CloseLineReader();
}

TEST(ConfigLevels, NestingBeyondTenLevelsEndsTheRun) {
  TempDir dir;
  Write("SELF.CFG", "A\r\nINCLUDE SELF.CFG\r\n");
  EXPECT_EQ(HaltCode("SELF.CFG"), CodeOf(ExitCode::kConfigFileNotFound));
  EXPECT_EQ(::Run().error_context_text, "SELF.CFG");
  EXPECT_EQ(ConfigLevels().depth, 0);
  EXPECT_EQ(LineReaders().depth, 0);

  // Ten levels are allowed.
  for (int i = 1; i < 10; ++i)
    Write("L" + std::to_string(i) + ".CFG",
                   "S" + std::to_string(i) + "\r\nINCLUDE L" + std::to_string(i + 1) + ".CFG\r\n");
  Write("L10.CFG", "DEEP\r\n");
  std::vector<std::string> seen = ReadConfig("L1.CFG");
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.back(), "DEEP@1");
}

}  // namespace
