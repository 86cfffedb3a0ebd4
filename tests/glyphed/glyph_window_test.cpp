/*
 * Tests the window layer and the dialogs built on it by reading characters and attributes back
 * from the screen model. Windows are opened at screen positions counted from 1, whereas CharAt,
 * AttrAt, RowText and Click count from 0, so expected cells are often one less than the opening
 * arguments. Text and bars go to the current window, and closing a window makes its previous one
 * current if that is still open. The screen unit is global, so SetUp initialises it before each
 * test, and input is queued before the routine that reads it is called.
 */
#include "glyphed/glyph_window.h"

#include <gtest/gtest.h>

#include "glyphed/glyph_dialogs.h"
#include "glyphed_test_util.h"

namespace {

class GlyphWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenClear();
    InitScreenUnit();
    ScreenUnit().explode_delay = 0;
  }
};

TEST_F(GlyphWindow, FramedShadowedGeometry) {
  ScreenWindowRec* w = OpenScreenWindow(11, 6, 40, 8, kWinFrame | kWinShadow | kWinCentredTitle, "T");
  EXPECT_EQ(w->inner_left, 11);
  EXPECT_EQ(w->inner_top, 6);
  // The requested size includes the shadow: 40 columns less 2 for the shadow and 2 for the frame
  // leave 36, and 8 rows less 1 and 2 leave 5. Each limit is one below that.
  EXPECT_EQ(w->right_limit, 35);  // inner columns 1..36
  EXPECT_EQ(w->bottom_limit, 4);  // inner rows 1..5
  const int r0 = 5, c0 = 10;
  EXPECT_EQ(CharAt(r0, c0), kFrameTopLeft);
  EXPECT_EQ(CharAt(r0, c0 + 37), kFrameTopRight);
  EXPECT_EQ(CharAt(r0 + 6, c0), kFrameBottomLeft);
  EXPECT_EQ(CharAt(r0 + 6, c0 + 37), kFrameBottomRight);
  EXPECT_EQ(CharAt(r0 + 3, c0 + 37), kFrameVertical);
  EXPECT_EQ(AttrAt(r0 + 3, c0 + 36), 0x1F);  // interior in the frame highlight
  // Shadow: two columns right of rows 1-6, and row 7 from column 2 on.
  for (int r = 1; r <= 6; ++r) {
    EXPECT_EQ(AttrAt(r0 + r, c0 + 38), 0x08) << r;
    EXPECT_EQ(AttrAt(r0 + r, c0 + 39), 0x08) << r;
  }
  // The shadow is offset, so the top row and the first two columns of the last row still show the
  // cleared screen's attribute.
  EXPECT_EQ(AttrAt(r0, c0 + 38), 0x07);
  EXPECT_EQ(AttrAt(r0 + 7, c0 + 1), 0x07);
  EXPECT_EQ(AttrAt(r0 + 7, c0 + 2), 0x08);
  EXPECT_EQ(AttrAt(r0 + 7, c0 + 39), 0x08);
  // Centred title: blank + title + blank at right limit / 2 - length / 2 = 18 - 1.
  EXPECT_EQ(RowText(r0, c0 + 17, 3), " T ");
  CloseScreenWindow(w);
  EXPECT_EQ(RowText(r0, c0, 40), std::string(40, ' '));
  EXPECT_EQ(CurrentScreenWindow(), nullptr);
}

TEST_F(GlyphWindow, ExplodingEndsAsThePlainWindow) {
  const uint16_t flags = kWinFrame | kWinShadow | kWinCentredTitle;
  ScreenWindowRec* plain = OpenScreenWindow(5, 3, 30, 9, flags, "Box");
  // This copies the whole screen, so it must happen while the plain window is still open.
  ScreenModel expected = Screen();
  CloseScreenWindow(plain);
  for (uint16_t explode : {kWinExplode, kWinExplodeCells}) {
    ScreenUnit().explode_delay = 1;
    ScreenWindowRec* w = OpenScreenWindow(5, 3, 30, 9, flags | explode, "Box");
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c)
        ASSERT_EQ(Screen().cells[r][c], expected.cells[r][c]) << explode << " " << r << "," << c;
    // Closing restores the blank screen, so the next kind of explosion starts from the same
    // background as the plain window did.
    CloseScreenWindow(w);
  }
}

TEST_F(GlyphWindow, TitlesAndTextCuts) {
  ScreenWindowRec* w = OpenScreenWindow(1, 1, 10, 4, kWinFrame, "A long title");  // too long
  // Twelve letters do not fit in a frame of ten columns, and the title is then dropped entirely,
  // not shortened.
  EXPECT_EQ(RowText(0, 0, 10), "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8");
  // The tilde switches to the highlight colour and takes no cell, so the eight inner columns hold
  // 0 to 7.
  WriteScreenTextAt(1, 1, "~0123456789");
  EXPECT_EQ(RowText(1, 0, 10), "\xB3" "01234567\xB3");  // cut at the right limit
  EXPECT_EQ(AttrAt(1, 1), HighAttr(w->text_colours));
  ScreenWindowRec* right = OpenScreenWindow(20, 1, 12, 3, kWinFrame, "Ab");
  EXPECT_EQ(RowText(0, 19 + 6, 4), " Ab ");  // right-aligned: right limit 11 - 4 - 1
  CloseScreenWindow(right);
  CloseScreenWindow(w);
}

TEST_F(GlyphWindow, ClosedPreviousLeavesNoCurrentWindow) {
  ScreenWindowRec* base = OpenScreenWindow(1, 10, 10, 3, 0, "");
  ScreenWindowRec* a = OpenScreenWindow(1, 1, 10, 3, 0, "");
  ScreenWindowRec* b = OpenScreenWindow(20, 1, 10, 3, 0, "");
  EXPECT_EQ(b->previous, a);
  CloseScreenWindow(a);  // its previous window becomes current
  EXPECT_EQ(CurrentScreenWindow(), base);
  // Closing a did not relink b to base, so there is nothing to fall back on even though base is
  // still open.
  CloseScreenWindow(b);  // its previous window is gone: no window is current
  EXPECT_EQ(CurrentScreenWindow(), nullptr);
  EXPECT_TRUE(IsWindowOpen(base));
  CloseScreenWindow(b);  // already closed: nothing happens
}

TEST_F(GlyphWindow, BarsUseInnerCoordinates) {
  // The high byte colours a lit bar and the low byte an unlit one.
  ScreenUnit().bar_colours = 0x4F70;
  ScreenWindowRec* framed = OpenScreenWindow(1, 1, 20, 5, kWinFrame, "");
  BarOn(3, 2, 1);
  EXPECT_EQ(AttrAt(2, 3), 0x4F);
  BarOff(3, 2, 1);
  EXPECT_EQ(AttrAt(2, 3), 0x70);
  ScreenWindowRec* plain = OpenScreenWindow(30, 10, 35, 10, 0, "");
  BarOn(1, 1, 0);  // without frame lowered by one; 0 cells = right limit + 1
  EXPECT_EQ(AttrAt(9, 29), 0x4F);
  // The window starts at cell 29 and is 35 wide, so cell 63 is its last: a count of 0 lights the
  // full width.
  EXPECT_EQ(AttrAt(9, 63), 0x4F);
  EXPECT_EQ(AttrAt(10, 29), 0x1F);
  CloseScreenWindow(plain);
  CloseScreenWindow(framed);
}

TEST_F(GlyphWindow, DesktopLines) {
  // Must be set before the desktop opens, since opening it fills the background with this
  // attribute.
  ScreenUnit().desktop_attr = 0x71;
  ScreenWindowRec* desk = OpenScreenWindow(1, 1, 80, 25, kWinDesktop, "");
  WriteHeaderLine("Head");
  WriteFooterLine("");
  SetStatusLine(desk, "~F3~ Open", true);
  EXPECT_EQ(RowText(0, 0, 6), " Head ");
  EXPECT_EQ(CharAt(1, 0), 0xB0);
  EXPECT_EQ(AttrAt(1, 0), 0x71);
  EXPECT_EQ(RowText(24, 0, 10), " F3 Open  ");
  EXPECT_EQ(AttrAt(24, 1), 0x74);
  EXPECT_EQ(AttrAt(24, 4), 0x70);
  EXPECT_EQ(ScreenUnit().saved_status_line, "~F3~ Open");
  // Padding counts visible cells only: the text has 12 characters but shows 10, so 58 blanks are
  // added and the string itself is 70 long.
  EXPECT_EQ(VisibleWidth(PadVisible("~ENTER~ Done", 68)), 68);
}

struct FieldCase {
  const char* what;
  std::string initial;
  // When set, the first key replaces the initial text. Tab counts as such a key, so it leaves an
  // empty field, while without the flag it keeps the text.
  bool clear_first;
  std::vector<uint16_t> keys;
  std::string expected;
  bool cancelled;
};

TEST_F(GlyphWindow, EditFieldKeys) {
  const uint16_t kHome = 0x4700, kDel = 0x5300, kIns = 0x5200, kLeft = 0x4B00;
  std::vector<FieldCase> cases = {
      {"typing appends", "AB", false, {'C', '\r'}, "ABC", false},
      {"Esc restores", "AB", false, {'X', 0x08, 0x08, 0x1B}, "AB", true},
      {"width limit", "", false, {'1', '2', '3', '4', '5', '\r'}, "1234", false},
      {"first key clears", "OLD", true, {'N', '\r'}, "N", false},
      {"Tab clears", "OLD", true, {'\t'}, "", false},
      {"Tab keeps", "OLD", false, {'\t'}, "OLD", false},
      {"home and delete", "ABC", false, {kHome, kDel, '\r'}, "BC", false},
      {"overwrite", "ABC", false, {kIns, kHome, 'X', '\r'}, "XBC", false},
      {"insert before", "ABC", false, {kLeft, 'X', '\r'}, "ABXC", false},
  };
  for (const FieldCase& c : cases) {
    // No round closes its window, so the screen unit is initialised again before the next one
    // opens.
    InitScreenUnit();
    OpenScreenWindow(1, 1, 20, 3, kWinFrame, "");
    EventScript script;
    for (uint16_t k : c.keys) script.Key(k);
    bool cancelled = false;
    // The field starts at inner column 2 of row 1 and holds four characters, so in the width case
    // the fifth digit is ignored.
    std::string got = EditField(2, 1, 4, c.initial, c.clear_first, cancelled);
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(cancelled, c.cancelled) << c.what;
    EXPECT_TRUE(script.Empty()) << c.what;
  }
}

TEST_F(GlyphWindow, EditFieldMouse) {
  OpenScreenWindow(1, 1, 20, 3, kWinFrame, "");
  EventScript script;
  // The field's first character is at cell 2, so cell 4 is the C, and the X goes in before it.
  script.Click(4, 1).Key('X').Click(0, 5);  // cursor to position 3, type, press elsewhere
  bool cancelled = false;
  EXPECT_EQ(EditField(2, 1, 8, "ABCD", false, cancelled), "ABXCD");
  script.Click(70, 24);
  // A press outside the field before any typing counts as cancelling, and clear_first does not act
  // on it, so the initial text comes back.
  EXPECT_EQ(EditField(2, 1, 8, "ABCD", true, cancelled), "ABCD");
  EXPECT_TRUE(cancelled);
}

TEST_F(GlyphWindow, AskYesNoCancelAnswers) {
  struct Case {
    std::vector<uint16_t> keys;
    // On row 13, cells 23, 36 and 47 lie on the Yes, No and Cancel buttons. Yes has the focus at
    // first, and Tab moves through the three and wraps, so three Tabs lead back to Yes.
    int click_col;  // -1: none
    int expected;
  } cases[] = {
      {{'y'}, -1, kAskYes},        {{'N'}, -1, kAskNo},           {{'c'}, -1, kAskCancel},
      {{0x1B}, -1, kAskCancel},    {{'\r'}, -1, kAskYes},         {{'\t', '\r'}, -1, kAskNo},
      {{'\t', '\t', '\t', '\r'}, -1, kAskYes}, {{}, 23, kAskYes}, {{}, 36, kAskNo},
      {{}, 47, kAskCancel},
  };
  for (const Case& c : cases) {
    InitScreenUnit();
    ScreenClear();
    EventScript script;
    for (uint16_t k : c.keys) script.Key(k);
    if (c.click_col >= 0) script.Click(c.click_col, 13);
    // In the message, \r separates the lines and \x03 at the start of a line centres it.
    EXPECT_EQ(AskYesNoCancel(21, 10, 40, 8, "Message", "\x03Line one!\r\x03Save ?"), c.expected);
    EXPECT_EQ(RowText(9, 20, 40), std::string(40, ' '));  // closed again
  }
}

TEST_F(GlyphWindow, DialogTexts) {
  ScreenWindowRec* w = OpenInfoWindow(21, 10, 40, 4, "Message", "\x03Saving in progress!");
  EXPECT_EQ(RowText(9, 20, 40).find(" Message "), 14u);  // 37 / 2 - 9 / 2
  // (right limit 35 - 19) / 2 - 1 = 7 blanks after column 2.
  EXPECT_EQ(RowText(10, 20 + 2, 26), "       Saving in progress!");
  EXPECT_EQ(AttrAt(10, 31), 0x71);
  CloseScreenWindow(w);
  EventScript script;
  script.Text("ab").Key(0x1B);
  // Esc drops the typed letters and returns the initial name, so the result alone does not tell a
  // cancel from an unchanged name. With Enter the letters are appended to BIG, not typed over it.
  EXPECT_EQ(RunInputDialog(25, 12, 30, 6, "Change fontname", "\r  New name: ", "BIG", 8), "BIG");
  script.Text("ab").Key('\r');
  EXPECT_EQ(RunInputDialog(25, 12, 30, 6, "Change fontname", "\r  New name: ", "BIG", 8), "BIGab");
}

}  // namespace
