/*
 * Runs EditTextBuffer on scripted keys in a small window on a headless screen, then checks the
 * edited string, the key that ended the edit and the cells drawn. A window must be open and the
 * keys queued before each call, since the editor draws in the current window and an empty script
 * reads as Esc. The cursor is checked through the position shown on the top frame. Window, screen
 * and key queue are shared by the whole program, so EditorWindow sets them up and cleans up after
 * each use.
 */
#include "console/text_editor.h"

#include <gtest/gtest.h>

#include "console/console_windows.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "support/screen_text.h"

namespace {

// Control letters are the ASCII letter less 0x40, so T (0x54) gives 0x14. F2 has a zero low byte
// and its code in the high byte, so it cannot equal a character from Typed, which stays below
// 0x100.
constexpr uint16_t kCtrlT = 0x14, kCtrlW = 0x17, kCtrlY = 0x19, kF2 = 0x3C00;
constexpr int kWidth = 20;  // inner size of the test window, whose frame starts at cell 0, 0
constexpr int kHeight = 4;

// A window of scheme 2 with a kWidth x kHeight inner area from screen cell (1, 1).
struct EditorWindow {
  EditorWindow() {
    const int width = kWidth, height = kHeight;
    TerminalForceHeadless(true);
    ScreenClear();
    // The outer size adds two frame cells and one shadow cell each way: 20 + 3 = 23 columns, with
    // text in cells 1 to 20 and the right frame in column 21.
    OpenWindow(WindowRect{1, 1, static_cast<int16_t>(width + 3), static_cast<int16_t>(height + 3)},
               3, 2);
  }
  ~EditorWindow() {
    CloseCurrentWindow();
    // Keys the editor did not read would otherwise be taken by the next case or test.
    ClearScriptedInput();
  }
};

// The position the editor shows on the top frame, "ccc:rrr".
std::string ShownPosition() { return RowText(0, kWidth - 8, 7); }

std::vector<uint16_t> Keys(std::initializer_list<uint16_t> keys) { return keys; }
std::vector<uint16_t> Typed(std::string_view text) {
  std::vector<uint16_t> keys;
  // Going through uint8_t keeps a character above 0x7F in one byte; where char is signed, 0xED
  // would otherwise widen to 0xFFED and be a different key.
  for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  return keys;
}

struct KeyCase {
  const char* name;
  std::string text;
  // Upper limit of the text in bytes. A line break counts as two, so with "abc" and a limit of 4,
  // Enter is refused (it would make 5) while one more character fits.
  uint16_t maximum;
  bool insert_mode;
  std::vector<uint16_t> keys;
  std::string result;
  std::string position;  // "ccc:rrr" after the keys
};

TEST(TextEditor, KeyTable) {
  const uint16_t kMax = 8191;
  // Positions are column then row, counted from 1 in screen rows, not text lines: a line of 23
  // characters fills one row of 20 and 3 cells of the next, which is why Ctrl-Y on it leaves
  // "uvw". In the Ctrl-W case the cursor stands on "three"; the two blanks, the break and "two"
  // go, leaving "one three" with the cursor in column 5.
  const KeyCase cases[] = {
      {"empty text: deletions do nothing", "", kMax, true, Keys({kKeyDel, kKeyBackspace, kCtrlY}),
       "", "  1:  1"},
      {"empty text: Enter", "", kMax, true, Keys({kKeyEnter}), "\r\n", "  1:  2"},
      {"typing inserts", "ab", kMax, true, Typed("xy"), "xyab", "  3:  1"},
      {"Backspace at a line start joins the lines", "ab\r\ncd", kMax, true,
       Keys({kKeyDown, kKeyBackspace}), "abcd", "  3:  1"},
      {"Del on a CR joins the lines", "ab\r\ncd", kMax, true, Keys({kKeyEnd, kKeyDel}), "abcd",
       "  3:  1"},
      {"Enter refused one below the maximum, a character still goes in", "abc", 4, true,
       Keys({kKeyCtrlEnd, kKeyEnter, 'x'}), "abcx", "  5:  1"},
      {"a refused character still moves right", "abc", 3, true, Keys({'x'}), "abc", "  2:  1"},
      {"Ctrl-Y on a long line removes one row only", "abcdefghijklmnopqrstuvw\r\nz", kMax,
       true, Keys({kKeyRight, kCtrlY}), "uvw\r\nz", "  1:  1"},
      {"Ctrl-Y removes a short line with its break", "ab\r\ncd", kMax, true, Keys({kCtrlY}), "cd",
       "  1:  1"},
      {"Ctrl-Y on a line as wide as the window takes its break too",
       "abcdefghijklmnopqrst\r\nz", kMax, true, Keys({kCtrlY}), "z", "  1:  1"},
      {"Ctrl-Y on the last line", "ab\r\ncd", kMax, true, Keys({kKeyDown, kKeyRight, kCtrlY}),
       "ab\r\n", "  1:  2"},
      {"Ctrl-W at a word start takes blanks, the break and the word before", "one two\r\n  three",
       kMax, true, Keys({kKeyDown, kKeyRight, kKeyRight, kCtrlW}), "one three", "  5:  1"},
      {"Ctrl-T removes up to the next word", "one two three", kMax, true, Keys({kCtrlT}),
       "two three", "  1:  1"},
      {"word right steps over one line break and the blanks", "ab\r\n  cd", kMax, true,
       Keys({kKeyCtrlRight}), "ab\r\n  cd", "  3:  2"},
      {"down keeps the column within the shorter row", "abcdef\r\nab", kMax, true,
       Keys({kKeyEnd, kKeyDown}), "abcdef\r\nab", "  3:  2"},
      {"up on the first row stays", "abc", kMax, true, Keys({kKeyRight, kKeyUp}), "abc", "  2:  1"},
      {"down on the last row goes to the end", "abcdef", kMax, true, Keys({kKeyDown}), "abcdef",
       "  7:  1"},
      {"the end of a full row shows on the row below", "abcdefghijklmnopqrst", kMax,
       true, Keys({kKeyCtrlEnd}), "abcdefghijklmnopqrst", "  1:  2"},
      {"End stops at the last column of a full row", "abcdefghijklmnopqrstuvw", kMax, true,
       Keys({kKeyEnd}), "abcdefghijklmnopqrstuvw", " 20:  1"},
      {"Home goes to the start of the cursor's row", "abcdefghijklmnopqrstuvw", kMax,
       true, Keys({kKeyCtrlEnd, kKeyHome}), "abcdefghijklmnopqrstuvw", "  1:  2"},
      {"a lone CR becomes a line break: Del keeps the next character", "ab\rcd", kMax, true,
       Keys({kKeyEnd, kKeyDel}), "abcd", "  3:  1"},
      {"a lone LF becomes a line break", "ab\ncd", kMax, true, Keys({kKeyDown}), "ab\r\ncd",
       "  1:  2"},
      {"overwrite replaces", "ab\r\ncd", kMax, false, Typed("X"), "Xb\r\ncd", "  2:  1"},
      {"overwrite on a CR inserts", "ab\r\ncd", kMax, false, Keys({kKeyEnd, 'x'}), "abx\r\ncd",
       "  4:  1"},
      {"overwrite at the end inserts", "ab", kMax, false, Keys({kKeyCtrlEnd, 'x'}), "abx",
       "  4:  1"},
      {"overwrite at the end of a full text beeps", "ab", 2, false, Keys({kKeyCtrlEnd, 'x'}), "ab",
       "  3:  1"},
      {"Enter in overwrite mode moves to the next line start", "abc\r\ndef", kMax, false,
       Keys({kKeyRight, kKeyEnter}), "abc\r\ndef", "  1:  2"},
      {"Enter in overwrite mode at the end inserts", "abc", kMax, false,
       Keys({kKeyCtrlEnd, kKeyEnter}), "abc\r\n", "  1:  2"},
      {"Tab and other control keys are ignored", "ab", kMax, true, Keys({kKeyTab, 0x0001, kKeyF1}),
       "ab", "  1:  1"},
  };
  for (const KeyCase& c : cases) {
    // Built anew for each case, as is the mode, so that no case sees the screen, keys or insert
    // state of the one before.
    EditorWindow window;
    EditorMode mode{c.insert_mode};
    std::string text = c.text;
    std::vector<uint16_t> keys = c.keys;
    // F2 ends the edit. As an exhausted script gives Esc, getting F2 back shows that the editor
    // read every key of the case and that none of them ended it early.
    keys.push_back(kF2);
    PushScriptedKeys(keys);
    EXPECT_EQ(EditTextBuffer(text, c.maximum, mode), kF2) << c.name;
    EXPECT_EQ(text, c.result) << c.name;
    EXPECT_EQ(ShownPosition(), c.position) << c.name;
  }
}

TEST(TextEditor, ViewScrollsAndShowsTheRowsAbove) {
  EditorWindow window;
  EditorMode mode;
  std::string text;
  for (char c = 'a'; c <= 'o'; ++c) text += std::string(1, c) + "\r\n";
  // Drops the final CR LF, which would otherwise add an empty row 16 and shift every row number
  // expected below.
  text.resize(text.size() - 2);  // 15 lines
  // To the end (view on rows 12-15), then up to row 11: the view moves up one row.
  PushScriptedKeys({kKeyCtrlEnd, kKeyHome, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyEsc});
  EXPECT_EQ(EditTextBuffer(text, 8191, mode), kKeyEsc);
  EXPECT_EQ(ShownPosition(), "  1: 11");
  // Row 11 is "k", the 11th letter, and the fourth row of the view is row 14, "n".
  EXPECT_EQ(RowText(1, 1, 1) + RowText(4, 1, 1), "kn");
  EXPECT_EQ(Screen().cells[1][21], (ScreenCell{0x18, 0x74}));  // rows above
  EXPECT_EQ(Screen().cells[4][21], (ScreenCell{0x19, 0x74}));  // text below

  // Ctrl-PgDn with the cursor on the view's last row: the view comes back to the cursor.
  PushScriptedKeys({kKeyCtrlEnd, kKeyCtrlPgDn, kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  // The view is back on rows 12 to 15, "l" to "o", with the last line at the bottom.
  EXPECT_EQ(RowText(1, 1, 1) + RowText(4, 1, 1), "lo");
  EXPECT_EQ(Screen().cells[4][21], (ScreenCell{0xB3, 0x17}));  // nothing below: the frame
}

TEST(TextEditor, EditsBeforeTheViewKeepItOnTheText) {
  EditorMode mode;
  EditorWindow window;
  std::string text;
  for (char c = 'a'; c <= 'o'; ++c) text += std::string(1, c) + "\r\n";
  text.resize(text.size() - 2);
  // Backspace on the view's first row joins it to the line above the view.
  PushScriptedKeys({kKeyCtrlEnd, kKeyHome, kKeyUp, kKeyUp, kKeyUp, kKeyBackspace, kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  // The cursor was on row 12, "l", the top of the view. The join puts it after "k" on row 11, so
  // the view has to move up to keep it visible; the text is now 14 rows and the view ends on "o".
  EXPECT_EQ(ShownPosition(), "  2: 11");
  EXPECT_EQ(RowText(1, 1, 3) + RowText(4, 1, 3), "kl o  ");

  // A character typed at the end of a full row, which shows on the row below: here the view's
  // top row, the line below the full one.
  text = std::string(20, 'x') + "\r\nabc\r\nd\r\ne\r\nf";
  // Three times Up reaches "abc" on row 2, the top of the view. Left then steps over the break to
  // the end of the full line, a place shown as column 1 of row 2, so "y" goes in before the break
  // and wraps onto a row of its own.
  PushScriptedKeys({kKeyCtrlEnd, kKeyHome, kKeyUp, kKeyUp, kKeyUp, kKeyLeft, 'y', kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  EXPECT_EQ(text, std::string(20, 'x') + "y\r\nabc\r\nd\r\ne\r\nf");
  EXPECT_EQ(RowText(1, 1, 3), "y  ");
  EXPECT_EQ(ShownPosition(), "  2:  2");
}

TEST(TextEditor, DrawsTheTextAsItIsInPiecesOfTheWidth) {
  EditorMode mode;
  EditorWindow window;
  // These bytes include ones that window text elsewhere treats as markup, such as the ~ toggle;
  // the editor must show them as plain characters. The literal is split after \x12 because the
  // letters b to f would be read as more hex digits. The first line has 29 characters: 20 on row 1
  // and 9 on row 2.
  std::string text = "~a\x7F\x03\x12" "bcdefghijklmnopqrstuvwxy\r\nz";
  PushScriptedKeys({kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  EXPECT_EQ(RowText(1, 1, 20), "~a\x7F\x03\x12" "bcdefghijklmnop");
  EXPECT_EQ(RowText(2, 1, 20), "qrstuvwxy           ");
  EXPECT_EQ(RowText(3, 1, 20), "z                   ");
  EXPECT_EQ(RowText(4, 1, 20), std::string(20, ' '));
  EXPECT_EQ(Screen().cells[1][1].attr, 0x1F);
  // The position on the top frame: "══[  1:  1]═" right-aligned, numbers in state 6.
  EXPECT_EQ(RowText(0, 9, 12), "\xCD\xCD[  1:  1]\xCD");
  EXPECT_EQ(Screen().cells[0][9].attr, 0x17);
  // Cell 12 is the first of the seven position cells, 12 to 18, which have their own colour; cells
  // 9 and 20 belong to the frame.
  EXPECT_EQ(Screen().cells[0][12].attr, 0x1A);
  EXPECT_EQ(Screen().cells[0][20].attr, 0x17);
  // Row and column in one number: 101 is row 1, column 1, the first text cell.
  EXPECT_EQ(Screen().cursor_row * 100 + Screen().cursor_col, 101);
}

TEST(TextEditor, InsertModeLastsFromOneCallToTheNextWithTheSameMode) {
  EditorWindow window;
  EditorMode mode;
  std::string text = "ab";
  PushScriptedKeys({kKeyIns, kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  EXPECT_EQ(Screen().cursor_start, 1);
  PushScriptedKeys({'X', kKeyEsc});
  EditTextBuffer(text, 8191, mode);
  // The second call starts at the beginning of the text, so "X" replaces "a" instead of going in
  // before it.
  EXPECT_EQ(text, "Xb");
  EXPECT_FALSE(mode.insert);

  // Another run's mode is its own: it still inserts.
  EditorMode other;
  PushScriptedKeys({'Y', kKeyEsc});
  EditTextBuffer(text, 8191, other);
  EXPECT_EQ(text, "YXb");
  EXPECT_EQ(Screen().cursor_start, 12);
}

TEST(TextEditor, HeadlessOrWithoutAWindowEndsAtOnceWithEsc) {
  EditorMode mode;
  std::string text = "ab\rcd";
  PushScriptedKeys({kKeyDel});
  EXPECT_EQ(EditTextBuffer(text, 8191, mode), kKeyEsc);  // no window: nothing edited, nothing drawn
  EXPECT_EQ(text, "ab\rcd");
  EXPECT_EQ(Screen().cells[0][0], ScreenCell{});
  // Removes the Del queued above; if it were still there, the next call would delete "a" instead
  // of finding no input.
  ClearScriptedInput();
  EditorWindow window;
  EXPECT_EQ(EditTextBuffer(text, 8191, mode), kKeyEsc);
  // With a window open, the lone CR becomes CR LF even though no key was read, so a call can
  // change the text without any typing.
  EXPECT_EQ(text, "ab\r\ncd");
}

}  // namespace
