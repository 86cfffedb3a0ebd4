/*
 * Drives the description editor with scripted keys and checks its result code, the text handed
 * back, the FILE_ID.DIZ it writes and the screen it draws. Keys are queued before the call, since
 * the editor takes them while it runs and returns after the key that closes it. The text is passed
 * by reference and changed in place, so result, text and file are compared separately.
 */
#include "console/description_editor.h"

#include <gtest/gtest.h>

#include "console/text_editor.h"
#include "foundation/idle_time.h"
#include "foundation/program_hooks.h"
#include "foundation/settings.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "services/log_file.h"
#include "support/fresh_context.h"
#include "test_util.h"

namespace {

constexpr uint16_t kF2 = 0x3C00, kF3 = 0x3D00;

// Each test has its own folder, where Diz() looks for the file. Keys left over are dropped at the
// end so that they cannot reach another test.
class DescriptionEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TerminalForceHeadless(true);
    ScreenClear();
  }
  void TearDown() override { ClearScriptedInput(); }
  std::string Diz() { return ReadFileBytes(dir_.path() / "FILE_ID.DIZ"); }
  bool DizExists() { return std::filesystem::exists(dir_.path() / "FILE_ID.DIZ"); }
  TempDir dir_;
  EditorMode mode_;  // the test's run's editor mode
  ProgramPlace here_;  // no directory: FILE_ID.DIZ goes to the current one, the test's folder
};

TEST_F(DescriptionEditorTest, SavingTrimsTheTextAndWritesFileIdDiz) {
  struct Case {
    std::string text;
    uint16_t key;
    int result;
    std::string saved;
  };
  // White space goes from both ends of the text, but the indent of "world" on the second line
  // stays, and one CR LF closes the text. A blank text becomes empty without a CR LF, and it
  // replaces the "One line" file of the case before.
  const Case cases[] = {
      {"\r\n  Hello\r\n  world  \r\n\r\n\r\n", kF2, kDescSaved, "Hello\r\n  world\r\n"},
      {"One line", kF3, kDescSavedAndAdd, "One line\r\n"},
      {"", kF2, kDescSaved, ""},
      {"  \r\n \r\n", kF2, kDescSaved, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    PushScriptedKeys({c.key});
    EXPECT_EQ(EditDescription(text, "ARCHIVE.ZIP", here_, mode_), c.result);
    EXPECT_EQ(text, c.saved);
    EXPECT_EQ(Diz(), c.saved);
  }
}

TEST_F(DescriptionEditorTest, EscKeepsTheEditInPlaceAndWritesNothing) {
  std::string text = "old";
  PushScriptedKeys({'n', 'e', 'w', ' ', kKeyEsc});
  EXPECT_EQ(EditDescription(text, "ARCHIVE.ZIP", here_, mode_), kDescCancelled);
  // The keys go in at the start of the text. Cancelling does not undo them, so a caller that needs
  // the old text must keep a copy.
  EXPECT_EQ(text, "new old");
  EXPECT_FALSE(DizExists());
}

TEST_F(DescriptionEditorTest, HeadlessCancelsAtOnce) {
  std::string text = "old";
  IdleTime idle;
  EXPECT_EQ(OpenDescriptionEditor(text, "ARCHIVE.ZIP", Settings{}, mode_, idle), kDescCancelled);
  EXPECT_FALSE(DizExists());
}

ScreenModel g_seen;
// Called while a key is being taken, when the editor is still on the screen; after EditDescription
// returns, the old screen is back.
void KeepScreen() { g_seen = Screen(); }

std::string CellText(const ScreenModel& s, int row, int col, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(s.cells[row][col + i].ch);
  return out;
}

TEST_F(DescriptionEditorTest, ShowsTheEditorAndTheKeyLineAndRestoresTheScreen) {
  ScreenModel before = Screen();
  std::string text = "Hello";
  SetScriptTap(KeepScreen);
  PushScriptedKeys({kKeyEsc});
  EditDescription(text, "ARCHIVE.ZIP", here_, mode_);
  SetScriptTap(nullptr);

  // Editor window: frame from column 14, row 5 (1-based), title from column 2 of its top line.
  EXPECT_EQ(CellText(g_seen, 4, 13, 31), "\xD5\xCD Description for ARCHIVE.ZIP ");
  EXPECT_EQ(g_seen.cells[4][15].attr, 0x1B);
  EXPECT_EQ(g_seen.cells[4][32].attr, 0x1A);
  EXPECT_EQ(CellText(g_seen, 4, 51, 13), "\xCD\xCD[  1:  1]\xCD\xB8");
  EXPECT_EQ(CellText(g_seen, 5, 14, 6), "Hello ");
  // Row and column in one number: 514 is row 5, column 14, the first cell inside the frame.
  EXPECT_EQ(g_seen.cursor_row * 100 + g_seen.cursor_col, 514);
  // Key line window: column 15, row 21, scheme 1, the key names highlighted.
  EXPECT_EQ(CellText(g_seen, 20, 14, 17), "\x1B\x1A\x18\x19 Cursor  F2 S");
  EXPECT_EQ(g_seen.cells[20][14].attr, 0x74);
  EXPECT_EQ(g_seen.cells[20][18].attr, 0x70);
  EXPECT_EQ(g_seen.cells[20][27].attr, 0x74);

  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_EQ(CellText(Screen(), row, 0, 80), CellText(before, row, 0, 80)) << row;
  }
}

TEST_F(DescriptionEditorTest, AFileIdDizThatCannotBeCreatedIsLogged) {
  const ProgramPlace missing{"MISSING\\", ""};
  TestSettings().log_file_name = "TABULON.LOG";
  Hooks().write_log_line = WriteLogLine;
  ASSERT_EQ(OpenLogFile(TestSettings()), 0);
  std::string text = "kept";
  PushScriptedKeys({kF2});
  // A failed save reports a cancel and leaves the text without the CR LF that a successful one
  // adds.
  EXPECT_EQ(EditDescription(text, "ARCHIVE.ZIP", missing, mode_), kDescCancelled);
  EXPECT_EQ(text, "kept");
  // Closed first, so that the line is in the file when it is read.
  CloseLogFile(-1);
  std::string log = ReadFileBytes(dir_.path() / "TABULON.LOG");
  EXPECT_NE(log.find("Can't create file MISSING\\FILE_ID.DIZ\r\n"), std::string::npos) << log;
}

}  // namespace
