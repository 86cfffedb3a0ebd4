/*
 * Tests the font file chooser at two levels: a table checks the scroll arithmetic alone, and
 * fixture tests run the whole dialog in a temporary directory with scripted keys and clicks. A
 * dialog test queues its input first and then calls ChooseFontFile, which consumes it. If the
 * queue runs dry while the dialog is still open, ScriptEnded unwinds the call, and the listing can
 * then be read from the screen model. The current directory is shared by the whole process, so
 * tests compare it with the path recorded in SetUp.
 */
#include "glyphed/font_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "glyphed/font_editor.h"
#include "glyphed/glyph_disk.h"
#include "glyphed_test_util.h"
#include "test_util.h"

namespace {

TEST(FontChooser, ScrollListRule) {
  struct Case {
    const char* what;
    // selected is a row of the ten-row page counted from 1, and top is the number of entries above
    // the page, so the entry under the bar is top + selected: row 5 with top 15 is entry 20.
    int count, selected, top, delta;
    int want_selected, want_top;
    // True when either selected or top changed; at the end of a list or in an empty one both stay
    // put.
    bool moved;
  } cases[] = {
      {"PgDn from row 5", 30, 5, 0, 9, 5, 9, true},          // entries 10-19, bar on 14
      {"End", 30, 5, 0, 30, 10, 20, true},                   // entries 21-30, bar on 30
      {"PgDn from entry 20", 30, 5, 15, 9, 10, 20, true},    // lands on 30
      {"Up on row 1, top 3", 30, 1, 3, -1, 1, 2, true},
      {"Home", 30, 4, 12, -30, 1, 0, true},
      {"Down on last row", 30, 10, 0, 1, 10, 1, true},
      {"Down in the page", 30, 3, 15, 1, 4, 15, true},
      {"Down at the end", 5, 5, 0, 1, 5, 0, false},
      {"PgUp mid list", 30, 5, 15, -9, 5, 6, true},
      {"empty list", 0, 1, 0, 1, 1, 0, false},
      {"empty list, End", 0, 1, 0, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    int selected = c.selected, top = c.top;
    EXPECT_EQ(ScrollList(10, c.count, selected, top, c.delta), c.moved) << c.what;
    EXPECT_EQ(selected, c.want_selected) << c.what;
    EXPECT_EQ(top, c.want_top) << c.what;
  }
  // The high word packs the date as year since 1980 from bit 9, month from bit 5 and day below
  // that: 46, 12 and 6. The low word, 1234 here, must not affect the text.
  EXPECT_EQ(FormatFileDate(((((2026 - 1980) << 9) | (12 << 5) | 6) << 16) | 1234u), "06.12.2026");
}

class FontChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenClear();
    InitScreenUnit();
    ScreenUnit().explode_delay = 0;
    ed.DesktopWindow = OpenScreenWindow(1, 1, 80, 25, kWinDesktop, "");
    WriteHeaderLine("H");
    WriteFooterLine("");
    SetStatusLine(ed.DesktopWindow, "saved", true);
    // The names are created out of order and in mixed case, so the expected listing depends on
    // sorting, and notes.txt must be held back by the initial mask.
    WriteFileBytes(dir.path() / "c.fnt", "ccc");
    WriteFileBytes(dir.path() / "A.FNT", "a");
    WriteFileBytes(dir.path() / "averyverylongname.fnt", "long");
    WriteFileBytes(dir.path() / "notes.txt", "x");
    WriteFileBytes(dir.path() / "Zeta" / "z.fnt", "z");
    WriteFileBytes(dir.path() / "beta" / "b.fnt", "b");
    start = CurrentDirectoryText();
  }
  std::string Row(int i) { return RowText(9 + i, 23, 13); }
  TempDir dir;
  EventScript script;
  std::string start;
  FontEditorState ed;
};

TEST_F(FontChooserTest, ListsFilesThenDirectoriesAndReturnsFullNames) {
  script.Key(0x5000).Key('\r');
  std::string chosen;
  chosen = ChooseFontFile(ed);
  EXPECT_EQ(chosen, start + "\\averyverylongname.fnt");  // the full name, not the shown one
  EXPECT_EQ(RowText(24, 0, 6), " saved");              // the saved status line is back
}

TEST_F(FontChooserTest, ScreenShowsTheListing) {
  try {
    ChooseFontFile(ed);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(Row(0), "A.FNT        ");
  // The name column shows twelve characters and a blank, so a longer name is cut without any mark.
  EXPECT_EQ(Row(1), "averyverylon ");
  EXPECT_EQ(Row(2), "c.fnt        ");
  EXPECT_EQ(Row(3), "..\\          ");
  EXPECT_EQ(Row(4), "Zeta\\        ");  // byte order: 'Z' before 'b'
  EXPECT_EQ(Row(5), "beta\\        ");
  std::string date_and_size(1, ' ');
  // The date is taken from the listing because the file was only just written; the 3 after it is
  // the size of c.fnt.
  date_and_size += FormatFileDate(ListCurrentDirectory("C.FNT", false)[0].stamp);
  date_and_size += "        3";
  EXPECT_EQ(RowText(11, 36, 20), date_and_size);
  EXPECT_EQ(RowText(6, 23, 6), "A.FNT ");  // the name field
  EXPECT_EQ(AttrAt(9, 23), 0x4E);         // the bar
  EXPECT_EQ(AttrAt(10, 23), 0x30);
  EXPECT_EQ(RowText(19, 23, static_cast<int>(start.size()) + 1), start + "\\");
}

TEST_F(FontChooserTest, DirectoriesAndTypedTexts) {
  // Into Zeta (row 5) with the mouse, pick z.fnt: the path is inside Zeta; then the start
  // directory is current again.
  script.Click(30, 13).Key('\r').Key('\r');
  std::string chosen = ChooseFontFile(ed);
  EXPECT_EQ(chosen, start + "\\Zeta\\z.fnt");
  EXPECT_EQ(CurrentDirectoryText(), start);

  struct Case {
    const char* what;
    // In the mask case "*.*" lists four files, then "..", Zeta and beta. End lands on beta, and
    // three Ups pass Zeta and ".." to reach notes.txt.
    std::vector<uint16_t> keys;
    std::string expected;  // relative to the start directory; "" for cancelled
  } cases[] = {
      {"typed name", {'\t', 'n', 'e', 'w', '\r'}, "\\new"},
      {"mask, then pick", {'\t', '*', '.', '*', '\r', 0x4F00, 0x4800, 0x4800, 0x4800, '\r'},
       "\\notes.txt"},
      {"path with mask", {'\t', 'b', 'e', 't', 'a', '/', '*', '.', 'f', 'n', 't', '\r', '\r'},
       "\\beta\\b.fnt"},
      {"Tab twice discards", {'\t', 'x', '\t', '\r'}, "\\A.FNT"},
      {"bad directory", {'\t', 'n', 'o', '\\', '\r', '\r'}, "\\A.FNT"},
      {"cancel after directory change", {0x4F00, '\r', 0x1B}, ""},
  };
  for (const Case& c : cases) {
    for (uint16_t k : c.keys) script.Key(k);
    chosen = ChooseFontFile(ed);
    EXPECT_EQ(chosen, c.expected.empty() ? "" : start + c.expected) << c.what;
    EXPECT_EQ(CurrentDirectoryText(), start) << c.what;
    // The script is shared by all rounds, so a key left over here would be read by the next case.
    EXPECT_TRUE(script.Empty()) << c.what;
  }
}

TEST_F(FontChooserTest, RootKeepsItsSeparator) {
  // "/" enters the root itself (the separator of a root is kept).
  script.Keys({'\t', '/', '\r'});
  try {
    ChooseFontFile(ed);
  } catch (const ScriptEnded&) {
  }
  EXPECT_EQ(RowText(19, 23, 2), "\\ ");
  // The dialog was left by an exception and not by a choice or Esc, so the test itself makes the
  // start directory current again.
  ChangeDirectory(start);
}

}  // namespace
