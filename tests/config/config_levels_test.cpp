/*
 * Reads nested configuration files through OpenConfigLevel, ReadLevelLine and CloseConfigLevel,
 * and checks the statements, their line numbers and the progress display. ReadConfig is a small
 * reading loop around those three calls, and HaltCode runs it and turns a RunHalt into its code. A
 * recording display writes its calls as strings into g_shown. After success or failure, the levels
 * and their line readers must both be back at depth 0.
 */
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

// Shared by the whole file and not cleared anywhere here, so a further test that installs the
// recorder must clear it before comparing.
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
  // The window argument is dropped, so the recorded text does not tell which window was drawn.
  void StartProgress(std::string_view label, std::string_view title, StatusWindow) override {
    RecordStart(label, title);
  }
  void UpdateProgress(uint32_t done, uint32_t total, StatusWindow) override {
    RecordUpdate(done, total);
  }
};

// Reads the files as the configuration reader does: INCLUDE opens a level, the end of a file
// closes it. Returns every statement with the line number it was read at.
std::vector<std::string> ReadConfig(ConfigLevelStackRec& levels, const std::string& name) {
  std::vector<std::string> seen;
  OpenConfigLevel(levels, "Reading: ", name);
  ::Run().current_line_no = 0;
  std::string line;
  for (;;) {
    if (ReadLevelLine(levels, line, kConfigComment, ::Run().current_line_no) < 0) {
      // The depth has to be read before the close, which lowers it; 1 means that the outermost
      // file is ending.
      bool last = levels.depth == 1;
      // Closing also puts back the line number of the outer file, which is why nothing is reset
      // here.
      CloseConfigLevel(levels, "Reading: ");
      if (last) break;
      continue;
    }
    // Positions count from 1. CutWordUpper moves pos past the word and leaves the line whole, so a
    // second call gets the file name and other statements are recorded complete.
    int pos = 1;
    if (CutWordUpper(line, pos) == "INCLUDE") {
      // Opening keeps the current line number for the return, so the number may be set to 0 only
      // afterwards.
      OpenConfigLevel(levels, "Reading: ", CutWordUpper(line, pos));
      ::Run().current_line_no = 0;
      continue;
    }
    seen.push_back(line + "@" + std::to_string(::Run().current_line_no));
  }
  return seen;
}

// Returns 0 when the reading ends normally. The caller owns the levels and can still check their
// depth after a halt.
int HaltCode(ConfigLevelStackRec& levels, const std::string& name) {
  try {
    ReadConfig(levels, name);
  } catch (const RunHalt& h) {
    return h.code;
  }
  return 0;
}

TEST(ConfigLevels, IncludeReturnsToTheOuterLine) {
  TempDir dir;
  LevelRecorder recorder;
  ScopedDisplay shown(recorder);
  WriteHere("MAIN.CFG", "A\r\n\r\nINCLUDE inc.cfg\r\nB\r\n");
  WriteHere("INC.CFG", "X\r\n; c\r\nY\r\n");
  ConfigLevelStackRec levels;
  EXPECT_EQ(ReadConfig(levels, "MAIN.CFG"),
            (std::vector<std::string>{"A@1", "X@1", "Y@3", "B@4"}));
  EXPECT_EQ(levels.depth, 0);
  EXPECT_EQ(levels.readers.depth, 0);
  EXPECT_EQ(g_shown, (std::vector<std::string>{
                         "Reading: \xEDMAIN.CFG", "start[  0%|]", "Reading: \xEDINC.CFG",
                         "start[  0%|]", "Reading: \xEDMAIN.CFG", "start[  0%|]",
                         "update 22/25"}));
}

TEST(ConfigLevels, MissingOrEmptyFileEndsTheRunWith252) {
  TempDir dir;
  WriteHere("MAIN.CFG", "A\r\nINCLUDE EMPTY.CFG\r\n");
  WriteHere("EMPTY.CFG", "");
  WriteHere("OTHER.CFG", "INCLUDE missing.cfg\r\n");
  struct Case {
    const char* file;
    // Included names appear in upper case because ReadConfig cuts them that way; none.cfg is
    // opened directly and keeps its case.
    const char* context;
  } cases[] = {{"MAIN.CFG", "EMPTY.CFG"}, {"OTHER.CFG", "MISSING.CFG"}, {"none.cfg", "none.cfg"}};
  // A reader of another file stays open.
  WriteHere("OUT.TXT", "x\r\n");
  LineReaderStackRec other;
  // The result is the size of the file: "x" and its line break make 3 bytes.
  ASSERT_EQ(OpenLineReader(other, "OUT.TXT"), 3);
  for (const auto& c : cases) {
    ::Run().error_context_text.clear();
    ConfigLevelStackRec levels;
    EXPECT_EQ(HaltCode(levels, c.file), CodeOf(ExitCode::kConfigFileNotFound)) << c.file;
    EXPECT_EQ(::Run().error_context_text, c.context);
    EXPECT_EQ(levels.depth, 0);
    EXPECT_EQ(levels.readers.depth, 0) << c.file;  // the levels' readers closed
    // The clean-up after a halt may close only the readers of its own stack.
    EXPECT_EQ(other.depth, 1) << c.file;
  }
  CloseLineReader(other);
}

TEST(ConfigLevels, NestingBeyondTenLevelsEndsTheRun) {
  TempDir dir;
  WriteHere("SELF.CFG", "A\r\nINCLUDE SELF.CFG\r\n");
  ConfigLevelStackRec self;
  // A file that includes itself meets the depth limit and halts with the same code as a missing
  // file, instead of opening files without end.
  EXPECT_EQ(HaltCode(self, "SELF.CFG"), CodeOf(ExitCode::kConfigFileNotFound));
  EXPECT_EQ(::Run().error_context_text, "SELF.CFG");
  EXPECT_EQ(self.depth, 0);
  EXPECT_EQ(self.readers.depth, 0);

  // Ten levels are allowed.
  for (int i = 1; i < 10; ++i)
    WriteHere("L" + std::to_string(i) + ".CFG",
                       "S" + std::to_string(i) + "\r\nINCLUDE L" + std::to_string(i + 1) + ".CFG\r\n");
  WriteHere("L10.CFG", "DEEP\r\n");
  ConfigLevelStackRec levels;
  std::vector<std::string> seen = ReadConfig(levels, "L1.CFG");
  // L1 to L9 give one statement each and L10 gives DEEP, which makes ten.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.back(), "DEEP@1");
}

}  // namespace
