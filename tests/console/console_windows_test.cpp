/*
 * Opens windows, writes to them and compares the cells of the in-memory screen with the expected
 * picture. Window calls take 1-based positions, column first, while RowText, AttrAt, CharAt and
 * Screen().cells are 0-based with the row first, so most expected positions are shifted by one.
 * The windows form a stack that the tests share through global state; the ConsoleTest fixture
 * closes what is left open and blanks the screen before each test.
 */
#include "console/console_windows.h"

#include <iostream>
#include <string>
#include <vector>

#include "console/console_test_util.h"

namespace {

class WindowTest : public ConsoleTest {};

TEST_F(WindowTest, SingleFrameFillsTheInsideInTheFrameAttribute) {
  // Column 3, row 2, 10 wide and 4 high: screen columns 2 to 11 and rows 1 to 4. The frame takes
  // one cell on each side, which leaves 8 x 2 inside.
  OpenWindow({3, 2, 10, 4}, kFrameSingle, 3);
  EXPECT_EQ(RowText(1, 2, 10), "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8");
  EXPECT_EQ(RowText(2, 2, 10), "\xB3        \xB3");
  EXPECT_EQ(RowText(3, 2, 10), "\xB3        \xB3");
  EXPECT_EQ(RowText(4, 2, 10), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE");
  for (int c = 2; c < 12; ++c) EXPECT_EQ(AttrAt(2, c), 0x71);
  EXPECT_EQ(CurrentWindow()->inner_width, 8);
  EXPECT_EQ(CurrentWindow()->inner_height, 2);
  EXPECT_EQ(RowText(0, 2, 10), std::string(10, ' '));  // nothing outside
  EXPECT_EQ(RowText(5, 2, 10), std::string(10, ' '));
}

TEST_F(WindowTest, ShadowShadesRightColumnAndBottomRowButNotTheTopRow) {
  // A patterned background makes a cell the window left alone differ from a blank or a shaded one.
  for (int r = 0; r < kScreenRows; ++r) ScreenFillCell(r, 0, {0xB2, 0x1F}, kScreenCols);
  // The shadow is part of the given size: of 10 columns the last is shadow and two are frame,
  // leaving 7; of 5 rows, likewise, 2 remain.
  OpenWindow({3, 2, 10, 5}, kFrameShadow, 3);  // inner 7 x 2
  const ScreenCell shaded{0xB0, 0x08}, untouched{0xB2, 0x1F};
  EXPECT_EQ(Screen().cells[1][11], untouched);            // right of the top frame row
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(Screen().cells[r][11], shaded) << r;
  EXPECT_EQ(Screen().cells[5][2], untouched);             // bottom shadow starts one column in
  for (int c = 3; c <= 11; ++c) EXPECT_EQ(Screen().cells[5][c], shaded) << c;
  EXPECT_EQ(CharAt(4, 2), 0xD4);
  EXPECT_EQ(CharAt(4, 10), 0xBE);
}

TEST_F(WindowTest, ClosingRestoresTheBackgroundAndTheOpener) {
  ScreenFillCell(10, 0, {'x', 0x4E}, 80);
  static ScreenModel before;
  ScreenSnapshot(before);
  EXPECT_EQ(OpenWindow({1, 9, 30, 4}, kFrameShadow, 8), 1);
  // A width of 2 leaves nothing between the frame sides. The window still takes number 2, so it
  // needs its own close before window 1 is current again.
  EXPECT_EQ(OpenWindow({5, 10, 2, 5}, kFrameSingle, 3), 2);  // too small: kept, not drawn
  EXPECT_EQ(CharAt(9, 4), ' ');                                 // the first window's inside
  CloseCurrentWindow();
  EXPECT_EQ(CurrentWindowNumber(), 1);
  CloseCurrentWindow();
  EXPECT_EQ(CurrentWindow(), nullptr);
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenCols; ++c) ASSERT_EQ(Screen().cells[r][c], before.cells[r][c]);
}

TEST_F(WindowTest, WindowNumbersAndSelection) {
  // With nothing open the last number is already 1 while the current one is 0, and selecting 1
  // does not create a window.
  EXPECT_EQ(LastWindowNumber(), 1);
  EXPECT_EQ(CurrentWindowNumber(), 0);
  SelectWindow(1);
  EXPECT_EQ(CurrentWindow(), nullptr);
  for (int i = 0; i < 3; ++i) OpenWindow({1, static_cast<int16_t>(1 + 5 * i), 20, 5}, kFrameSingle, 2);
  EXPECT_EQ(LastWindowNumber(), 3);
  // Numbers out of range are drawn to the nearest open window: 0 and -4 give 1, and 9 gives 3.
  const std::vector<std::pair<int, int>> picks = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {9, 3}, {-4, 1}};
  for (auto [n, want] : picks) {
    SelectWindow(n);
    EXPECT_EQ(CurrentWindowNumber(), want) << n;
  }
  // A window opened while the first is current hands control back to the first.
  SelectWindow(1);
  OpenWindow({40, 1, 20, 5}, kFrameSingle, 3);
  CloseCurrentWindow();
  EXPECT_EQ(CurrentWindowNumber(), 1);
  CloseAllWindows();
  EXPECT_EQ(CurrentWindowNumber(), 0);
  EXPECT_EQ(RowText(0), std::string(80, ' '));
}

TEST_F(WindowTest, HighlightTogglesPickTheSchemeAttribute) {
  OpenWindow({1, 1, 22, 5}, kFrameSingle, 2);
  // The toggles act as separate bits: "~" is 1, 7F is 2 and ED is 4, so "c" has 1 + 2 = 3 and "e"
  // 2 + 4 = 6. The line break clears them, or "g" would not be in state 1. The literal is split
  // after hex escapes because a following c, e or f would be read as another hex digit.
  WriteWindowText("a~b\x7f" "c~d\xED" "e\xED" "f\r\n~g\r\nh", true);
  EXPECT_EQ(RowText(1, 1, 6), "abcdef");
  const std::vector<uint8_t> attrs = {0x1F, 0x1E, 0x71, 0x17, 0x1A, 0x17};  // states 0,1,3,2,6,2
  for (int i = 0; i < 6; ++i) EXPECT_EQ(AttrAt(1, 1 + i), attrs[i]) << i;
  EXPECT_EQ(AttrAt(2, 1), 0x1E);
  EXPECT_EQ(AttrAt(3, 1), 0x1F);  // the open '~' ended at the line break
}

TEST_F(WindowTest, AlignmentCentresAndRightAligns) {
  OpenWindow({1, 1, 52, 6}, kFrameSingle, 2);  // inner width 50
  // 03 centres: (50 - 10) / 2 = 20 free columns on the left, so the text starts in column 21 and
  // the cursor ends in 31.
  WriteWindowText("\x03" "0123456789", false);
  EXPECT_EQ(CharAt(1, 21), '0');  // cursor column 21
  EXPECT_EQ(GetCursorColumn(), 31);
  // 12 hex aligns the rest to the right edge, so "xyz" takes columns 48 to 50 while "ab" stays
  // where it was written.
  WriteAt(1, 2, "ab\x12xyz");
  EXPECT_EQ(RowText(2, 1, 2), "ab");
  EXPECT_EQ(RowText(2, 48, 3), "xyz");
  WriteAt(1, 3, "\x12r\x0Cl\x03" "c");
  EXPECT_EQ(CharAt(3, 50), 'r');
  EXPECT_EQ(CharAt(3, 51), 0xB3);
}

struct FlowCase {
  const char* name;
  bool wrap;
  std::string text;
  std::vector<std::string> rows;  // inner rows 1..3 of a 5-wide window
};

TEST_F(WindowTest, LineBreaksWrapCutAndScroll) {
  // With wrapping, the fifth character already moves the cursor to the next row, so a CR LF after
  // it leaves a blank row; without wrapping the cursor waits at the end and the CR LF moves down
  // once. Cut text is dropped up to the next CR, and a lone LF does not end the cut.
  const std::vector<FlowCase> cases = {
      {"exact line then CR LF wraps first", true, "abcde\r\nf", {"abcde", "     ", "f    "}},
      {"exact line then CR LF, cut", false, "abcde\r\nf", {"abcde", "f    ", "     "}},
      {"long line wraps", true, "abcdefgh", {"abcde", "fgh  ", "     "}},
      {"cut goes on at the next CR", false, "abcdefgh\r\nxy", {"abcde", "xy   ", "     "}},
      {"cut without CR drops the rest", false, "abcdefgh\nxy", {"abcde", "     ", "     "}},
      {"LF keeps the column", true, "ab\ncd", {"ab   ", "  cd ", "     "}},
      {"scrolls on the last row", true, "1\r\n2\r\n3\r\n4", {"2    ", "3    ", "4    "}},
  };
  for (const auto& c : cases) {
    ScreenClear();
    OpenWindow({1, 1, 7, 5}, kFrameSingle, 2);
    WriteWindowText(c.text, c.wrap);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(RowText(1 + r, 1, 5), c.rows[r]) << c.name << " row " << r + 1;
    EXPECT_EQ(CharAt(1, 6), 0xB3) << c.name;  // the frame is never written over
    CloseCurrentWindow();
  }
}

TEST_F(WindowTest, OneRowWindowNeverWraps) {
  for (bool wrap : {true, false}) {
    ScreenClear();
    OpenWindow({1, 1, 7, 3}, kFrameSingle, 2);  // inner 5 x 1
    // Whatever follows the fifth character is lost, the CR LF and "ij" included, for both values
    // of wrap; a line break acted on here would have scrolled "abcde" away.
    WriteWindowText("abcdefgh\r\nij", wrap);
    EXPECT_EQ(RowText(1, 1, 5), "abcde");
    WriteAt(1, 1, "xy\nz");  // the LF scrolls the one row away; the column stays
    EXPECT_EQ(RowText(1, 1, 5), "  z  ");
    CloseCurrentWindow();
  }
}

TEST_F(WindowTest, PlainWindowWritesFromItsCorner) {
  OpenWindow({11, 3, 10, 2}, 0, 9);
  EXPECT_EQ(CurrentWindow()->inner_width, 10);
  WriteWindowText("hello", true);
  EXPECT_EQ(RowText(2, 10, 5), "hello");
  // Without a frame, position 1,1 is the corner itself: column 11 + 5 = 16 and row 3 + 1 = 4,
  // which are 15 and 3 counted from 0.
  WriteAt(6, 2, "X");
  EXPECT_EQ(CharAt(3, 15), 'X');
}

// A plain window (the main window of Tabulon) is cleared and scrolled where its text stands: a
// shorter text written over a longer one clears the rest of the row, and nothing beside or
// below the window changes.
TEST_F(WindowTest, PlainWindowClearsAndScrollsItsOwnCells) {
  for (int r = 0; r < kScreenRows; ++r) ScreenFillCell(r, 0, {'x', 0x07}, kScreenCols);
  OpenWindow({3, 2, 12, 3}, kFramePlain, 2);  // screen rows 1-3, columns 2-13
  // 19 characters in a 12-wide window: the text is cut, and the shorter line written next leaves
  // four old cells for ClearToLineEnd to blank.
  WriteWindowText("Config: A/LONG/PATH", false);
  MoveCursorTo(1, 1);
  WriteWindowText("Areas: B", false);
  ClearToLineEnd(GetCursorRow());
  EXPECT_EQ(RowText(1, 1, 14), "xAreas: B    x");
  EXPECT_EQ(RowText(2, 1, 14), "x            x");
  WriteWindowText("\r\n1\r\n2\r\n3", true);  // the window scrolls once
  EXPECT_EQ(RowText(0, 1, 14), "xxxxxxxxxxxxxx");
  EXPECT_EQ(RowText(1, 1, 14), "x1           x");
  EXPECT_EQ(RowText(3, 1, 14), "x3           x");
  EXPECT_EQ(RowText(4, 1, 14), "xxxxxxxxxxxxxx");
  ClearWindow();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(RowText(r, 1, 14), "x            x") << r;
  EXPECT_EQ(RowText(4, 1, 14), "xxxxxxxxxxxxxx");
}

TEST_F(WindowTest, ClearsAndCursor) {
  OpenWindow({1, 1, 12, 5}, kFrameSingle, 2);  // inner 10 x 3
  WriteWindowText("0123456789\r\nabcdefghij\r\nABCDEFGHIJ", false);
  // A row of -1 leaves the cursor in row 3, where the text ended. ClearToLineEnd then takes its
  // row from the argument but its starting column, 4, from the cursor, so three characters survive
  // in rows 2 and 1.
  MoveCursorTo(4, -1);
  EXPECT_EQ(GetCursorRow(), 3);
  ClearToLineEnd(2);
  EXPECT_EQ(RowText(2, 1, 10), "abc       ");
  ClearToLineEnd(1);
  EXPECT_EQ(RowText(1, 1, 10), "012       ");
  ClearWindowRow(3);
  EXPECT_EQ(RowText(3, 1, 10), std::string(10, ' '));
  EXPECT_EQ(AttrAt(3, 1), 0x1F);
  MoveCursorTo(3, 2);
  PlaceHardwareCursor();
  EXPECT_EQ(Screen().cursor_row, 2);
  EXPECT_EQ(Screen().cursor_col, 3);
  ClearWindow();
  EXPECT_EQ(RowText(2, 1, 10), std::string(10, ' '));
  EXPECT_EQ(GetCursorColumn(), 1);
  EXPECT_EQ(GetCursorRow(), 1);
}

TEST_F(WindowTest, WindowsPartlyOffTheScreenAreClipped) {
  OpenWindow({75, 24, 10, 4}, kFrameShadow, 3);
  OpenWindow({-1, 1, 8, 4}, kFrameSingle, 2);  // inner 6 x 2 from screen column -1
  // Each inner row has its first cell off the screen: "012345" shows as "12345", and "6789" as
  // "789" with two blanks. The hidden cells still count for wrapping.
  WriteWindowText("0123456789", true);
  EXPECT_EQ(RowText(1, 0, 6), "12345\xB3");
  EXPECT_EQ(RowText(2, 0, 6), "789  \xB3");
  CloseCurrentWindow();
  EXPECT_EQ(CharAt(23, 74), 0xD5);
  EXPECT_EQ(CharAt(23, 79), 0xCD);
  CloseCurrentWindow();
  EXPECT_EQ(RowText(23), std::string(80, ' '));
}

TEST_F(WindowTest, NoWindowMeansNoOutputAndNoFault) {
  WriteWindowText("text", true);
  WriteAt(1, 1, "text");
  WriteLnStdOut("text");
  ScrollWindowUp();
  ClearWindow();
  ClearWindowRow(1);
  ClearToLineEnd(1);
  MoveCursorTo(3, 3);
  PlaceHardwareCursor();
  // 0 is no valid column, which are counted from 1, and so marks that there is no window.
  EXPECT_EQ(GetCursorColumn(), 0);
  for (int r = 0; r < kScreenRows; ++r) EXPECT_EQ(RowText(r), std::string(80, ' '));
}

TEST_F(WindowTest, StandardOutputGoesToTheCurrentWindow) {
  // From here std::cout writes to the current window, and the screen as it stands is the one
  // RestoreScreenAtExit brings back.
  InitConsoleUnit();
  std::cout << "dropped";  // no window yet
  OpenWindow({1, 1, 20, 5}, kFrameSingle, 2);
  std::cout << "abc" << 42 << "\r\n";
  WriteStdOut("~x~");
  WriteLnStdOut("y");
  EXPECT_EQ(RowText(1, 1, 8), "abc42   ");
  EXPECT_EQ(RowText(2, 1, 3), "xy ");
  EXPECT_EQ(AttrAt(2, 1), 0x1E);
  std::string word;
  EXPECT_FALSE(std::cin >> word);  // input from the device is empty
  RestoreScreenAtExit();
  EXPECT_EQ(RowText(1), std::string(80, ' '));  // the start screen is back
}

TEST_F(WindowTest, ChildScreenIsSavedClearedAndRestored) {
  OpenWindow({1, 1, 20, 5}, kFrameSingle, 2);
  // Hides the cursor, so that the saved screen differs from the child's, which must have it
  // visible at the top.
  SetCursorShape(-1, 0);
  SaveAndClearScreen(true);
  EXPECT_EQ(RowText(0), std::string(80, ' '));
  EXPECT_EQ(AttrAt(0, 0), 0x07);
  EXPECT_TRUE(Screen().cursor_visible);
  EXPECT_EQ(Screen().cursor_row, 0);
  RestoreSavedScreen();
  EXPECT_EQ(CharAt(0, 0), 0xD5);
  EXPECT_FALSE(Screen().cursor_visible);
  SetCursorShape(12, 15);
  EXPECT_TRUE(Screen().cursor_visible);
  // Equal start and end lines hide the cursor, as -1 and 0 did above; 12 to 15 shows it.
  SetCursorShape(7, 7);
  EXPECT_FALSE(Screen().cursor_visible);
}

}  // namespace
