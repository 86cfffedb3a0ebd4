#include "console/break_question.h"

#include <signal.h>

#include <string>
#include <vector>

#include "console/console_test_util.h"
#include "foundation/run_halt.h"

namespace {

class BreakTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallBreakHandling();
    SetBreakQuestionEnabled(true);
  }
};

int HaltCode(void (*step)()) {
  try {
    step();
  } catch (const RunHalt& h) {
    return h.code;
  }
  return -1;
}

TEST_F(BreakTest, HeadlessASignalMeansYes) {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    raise(sig);
    EXPECT_TRUE(BreakPending());
    EXPECT_EQ(HaltCode([] { CheckBreak(); }), 253) << sig;
    EXPECT_FALSE(BreakPending());
  }
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), -1);  // nothing pending: nothing happens
}

TEST_F(BreakTest, TheQuestionIsAskedAtTheNextSafePoint) {
  TerminalForceHeadless(false);
  struct Case {
    std::vector<uint16_t> keys;
    int code;
  };
  const std::vector<Case> cases = {
      {{'y'}, 253}, {{kKeyLeft, kKeyEnter}, 253}, {{'N'}, -1}, {{kKeyEnter}, -1}, {{kKeyEsc}, -1}};
  for (const auto& c : cases) {
    ScreenClear();
    OpenWindow({1, 6, 80, 17}, kFrameSingle, 2);
    WriteWindowText("line", true);
    static ScreenModel before;
    ScreenSnapshot(before);
    PushScriptedKeys(c.keys);
    raise(SIGINT);
    EXPECT_EQ(HaltCode([] { CheckBreak(); }), c.code);
    EXPECT_FALSE(KeyWaiting());
    if (c.code == -1) {  // the run goes on with the screen and window as they were
      EXPECT_EQ(CurrentWindowNumber(), 1);
      for (int r = 0; r < kScreenRows; ++r)
        for (int col = 0; col < kScreenCols; ++col)
          ASSERT_EQ(Screen().cells[r][col], before.cells[r][col]);
    }
    CloseAllWindows();
  }
}

TEST_F(BreakTest, WindowWritesAndKeyWaitsAreSafePoints) {
  TerminalForceHeadless(false);
  OpenWindow({1, 6, 80, 17}, kFrameSingle, 2);
  PushScriptedKeys({'y'});
  raise(SIGINT);
  EXPECT_EQ(HaltCode([] { WriteWindowText("text", true); }), 253);
  EXPECT_EQ(RowText(6, 1, 4), "text");  // the write itself finished first

  PushScriptedKeys({'n', 'a'});
  raise(SIGQUIT);
  EXPECT_EQ(WaitForKey(), 'a');
}

TEST_F(BreakTest, ASecondSignalWhileTheQuestionIsOpenAddsNoBox) {
  TerminalForceHeadless(false);
  static int boxes_seen;  // keys taken
  boxes_seen = 0;
  // At the key the user types, Ctrl-C comes again; the open question absorbs it.
  SetScriptTap([] {
    raise(SIGINT);
    ++boxes_seen;
  });
  // Left then Enter answer Yes in the one box; a second box would take the Enter as No.
  PushScriptedKeys({kKeyLeft, kKeyEnter});
  raise(SIGINT);
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), 253);
  EXPECT_EQ(boxes_seen, 2);

  // Answered No: the request that came meanwhile was answered too.
  CloseAllWindows();
  PushScriptedKeys({kKeyRight, 'n'});
  raise(SIGINT);
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), -1);
  EXPECT_FALSE(BreakPending());
  EXPECT_EQ(CurrentWindow(), nullptr);
}

TEST_F(BreakTest, NoKeysToAnswerWithMeansYes) {
  TerminalForceHeadless(false);  // a terminal, but nothing can be read from it
  raise(SIGINT);
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), 253);
}

TEST_F(BreakTest, WhileTheRunEndsRequestsAreIgnored) {
  SetBreakQuestionEnabled(false);
  raise(SIGTERM);
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), -1);
  SetBreakQuestionEnabled(true);
  EXPECT_EQ(HaltCode([] { CheckBreak(); }), 253);
}

}  // namespace
