// The font editor on a real terminal: tmux runs it in an 80 x 25 pane; keys and SGR mouse
// reports go in through send-keys, the screen comes back through capture-pane.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"
#include "e2e/tmux_util.h"

namespace {

// The program runs in the installation's folder; rows of its screen come back one by one.
class TmuxSession {
 public:
  TmuxSession(const std::filesystem::path& dir, const std::string& command) {
    server_.Start(dir / "tmux.conf", dir.string(), ShellQuote(command), "set -g escape-time 0\n");
  }
  void Keys(const std::string& keys) const { server_.Keys(keys); }
  void Literal(const std::string& text) const { server_.Literal(text); }
  // A press and release of button 1 at a 0-based screen cell.
  void Click(int col, int row) const {
    std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    Literal("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  }
  std::vector<std::string> Screen() const {
    std::string text = server_.Screen();
    std::vector<std::string> rows;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      rows.push_back(text.substr(start, nl - start));
      start = nl + 1;
    }
    rows.resize(25);
    return rows;
  }
  bool Has(const std::string& text) const {
    for (const auto& row : Screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  // Waits until the text is on the screen (or, with `present` false, gone).
  bool WaitFor(const std::string& text, bool present = true) const {
    return WaitUntil([&] { return Has(text) == present; });
  }
  // Row `row` cut to the cells from `col` on (UTF-8: box characters take 3 bytes each, so
  // the test compares whole rows or prefixes).
  std::string Row(int row) const { return Screen()[static_cast<std::size_t>(row)]; }

 private:
  TmuxServer server_{"glyphed-e2e-"};
};

// Rows of the 5 x 3 edit window's glyph start at screen row 9, column 36.
std::string GlyphRow(const TmuxSession& t, int r) {
  std::string row = t.Row(9 + r);
  // 32 desktop cells (3 bytes each) + frame (3) + 3 blanks come before the glyph.
  return row.substr(32 * 3 + 3 + 3, 5 * 3);
}

TEST(GlyphedTmux, CreateDrawSaveReopen) {
  ASSERT_TRUE(HaveTmux()) << "tmux is not installed (make test installs it)";
  Installation inst({"glyphed"});
  TmuxSession t(inst.dir(), "./glyphed; echo EXIT=$?; sleep 60");
  ASSERT_TRUE(t.WaitFor("Open file"));
  EXPECT_EQ(t.Row(0), " Glyphsmith Version 1.20 - Linux");
  EXPECT_NE(t.Row(4).find("╒═════════════ Open file ═════════════╕"), std::string::npos);
  EXPECT_EQ(t.Row(24), " ENTER Open file  TAB Change inputfield                              ESC Cancel");
  EXPECT_NE(t.Row(9).find("│  ..\\"), std::string::npos);

  // A new font from a typed name.
  t.Keys("Tab");
  t.Literal("big");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("This file is not available!"));
  EXPECT_TRUE(t.Has("Create new ?"));
  EXPECT_EQ(t.Row(24).rfind(" File: ", 0), 0u);
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("Charactermatrix"));
  EXPECT_TRUE(t.Has("(•) 5 Characters          (•) 3 Characters"));
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Characterset"));
  EXPECT_NE(t.Row(7).find("╒═════ BIG ═╕"), std::string::npos);
  EXPECT_NE(t.Row(3).find("│   ! \" # $ % § ' ( )"), std::string::npos);
  EXPECT_NE(t.Row(4).find("│ A B C D E F G H I J K"), std::string::npos);
  EXPECT_EQ(t.Row(24), " ←↑↓→ Select  ENTER Edit  ALT-C Copy  F2 Save  F5 Change fontname    ESC Cancel");

  // Glyph 'A' in matrix mode: keys paint the first row, the mouse the last.
  t.Keys("Down Enter");
  ASSERT_TRUE(t.WaitFor("[1,1]"));
  EXPECT_TRUE(t.Has("1-5 ═ F1  F2  F3  F4  F5  F6  F7  F8  F9  F10 Spc Del"));
  EXPECT_TRUE(t.Has("[1]   █   ▀   ▄   ▌   ▐   ■"));
  t.Keys("F1 Right F2 Right F3");
  ASSERT_TRUE(t.WaitFor("[3,1]"));
  ASSERT_TRUE(t.WaitFor("█▀▄░░"));
  t.Click(21, 19);  // tool F1 on the palette
  ASSERT_TRUE(t.WaitFor("═►F1"));
  t.Click(40, 11);  // the cell (4,2): the cursor moves there
  ASSERT_TRUE(t.WaitFor("[5,3]"));
  t.Click(40, 11);  // the cursor cell with a tool: paints
  t.Click(36, 11);
  ASSERT_TRUE(t.WaitFor("[1,3]"));
  t.Click(36, 11);
  ASSERT_TRUE(t.WaitFor("█░░░█"));
  EXPECT_EQ(GlyphRow(t, 0), "█▀▄░░");
  EXPECT_EQ(GlyphRow(t, 1), "░░░░░");
  EXPECT_EQ(GlyphRow(t, 2), "█░░░█");
  t.Click(20, 24);  // ENTER on the status line: done
  ASSERT_TRUE(t.WaitFor("[1,3]", false));
  EXPECT_EQ(t.Row(24).rfind(" ←↑↓→ Select", 0), 0u);

  // F2 saves the new file.
  // The note stays half a second; on a busy machine one look at the screen can take longer, so
  // the saved file and the note's end are waited for rather than the note itself.
  t.Keys("F2");
  ASSERT_TRUE(WaitUntil([&] { return inst.Read("BIG.FNT").size() == 1002u; }));
  ASSERT_TRUE(t.WaitFor("Saving in progress!", false));
  std::string file = inst.Read("BIG.FNT");
  ASSERT_EQ(file.size(), 1002u);
  EXPECT_EQ(file.substr(0, 27), std::string("Tabulon\xD2\x00" "Font\x05\x00\x03\x00" "BIG     \xCF\x03", 27));
  const std::size_t a = 27 + 5 * 3 * 33;
  EXPECT_EQ(file.substr(a, 15), std::string("\x02\x03\x04\x00\x00" "\x00\x00\x00\x00\x00"
                                            "\x02\x00\x00\x00\x02", 15));

  // Close (nothing to ask), then reopen the file from the list.
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("BIG.FNT"));
  EXPECT_FALSE(t.Has("Save ?"));
  EXPECT_NE(t.Row(9).find("BIG.FNT       "), std::string::npos);
  EXPECT_NE(t.Row(9).find("    1002"), std::string::npos);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Characterset"));
  t.Click(8, 4);  // 'A'
  ASSERT_TRUE(t.WaitFor("█▀▄░░"));
  EXPECT_EQ(GlyphRow(t, 2), "█░░░█");

  // Leave: close the font, cancel the chooser, Alt-X.
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Characterset", false));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("F3 Open file  ALT-X Exit"));
  t.Keys("M-x");
  ASSERT_TRUE(t.WaitFor("EXIT=0"));
  EXPECT_FALSE(t.Has("Glyphsmith"));  // the screen as it was before
}

// The DOS flavour reads the keyboard only: a font is made, drawn and saved with keys alone.
TEST(GlyphedTmux, DosFlavourEditsAndSavesWithKeys) {
  ASSERT_TRUE(HaveTmux()) << "tmux is not installed (make test installs it)";
  Installation inst({"glyphed-dos"});
  TmuxSession t(inst.dir(), "./glyphed-dos; echo EXIT=$?; sleep 60");
  ASSERT_TRUE(t.WaitFor("Open file"));
  EXPECT_EQ(t.Row(0), " Glyphsmith Version 1.20 - DOS");
  t.Keys("Tab");
  t.Literal("big");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Create new ?"));
  t.Keys("y");
  ASSERT_TRUE(t.WaitFor("Charactermatrix"));
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Characterset"));
  t.Keys("Down Enter");
  ASSERT_TRUE(t.WaitFor("[1,1]"));
  t.Keys("F1 Right F2 Right F3");
  ASSERT_TRUE(t.WaitFor("█▀▄░░"));
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("[3,1]", false));
  // The note stays half a second; on a busy machine one look at the screen can take longer, so
  // the saved file and the note's end are waited for rather than the note itself.
  t.Keys("F2");
  ASSERT_TRUE(WaitUntil([&] { return inst.Read("BIG.FNT").size() == 1002u; }));
  ASSERT_TRUE(t.WaitFor("Saving in progress!", false));
  std::string file = inst.Read("BIG.FNT");
  ASSERT_EQ(file.size(), 1002u);
  EXPECT_EQ(file.substr(27 + 5 * 3 * 33, 5), std::string("\x02\x03\x04\x00\x00", 5));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("BIG.FNT"));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("ALT-X Exit"));
  t.Keys("M-x");
  ASSERT_TRUE(t.WaitFor("EXIT=0"));
}

TEST(GlyphedNoTerminal, RefusesToStart) {
  Installation inst({"glyphed"});
  RunResult r = inst.Run("glyphed", {}, {}, 10);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("needs a terminal"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

}  // namespace
