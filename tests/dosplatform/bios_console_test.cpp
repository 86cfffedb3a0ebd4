// The DOS console routines on the emulated BIOS: video memory, keyboard buffer, waits, tones
// and the break question's keyboard side.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "dosplatform/bios_console.h"
#include "dosplatform/multitasker.h"
#include "platform/emulated_bios.h"
#include "platform/screen.h"
#include "platform/system_facts.h"
#include "platform/terminal.h"

namespace {

// Drives the console routines and then checks the emulated hardware behind them: screen cells, key
// words, counters and port bits. The fixture puts terminal, scripted input, BIOS and screen back
// to a known state before each of its tests, so absolute counts and untouched cells can be
// compared. Its hooks stand in for the break question and the end of the run, and report through
// static members that a test sets before it peeks. The multitasker tests work without the fixture.
class BiosConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TerminalForceHeadless(true);
    ClearScriptedInput();
    BiosReset();
    ScreenClear();
    asked = 0;
    ended = false;
    DosConsoleUnitSteps steps;
    steps.ask_break_question = [] {
      ++asked;
      // A second Ctrl-C arrives while the question is shown.
      BiosPutKeyWord(kCtrlCKeyWord);
      // This peek runs while the question is still open and must not open another one, so asked
      // stays at 1.
      KeyRecord key;
      PeekKeyRecordBios(key);
      return answer;
    };
    steps.end_with_user_break = [] { ended = true; };
    SetDosConsoleUnitSteps(steps);
  }
  // Static because the hooks are lambdas without captures.
  static inline int asked = 0;
  static inline bool ended = false;
  // SetUp does not reset this one: a test that depends on the answer sets it first.
  static inline int16_t answer = 1;
};

// Attributes are left out and the column does not wrap, so col + n may be at most 80.
std::string RowChars(int row, int col, int n) {
  std::string s;
  for (int c = col; c < col + n; ++c) s += static_cast<char>(Screen().cells[row][c].ch);
  return s;
}

TEST_F(BiosConsoleTest, CellsAreAddressedRowByRowAndRunsContinuePastColumn79) {
  EXPECT_EQ(GetVideoCellAddress(0, 0), 0u);
  EXPECT_EQ(GetVideoCellAddress(1, 0), 160u);
  // Two bytes a cell: (24 * 80 + 79) * 2 = 3998, the last cell of the 4000 bytes.
  EXPECT_EQ(GetVideoCellAddress(24, 79), 3998u);
  EXPECT_EQ(GetVideoBufferBios().segment, kColourTextSegment);
  EXPECT_EQ(GetVideoBufferBios().size, 4000);

  const uint8_t cells[] = {'A', 0x1F, 'B', 0x2E, 'C', 0x4F};
  // The length counts bytes, not cells: 6 bytes are three cells, one at the end of row 3 and two
  // on row 4.
  WriteCellsDirect(cells, sizeof cells, 3, 79);
  EXPECT_EQ(Screen().cells[3][79], (ScreenCell{'A', 0x1F}));
  EXPECT_EQ(Screen().cells[4][0], (ScreenCell{'B', 0x2E}));
  EXPECT_EQ(Screen().cells[4][1], (ScreenCell{'C', 0x4F}));

  uint8_t back[6] = {};
  ReadCellsDirect(back, sizeof back, 3, 79);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 6), std::vector<uint8_t>(cells, cells + 6));
}

TEST_F(BiosConsoleTest, RepeatedCellsRunOnAndACountOfZeroWritesNothing) {
  const uint8_t cell[2] = {'x', 0x70};
  WriteCellRepeatedDirect(cell, 0, 5, 10);
  EXPECT_EQ(Screen().cells[5][10], ScreenCell{});
  WriteCellRepeatedDirect(cell, 3, 5, 78);
  EXPECT_EQ(RowChars(5, 78, 2), "xx");
  EXPECT_EQ(Screen().cells[6][0], (ScreenCell{'x', 0x70}));
  EXPECT_EQ(Screen().cells[6][1], ScreenCell{});
}

TEST_F(BiosConsoleTest, ScrollingFillsBlanksInTheFillAttribute) {
  const uint8_t a[2] = {'a', 0x07}, b[2] = {'b', 0x07};
  WriteCellRepeatedDirect(a, 5, 10, 0);
  WriteCellRepeatedDirect(b, 5, 11, 0);
  const uint8_t fill[2] = {0xB0, 0x1E};  // the fill character is not used
  // Only columns 1 to 3 of rows 10 and 11 move. Row 10 takes the three b's and keeps its outer
  // a's; row 11 gets the blanks.
  ScrollUpBios(10, 1, 11, 3, 1, fill);
  EXPECT_EQ(RowChars(10, 0, 5), "abbba");
  EXPECT_EQ(RowChars(11, 0, 5), "b   b");
  EXPECT_EQ(Screen().cells[11][2], (ScreenCell{' ', 0x1E}));
}

TEST_F(BiosConsoleTest, CursorPositionAndShape) {
  SetCursorPosBios(12, 34);
  uint8_t row = 0, col = 0;
  GetCursorPosBios(row, col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 34);
  SetCursorTypeBios(12, 15, 0);
  EXPECT_TRUE(Screen().cursor_visible);
  EXPECT_EQ(Screen().cursor_start, 12);
  EXPECT_EQ(Screen().cursor_end, 15);
  // The same shape as before; the negative last argument alone hides the cursor.
  SetCursorTypeBios(12, 15, -1);
  EXPECT_FALSE(Screen().cursor_visible);
}

TEST_F(BiosConsoleTest, PeekLeavesTheKeyAndReadTakesIt) {
  PushScriptedKeys({'q', kKeyUp});
  KeyRecord key;
  PeekKeyRecordBios(key);
  EXPECT_EQ(key.status, kKeyComplete);
  EXPECT_EQ(key.character, 'q');
  EXPECT_EQ(key.scan, 0x10);
  PeekKeyRecordBios(key);
  EXPECT_EQ(key.character, 'q');
  ReadKeyRecordBios(key);
  EXPECT_EQ(KeyCodeOf(key), 'q');
  ReadKeyRecordBios(key);
  EXPECT_EQ(KeyCodeOf(key), kKeyUp);
  PeekKeyRecordBios(key);
  // Status 0 means that no key is waiting, so it has to be checked before the other fields are
  // used.
  EXPECT_EQ(key.status, 0);
  // Nothing can come any more: a read answers Esc rather than wait for ever.
  ReadKeyRecordBios(key);
  EXPECT_EQ(KeyCodeOf(key), kKeyEsc);
}

TEST_F(BiosConsoleTest, FlushEmptiesTheBuffer) {
  PushScriptedKeys({'a', 'b', kKeyEnter});
  // One key word directly in the buffer besides the scripted keys: the flush has to take both
  // kinds.
  BiosPutKeyWord(0x1F73);
  FlushKeyboardBios();
  uint16_t word = 0;
  EXPECT_FALSE(Int16PollKey(word));
}

TEST_F(BiosConsoleTest, SignalsArriveAsTheBreakKeys) {
  BiosCatchBreakSignals();
  SetInt1BVector(HandleBreakInterrupt);
  // raise returns only after the signal handler has run, so the results can be checked without a
  // wait.
  std::raise(SIGINT);
  std::raise(SIGQUIT);
  EXPECT_EQ(BiosBreakFlag(), 0);  // the INT 1Bh handler cleared it
  uint16_t word = 1;
  // The poll leaves the word in the buffer; the first read below still gets Ctrl-C.
  ASSERT_TRUE(Int16PollKey(word));
  EXPECT_EQ(Int16ReadKey(), kCtrlCKeyWord);
  EXPECT_EQ(Int16ReadKey(), kCtrlBreakKeyWord);
}

TEST_F(BiosConsoleTest, ABreakKeyFoundByAPeekAsksOnceAndIsReadAway) {
  const struct {
    uint16_t word;
    int16_t answer;
    bool ends;
  } cases[] = {
      {kCtrlCKeyWord, 1, false},      // No: the work goes on
      {kCtrlBreakKeyWord, -1, false}, // Esc
      {kCtrlCKeyWord, 0, true},       // Yes: the run ends
  };
  for (const auto& c : cases) {
    asked = 0;
    ended = false;
    answer = c.answer;
    BiosPutKeyWord(c.word);
    BiosPutKeyWord('z');
    KeyRecord key;
    PeekKeyRecordBios(key);
    // The peek that meets the break key reports no key, although 'z' is waiting; the next peek
    // finds it.
    EXPECT_EQ(key.status, 0) << c.word;
    EXPECT_EQ(asked, 1) << "the second Ctrl-C opened no second question";
    EXPECT_EQ(ended, c.ends);
    EXPECT_FALSE(BreakQuestionShownDos());
    PeekKeyRecordBios(key);
    EXPECT_EQ(key.character, 'z');
    // 'z' was only peeked at, so it would otherwise stand before the next case's break key.
    FlushKeyboardBios();
  }
}

TEST_F(BiosConsoleTest, AWindowWriteDropsOneTypedKey) {
  static std::string written;
  DosConsoleUnitSteps steps;
  steps.write_text = [](std::string_view text, bool) { written += text; };
  // This replaces the fixture's hooks for this test; the next SetUp installs them again.
  SetDosConsoleUnitSteps(steps);
  PushScriptedKeys({'1', '2'});
  WriteWindowTextDos("line", true);
  EXPECT_EQ(written, "line");
  KeyRecord key;
  PeekKeyRecordBios(key);
  EXPECT_EQ(key.character, '2');
}

TEST_F(BiosConsoleTest, TonesAndRests) {
  BeepSpeaker(0, 30);  // a silence of 30 ms
  EXPECT_EQ(BiosStats().tones_started, 0u);
  EXPECT_EQ(BiosStats().waited_us, 30000u);
  BeepSpeaker(18, 1);
  // 1193181 / 18 is 66287, too large for the timer's 16-bit divisor, so no tone starts.
  EXPECT_EQ(BiosStats().tones_started, 0u);
  BeepSpeaker(440, 1);
  EXPECT_EQ(BiosStats().tones_started, 1u);
  // The timer clock divided by the pitch, rounded down: 2711 for 440 Hz.
  EXPECT_EQ(BiosStats().last_divisor, 1193181 / 440);
  // Bits 0 and 1 of port 61h are the timer gate and the speaker data; both must be clear.
  EXPECT_EQ(PortIn(0x61) & 3, 0);  // the speaker is off again
}

TEST(MultitaskerTest, PlainDosAnswers) {
  InitMultitaskerUnit();
  EXPECT_FALSE(Multitasker().DesqviewPresent);
  EXPECT_FALSE(Multitasker().TimeSliceCallAvailable);
  EXPECT_FALSE(Multitasker().InOs2DosSession);
  // The low byte 0x16 is 22, the minor version checked below; the high byte is 0 although the
  // major version is 6.
  EXPECT_EQ(GetOs2VersionFromDos(), 0x0016);
  EXPECT_EQ(DetectDesqview(), 0);
  EXPECT_EQ(DosMajorVersion(), 6);
  EXPECT_EQ(DosMinorVersion(), 22);
}

TEST(MultitaskerTest, TheHandleLimitRisesTo255OrTheHardLimit) {
  RaiseFileHandleLimit();
  const int64_t soft = OpenFileLimit(), hard = HardOpenFileLimit();
  if (soft == -1) return;  // unlimited
  // At least 255, not exactly, because the limit may have been higher already. With a hard limit
  // of 128, the soft one must be 128.
  if (hard == -1 || hard >= 255) EXPECT_GE(soft, 255);
  else EXPECT_EQ(soft, hard);
}

}  // namespace
