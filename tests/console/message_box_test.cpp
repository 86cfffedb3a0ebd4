#include "console/message_box.h"

#include <string>
#include <vector>

#include "console/break_question.h"
#include "console/console_test_util.h"

namespace {

class MessageBoxTest : public ConsoleTest {};

// The screen as it stood when the first scripted key was taken.
ScreenModel g_seen;
int g_taps = 0;
void Snap() {
  if (g_taps++ == 0) ScreenSnapshot(g_seen);
}

std::string SeenText(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(g_seen.cells[row][c].ch);
  return s;
}

TEST_F(MessageBoxTest, BreakQuestionBoxGeometryAndButtons) {
  g_taps = 0;
  SetScriptTap(Snap);
  PushScriptedKeys({kKeyEsc});
  EXPECT_EQ(ShowMessageBox(3, "", AbortQuestionText, &YesNoButtons, 1), -1);
  // 38 x 7 at column 22, row 10 (1-based): 0-based corner (21, 9); frame plus shadow.
  EXPECT_EQ(g_seen.cells[9][21].ch, 0xD5);
  EXPECT_EQ(g_seen.cells[9][57].ch, 0xB8);
  EXPECT_EQ(g_seen.cells[14][21].ch, 0xD4);
  EXPECT_EQ(g_seen.cells[15][58].attr, 0x08);
  EXPECT_EQ(g_seen.cells[9][58].attr, 0x07);  // the top row casts no shadow
  EXPECT_EQ(SeenText(10, 23, 33), "Do you want abbort this session ?");
  // Buttons on the third inner row at offsets 10 and 21; No is preselected.
  EXPECT_EQ(SeenText(12, 31, 8), "  Yes  \xDC");
  EXPECT_EQ(SeenText(12, 42, 7), "  No  \xDC");
  EXPECT_EQ(SeenText(13, 32, 7), std::string(7, '\xDF'));
  EXPECT_EQ(SeenText(13, 43, 6), std::string(6, '\xDF'));
  EXPECT_EQ(g_seen.cells[12][31].attr, 0x20);  // caption
  EXPECT_EQ(g_seen.cells[12][33].attr, 0x21);  // hotkey Y
  EXPECT_EQ(g_seen.cells[12][42].attr, 0x2F);  // selected caption
  EXPECT_EQ(g_seen.cells[12][44].attr, 0x2E);  // selected hotkey N
  EXPECT_EQ(g_seen.cells[12][38].attr, 0x70);  // shadows: black on the box background
  EXPECT_EQ(g_seen.cells[13][32].attr, 0x70);
  // Closed again: the screen is as before.
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(RowText(r), std::string(80, ' '));
}

struct ChoiceCase {
  std::vector<uint16_t> keys;
  int result;
};

TEST_F(MessageBoxTest, KeysChooseAButton) {
  const std::vector<ChoiceCase> cases = {
      {{'n'}, 1},
      {{'N'}, 1},
      {{'y'}, 0},
      {{kKeyEnter}, 1},  // the preselected button
      {{kKeyEsc}, -1},
      {{kKeyLeft, kKeyEnter}, 0},
      {{kKeyLeft, kKeyLeft, kKeyEnter}, 1},  // Left from the first selects the last
      {{kKeyTab, kKeyEnter}, 0},             // Tab from the last selects the first
      {{kKeyRight, kKeyRight, kKeyEnter}, 1},
      {{'x', kKeyF1, kKeyDown, kKeyEnter}, 1},  // other keys are ignored
  };
  for (const auto& c : cases) {
    ClearScriptedInput();
    PushScriptedKeys(c.keys);
    EXPECT_EQ(ShowMessageBox(3, "", "\x03Question", &YesNoButtons, 1), c.result) << c.keys[0];
    EXPECT_EQ(CurrentWindow(), nullptr);
  }
}

TEST_F(MessageBoxTest, SelectionMovesTheHighlight) {
  static ScreenModel after_left;
  static int taps;
  taps = 0;
  SetScriptTap([] {
    if (++taps == 2) ScreenSnapshot(after_left);
  });
  PushScriptedKeys({kKeyLeft, kKeyEnter});
  EXPECT_EQ(ShowMessageBox(3, "", "\x03Question", &YesNoButtons, 1), 0);
  // The bar (21) is wider than the text: a box of 26 x 7.
  int col = (82 - 26) / 2 - 1, row = (27 - 7) / 2 - 1;
  int yes = col + (26 - 17) / 2;
  EXPECT_EQ(after_left.cells[row + 3][yes + 2].attr, 0x2E);       // Y selected
  EXPECT_EQ(after_left.cells[row + 3][yes + 11 + 2].attr, 0x21);  // N not
}

TEST_F(MessageBoxTest, HeadlessChoiceIsEscAtOnce) {
  EXPECT_EQ(ShowMessageBox(8, "Error", "\x03Disk write error", &OkButtons, 0), -1);
}

TEST_F(MessageBoxTest, SizesFollowTheText) {
  struct Case {
    std::string text;
    int w, h;
  };
  const std::vector<Case> cases = {
      {std::string(80, 'x'), 76, 4},    // cut to 76
      {"ab\r\n~abcdef~\r\nabc", 11, 6},  // toggles take no width
      {"one\ntwo\nthree", 16, 6},       // a lone LF does not end the measured line
      {std::string(30, '\n'), 5, 20},   // cut to 20 rows
  };
  for (const auto& c : cases) {
    ShowMessageBox(3, "", c.text, nullptr, 0);
    WindowRec* w = CurrentWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->outer_width, c.w) << c.text;
    EXPECT_EQ(w->outer_height, c.h) << c.text;
    EXPECT_EQ(w->column, (82 - c.w) / 2 - 1);
    EXPECT_EQ(w->row, (27 - c.h) / 2 - 1);
    CloseCurrentWindow();
  }
  // An empty text with buttons: 15 x 6 at column 33, row 10 (1-based), no text row.
  g_taps = 0;
  SetScriptTap(Snap);
  PushScriptedKeys({kKeyEsc});
  ShowMessageBox(3, "", "", &OkButtons, 0);
  EXPECT_EQ(g_seen.cells[9][32].ch, 0xD5);
  EXPECT_EQ(g_seen.cells[13][32].ch, 0xD4);
  EXPECT_EQ(SeenText(11, 36, 7), "  OK  \xDC");
}

TEST_F(MessageBoxTest, LongLineIsCutAtTheFrameAndTitleIsCentred) {
  ShowMessageBox(3, "Help", std::string(80, 'x'), nullptr, 0);
  EXPECT_EQ(RowText(11, 3, 73), std::string(73, 'x'));
  EXPECT_EQ(CharAt(11, 76), 0xB3);
  CloseCurrentWindow();
  ShowMessageBox(3, "Help", "0123456789", nullptr, 0);  // 15 wide at 0-based column 32
  EXPECT_EQ(RowText(10, 36, 6), " Help ");
  EXPECT_EQ(AttrAt(10, 37), 0x71);
  EXPECT_EQ(RowText(11, 33, 10), "0123456789");
}

std::vector<int> g_sleeps;
int g_tones = 0;

TEST_F(MessageBoxTest, TimedNoticeWaitsInFiftyMillisecondSteps) {
  TerminalForceHeadless(false);
  SetSleepHook([](int32_t ms) { g_sleeps.push_back(ms); });
  SetToneHook([](int hz, int ms) {
    EXPECT_EQ(hz, 880);
    EXPECT_EQ(ms, 20);
    ++g_tones;
  });
  g_sleeps.clear();
  ShowMessageBox(3, "", "\x03Session successful completed", nullptr, 1000);
  EXPECT_EQ(g_sleeps, std::vector<int>(20, 50));
  EXPECT_EQ(g_tones, 0);
  EXPECT_EQ(CurrentWindow(), nullptr);

  g_sleeps.clear();
  ShowMessageBox(8, "Error", "\x03Disk write error", nullptr, -5000);
  EXPECT_EQ(g_tones, 100);
  EXPECT_EQ(g_sleeps, std::vector<int>(100, 30));

  // A key ends the wait at once and is not passed on.
  g_sleeps.clear();
  PushScriptedKeys({'x', 'y'});
  ShowMessageBox(3, "", "notice", nullptr, 5000);
  EXPECT_TRUE(g_sleeps.empty());
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(MessageBoxTest, TimedNoticeShowsDoneAndHeadlessDoesNotWait) {
  SetSleepHook([](int32_t ms) { g_sleeps.push_back(ms); });
  g_sleeps.clear();
  // Headless: no wait at all; the box is drawn and closed.
  ShowMessageBox(3, "", "notice", nullptr, 5000);
  EXPECT_TRUE(g_sleeps.empty());
  EXPECT_EQ(CurrentWindow(), nullptr);
  // The Done button, selected, at ((w - 8) div 2, inner height - 1): box 11 x 7.
  ShowMessageBox(3, "", "notice", nullptr, 0);
  WindowRec* w = CurrentWindow();
  ASSERT_NE(w, nullptr);
  DrawButton((11 - 8) / 2, w->inner_height - 1, DoneButton, true);
  EXPECT_EQ(RowText(w->row + w->inner_height - 1, w->column + 1, 7), " Done \xDC");
  EXPECT_EQ(AttrAt(w->row + w->inner_height - 1, w->column + 2), 0x2E);
}

TEST_F(MessageBoxTest, MeasureButtonBar) {
  int width = -1, last = -9;
  MeasureButtonBar(&YesNoButtons, width, last);
  EXPECT_EQ(width, 21);
  EXPECT_EQ(last, 1);
  MeasureButtonBar(&OkButtons, width, last);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(last, 0);
}

TEST_F(MessageBoxTest, HelpHookIsTheDefaultWhileABoxRuns) {
  static int calls = 0;
  HelpKeyHook = [](uint16_t) { ++calls; };
  PushScriptedKeys({kKeyF1, kKeyEsc});
  ShowMessageBox(3, "", "x", &OkButtons, 0);
  EXPECT_EQ(calls, 0);
  PushScriptedKeys({kKeyF1});
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(calls, 1);
  HelpKeyHook = DefaultHelpHook;
}

}  // namespace
