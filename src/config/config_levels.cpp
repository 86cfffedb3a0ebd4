/*
 * Keeps a fixed stack of up to ten open text files, so that reading can descend into an included
 * file and later resume the outer one where it stopped. Opening pushes a record and a line reader
 * together and closing removes both, so the top record belongs to the file that gives the next
 * line. The run-wide file name follows the top level. The line number is saved on opening and put
 * back on closing, but restarting it for the new file is left to the caller.
 */
#include "config/config_levels.h"

#include "console/run_display.h"
#include "foundation/line_reader.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"

namespace {

constexpr char kHighlightToggle = '\xED';
constexpr std::string_view kStartPercent = "  0%";

void ShowLevelRow(std::string_view caption, std::string_view name) {
  std::string row = CutText(caption);
  AppendText(row, std::string_view(&kHighlightToggle, 1));
  AppendText(row, UpperCaseStr(name));
  Display().ShowRow(row);
}

void ResetProgress() {
  Display().StartProgress(kStartPercent, "", StatusWindow::kLeft);
}

// Closes the readers of the levels that have one, clears the stack and ends the run.
[[noreturn]] void FailLevel(ConfigLevelStackRec& st, std::string_view file_name) {
  while (st.depth > 0) {
    ConfigLevelRec& level = st.levels[st.depth - 1];
    if (level.reader_open) CloseLineReader(st.readers);
    level = ConfigLevelRec();
    --st.depth;
  }
  Run().error_context_text = CutText(file_name);
  HaltRun(ExitCode::kConfigFileNotFound);
}

}  // namespace

ConfigLevelRec& TopConfigLevel(ConfigLevelStackRec& st) { return st.levels[st.depth - 1]; }

int ReadLevelLine(ConfigLevelStackRec& st, std::string& text, uint16_t comment_chars,
                  int32_t& line_counter) {
  return ReadCleanLine(st.readers, text, comment_chars, TopConfigLevel(st).read_position,
                       line_counter);
}

void OpenConfigLevel(ConfigLevelStackRec& st, std::string_view caption,
                     std::string_view file_name) {
  ShowLevelRow(caption, file_name);
  // Tested before a slot is taken: at depth 10 the index would already be past the last element,
  // levels[9].
  if (st.depth >= kMaxConfigLevels) FailLevel(st, file_name);  // nested too deep

  ConfigLevelRec& level = st.levels[st.depth++];
  level = ConfigLevelRec();
  level.file_size = OpenLineReader(st.readers, file_name);
  level.reader_open = level.file_size >= 0;
  level.read_position = 0;
  // CloseConfigLevel puts this number back, so it must be saved before the caller restarts the
  // counter.
  level.including_line = Run().current_line_no;
  level.name = CutText(UpperCaseStr(file_name));
  level.given_name = CutText(file_name);
  // Comes after the record is filled, so that FailLevel sees reader_open and closes the reader of
  // an empty file.
  if (level.file_size <= 0) FailLevel(st, file_name);  // missing or empty
  Run().current_line_file = level.given_name;
  ResetProgress();
}

void CloseConfigLevel(ConfigLevelStackRec& st, std::string_view caption) {
  if (st.depth == 0) return;
  ConfigLevelRec& closed = st.levels[st.depth - 1];
  if (closed.reader_open) CloseLineReader(st.readers);
  // Copied out first, because the next statement wipes the record that holds it.
  int32_t including_line = closed.including_line;
  closed = ConfigLevelRec();
  --st.depth;
  if (st.depth == 0) {
    Run().current_line_file.clear();
    return;
  }

  const ConfigLevelRec& outer = TopConfigLevel(st);
  ShowLevelRow(caption, outer.name);
  Run().current_line_no = including_line;
  Run().current_line_file = outer.given_name;
  ResetProgress();
  Display().UpdateProgress(outer.read_position, static_cast<uint32_t>(outer.file_size), StatusWindow::kLeft);
}
