#include "glyphed/font_editor.h"

#include <gtest/gtest.h>

#include "foundation/run_halt.h"
#include "foundation/text_search.h"
#include "glyphed/glyph_disk.h"
#include "glyphed_test_util.h"
#include "test_util.h"

namespace {

constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kDel = 0x5300,
                   kEsc = 0x1B, kEnter = 0x0D, kTab = 0x09, kF5 = 0x3F00;
constexpr int kCellA = 5 * 3 * 33;  // glyph 'A' of a 5 x 3 font
constexpr int kCellB = kCellA + 15;

std::string FontImage(const char* name, uint16_t version = kFontVersion) {
  FontFileHeader header = NewFontHeader(name, 5, 3);
  header.version = version;
  std::string image = EncodeFontHeader(header) + std::string(header.size, '\0');
  image[27 + kCellA] = 2;
  image[27 + kCellA + 4] = 22;
  return image;
}

class FontEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScreenClear();
    InitScreenUnit();
    ed.save_wait_ms = 0;
    start = CurrentDirectoryText();
  }
  // Runs the editor until Alt-X (returns its exit code) or the end of the script (-1).
  int Run() {
    try {
      RunFontEditor(ed);
    } catch (const RunHalt& halt) {
      return halt.code;
    } catch (const ScriptEnded&) {
    }
    return -1;
  }
  // Creates BIG.FNT (5 x 3) from the chooser.
  void CreateBig() { script.Key(kTab).Text("big").Keys({kEnter, 'y', kEnter}); }
  std::string Glyph(int row) { return RowText(9 + row, 36, FontWidth(ed)); }
  std::string Status() { return RowText(24, 0, 80); }
  bool StatusStarts(const std::string& text) { return Status().rfind(text, 0) == 0; }
  bool ScreenHas(const std::string& text) {
    for (int r = 0; r < kScreenRows; ++r)
      if (RowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  TempDir dir;
  EventScript script;
  std::string start;
  FontEditorState ed;
};

TEST_F(FontEditorTest, StartsWithTheChooserAndEndsWithAltX) {
  script.Then([&] { EXPECT_TRUE(ScreenHas("\xCD Open file \xCD")); }).Key(kEsc).Then([&] {
    EXPECT_EQ(RowText(0, 0, 33), " Glyphsmith Version 1.20 - Linux ");
    EXPECT_EQ(CharAt(1, 0), 0xB0);
    EXPECT_EQ(AttrAt(1, 0), 0x71);
    EXPECT_TRUE(StatusStarts(" F3 Open file  ALT-X Exit     ")) << Status();
    EXPECT_EQ(AttrAt(24, 15), 0x74);  // "ALT-X" highlighted
    EXPECT_FALSE(ScreenHas("\xCD Open file \xCD"));
  });
  // Other keys are ignored; F3 and a click on "F3" open the chooser again; a click on "ALT-X"
  // ends the program.
  script.Keys({kAltC, kEnter, kEsc, 0x3D00}).Then([&] {
    EXPECT_TRUE(ScreenHas("\xCD Open file \xCD"));
  });
  script.Key(kEsc).Click(2, 24).Key(kEsc).Click(16, 24);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(script.Empty());
  EXPECT_EQ(CurrentScreenWindow(), nullptr);
}

TEST_F(FontEditorTest, CreatePaintAndSave) {
  CreateBig();
  script.Keys({kDown, kEnter}).Then([&] {  // 'A', matrix mode
    EXPECT_EQ(RowText(7, 32, 15), "\xD5\xCD\xCD\xCD\xCD\xCD BIG \xCD\xB8\xB0\xB0");
    EXPECT_EQ(RowText(13, 32, 11), "\xD4\xCD[1,1]\xCD\xCD\xCD\xCD");
    EXPECT_EQ(Glyph(0), "\xB0\xB0\xB0\xB0\xB0");
    EXPECT_EQ(AttrAt(9, 36), 0x17);  // empty cells in the highlight colour
    EXPECT_EQ(RowText(19, 11, 22), "\xD5\xCD 1-5 \xCD F1  F2  F3  F");
    EXPECT_EQ(RowText(20, 14, 24), "[1]   \xDB   \xDF   \xDC   \xDD   \xDE ");
    EXPECT_TRUE(StatusStarts(" \x1B\x18\x19\x1A Move cursor  ENTER")) << Status();
    EXPECT_EQ(Status().substr(69, 10), "ESC Cancel");
    EXPECT_EQ(Screen().cursor_row, 9);
    EXPECT_EQ(Screen().cursor_col, 36);
    EXPECT_TRUE(Screen().cursor_visible);
    EXPECT_FALSE(ed.FontModified);
  });
  // F1 on page 1 paints a full block; F7 (a placeholder) changes nothing; F1 on page 5
  // paints value 42; Space a blank, Del empty.
  script.Keys({FKey(1), kRight, FKey(7), '5', kRight, FKey(1), kDown, ' ', kRight, ' ', kDel});
  script.Then([&] {
    EXPECT_EQ(Glyph(0), "\xDB\xB0\xD6\xB0\xB0");
    EXPECT_EQ(Glyph(1), "\xB0\xB0 \xB0\xB0");
    EXPECT_EQ(AttrAt(10, 38), 0x3E);  // a painted blank in the normal colour
    EXPECT_EQ(ed.x, 3);  // painting never moves the cursor
    EXPECT_EQ(RowText(13, 34, 5), "[4,2]");
    EXPECT_EQ(RowText(20, 14, 8), "[5]   \xD6 ");
    EXPECT_TRUE(ed.FontModified);
  });
  script.Keys({kEnter, 0x3C00}).Then([&] {  // done, F2
    std::string file = ReadFileBytes(dir.path() / "BIG.FNT");
    ASSERT_EQ(file.size(), 1002u);
    EXPECT_EQ(file.substr(0, 27), EncodeFontHeader(NewFontHeader("BIG", 5, 3)));
    EXPECT_EQ(file[27 + kCellA], 2);
    EXPECT_EQ(file[27 + kCellA + 2], 42);
    EXPECT_EQ(file[27 + kCellA + 5 + 2], 1);
    EXPECT_EQ(file[27 + kCellA + 5 + 3], 0);
    EXPECT_FALSE(ed.FontModified);
    EXPECT_FALSE(Screen().cursor_visible);
    EXPECT_EQ(RowText(13, 32, 11), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD");
    EXPECT_TRUE(StatusStarts(" \x1B\x18\x19\x1A Select  ENTER Edit")) << Status();
    EXPECT_FALSE(ScreenHas("1-5"));
  });
  // Closing an unmodified font asks nothing and returns to the chooser.
  script.Key(kEsc).Then([&] {
    EXPECT_TRUE(ScreenHas("\xCD Open file \xCD"));
    EXPECT_FALSE(ScreenHas("Save ?"));
    EXPECT_FALSE(ScreenHas("Characterset"));
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, SetModeSelectionAndCopy) {
  WriteFileBytes(dir.path() / "big.fnt", FontImage("BIG"));
  script.Key(kEnter);                                // load the first file
  script.Keys({kRight, kDown, kLeft, kUp, kUp});     // 21h, 42h, 41h, 20h, 41h
  script.Then([&] {
    EXPECT_TRUE(ed.font_loaded);
    EXPECT_EQ(ed.FontFileName, UpperCaseStr(start) + "\\BIG.FNT");
    EXPECT_EQ(ed.x, 0);
    EXPECT_EQ(ed.y, 1);
    EXPECT_EQ(AttrAt(4, 8), 0x4F);   // bar on 'A'
    EXPECT_EQ(AttrAt(3, 8), 0x70);
    EXPECT_EQ(CharAt(3, 20), 0x15);  // '&' shown as 15h
    EXPECT_EQ(Glyph(0), "\xDB\xB0\xB0\xB0\xC9");
  });
  // End, then Right stays on 60h; Alt-C then Esc copies nothing.
  script.Keys({0x4F00, kRight, kAltC, kLeft, kEsc}).Then([&] {
    EXPECT_EQ(ed.x, 60);
    EXPECT_FALSE(ed.FontModified);
    EXPECT_FALSE(ed.copy_pending);
    EXPECT_EQ(AttrAt(4, 70), 0x70);
  });
  // Alt-C on 'A', Right, Enter copies 'A' over 'B'; the source keeps its bar meanwhile.
  script.Keys({0x4700, kAltC, kRight}).Then([&] {
    EXPECT_EQ(AttrAt(4, 8), 0x4F);
    EXPECT_EQ(AttrAt(4, 10), 0x4F);
    EXPECT_TRUE(StatusStarts(" \x1B\x18\x19\x1A New position  ENTER Co")) << Status();
  });
  script.Key(kEnter).Then([&] {
    EXPECT_EQ(AttrAt(4, 8), 0x70);
    EXPECT_EQ(ed.FontData[kCellB], 2);
    EXPECT_EQ(ed.FontData[kCellB + 4], 22);
    EXPECT_TRUE(ed.FontModified);
    EXPECT_EQ(Glyph(0), "\xDB\xB0\xB0\xB0\xC9");
  });
  // Closing asks; No drops the edits and leaves the file as it was.
  script.Key(kEsc).Then([&] {
    EXPECT_TRUE(ScreenHas("Font BIG      has been modified!"));
    EXPECT_TRUE(ScreenHas("Save ?"));
  });
  script.Key('n').Then([&] {
    EXPECT_FALSE(ed.font_loaded);
    EXPECT_TRUE(ScreenHas("\xCD Open file \xCD"));
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
  EXPECT_EQ(ReadFileBytes(dir.path() / "big.fnt"), FontImage("BIG"));
}

TEST_F(FontEditorTest, CancelledGlyphStillCountsAsModified) {
  WriteFileBytes(dir.path() / "BIG.FNT", FontImage("BIG"));
  script.Keys({kEnter, kDown, kEnter, kAltF, kAltX, kEsc}).Then([&] {
    EXPECT_EQ(Glyph(0), "\xDB\xB0\xB0\xB0\xC9");  // the glyph as it was
    EXPECT_TRUE(ed.FontModified);
    EXPECT_FALSE(ed.matrix_mode);
  });
  script.Keys({kAltX, kEsc, 'c'}).Then([&] {  // Alt-X is ignored; Cancel stays in set mode
    EXPECT_TRUE(ed.font_loaded);
    EXPECT_TRUE(ScreenHas("Characterset"));
    EXPECT_FALSE(ScreenHas("Save ?"));
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, RenameRewritesTheHeader) {
  WriteFileBytes(dir.path() / "BIG.FNT", FontImage("OTHER", kFontOldVersion));
  script.Keys({kEnter, kF5}).Then([&] {
    EXPECT_TRUE(ScreenHas(" Change fontname "));
    EXPECT_TRUE(ScreenHas("  New name: BIG"));
  });
  script.Key(kEsc).Then([&] {
    EXPECT_EQ(FontHeaderName(ed.FontHeader), "BIG     ");
    EXPECT_EQ(ed.FontHeader.version, kFontVersion);
    EXPECT_FALSE(ed.FontModified);
    EXPECT_TRUE(StatusStarts(" \x1B\x18\x19\x1A Select  ENTER Edit")) << Status();
  });
  script.Keys({kF5, 'x', kEnter}).Then([&] {
    EXPECT_EQ(ed.FontName, "BIGX");
    EXPECT_EQ(FontHeaderName(ed.FontHeader), "BIGX    ");
    EXPECT_TRUE(ed.FontModified);
    EXPECT_EQ(RowText(7, 33, 10), " BIGX \xCD\xCD\xCD\xCD");
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, MouseInSetAndMatrixMode) {
  WriteFileBytes(dir.path() / "BIG.FNT", FontImage("BIG"));
  script.Key(kEnter).Click(11, 4).Click(16, 24);  // select 'B', then ENTER on the status line
  script.Click(37, 10);                           // a glyph cell: the cursor moves there
  script.Click(15, 19);                           // the next palette page
  script.Click(21, 19);                           // tool F1
  script.Then([&] {
    EXPECT_TRUE(ed.matrix_mode);
    EXPECT_EQ(ed.kept_x, 2);
    EXPECT_EQ(ed.kept_y, 1);
    EXPECT_EQ(ed.x, 1);
    EXPECT_EQ(ed.y, 1);
    EXPECT_EQ(CharAt(19, 19), 0x10);
    EXPECT_EQ(RowText(20, 14, 8), "[2]   \xDA ");
  });
  script.Click(37, 10);  // the cursor cell with a tool: paints value 12
  script.Click(37, 11);  // another cell: moves
  script.Click(37, 11);  // paints
  script.Click(25, 19);  // tool F2: the mark moves
  script.Then([&] {
    EXPECT_EQ(CharAt(19, 19), ' ');
    EXPECT_EQ(CharAt(19, 23), 0x10);
  });
  script.Click(18, 19);  // elsewhere on the palette row: no tool
  script.Click(36, 9);   // moves only
  script.Click(36, 9);   // still only the cursor
  script.Then([&] {
    EXPECT_EQ(CharAt(19, 23), ' ');
    EXPECT_EQ(Glyph(0), "\xB0\xB0\xB0\xB0\xB0");
    EXPECT_EQ(Glyph(1), "\xB0\xDA\xB0\xB0\xB0");
    EXPECT_EQ(Glyph(2), "\xB0\xDA\xB0\xB0\xB0");
  });
  script.Click(20, 24);  // ENTER: done
  script.Then([&] {
    EXPECT_FALSE(ed.matrix_mode);
    EXPECT_EQ(ed.FontData[kCellB + 6], 12);
    EXPECT_EQ(ed.FontData[kCellB + 11], 12);
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, SaveFailuresKeepTheEdits) {
  // A declined overwrite after F2 writes nothing, keeps the font modified and shows nothing
  // more: the next key is the editor's.
  WriteFileBytes(dir.path() / "BIG.FNT", FontImage("BIG"));
  script.Keys({kEnter, kEnter, kAltC, kEnter, 0x3C00}).Then([&] {
    EXPECT_TRUE(ScreenHas("This File are already exist!"));
    EXPECT_TRUE(ScreenHas("Overwrite ?"));
  });
  script.Key('n').Then([&] {
    EXPECT_FALSE(ScreenHas("The font has not been saved!"));
    EXPECT_FALSE(ScreenHas("Overwrite ?"));
    EXPECT_TRUE(ed.FontModified);
    EXPECT_EQ(ReadFileBytes(dir.path() / "BIG.FNT"), FontImage("BIG"));
  });
  // On the way out the same answer would drop the edits: that is said, and set mode stays.
  script.Keys({kEsc, 'y', 'n'}).Then([&] { EXPECT_TRUE(ScreenHas("The font has not been saved!")); });
  script.Key(kEnter).Then([&] {
    EXPECT_TRUE(ed.font_loaded);
    EXPECT_TRUE(ed.FontModified);
    EXPECT_EQ(ReadFileBytes(dir.path() / "BIG.FNT"), FontImage("BIG"));
    // Make the next saves fail: a directory stands where the file goes.
    std::filesystem::rename(dir.path() / "BIG.FNT", dir.path() / "moved");
    std::filesystem::create_directory(dir.path() / "BIG.FNT");
  });
  // "Yes, save" on closing leaves set mode only after a successful save.
  script.Keys({kEsc, 'y'}).Then([&] { EXPECT_TRUE(ScreenHas("The font has not been saved!")); });
  script.Key(kEnter).Then([&] {
    EXPECT_TRUE(ed.font_loaded);
    EXPECT_TRUE(ed.FontModified);
    EXPECT_TRUE(ScreenHas("Characterset"));
    std::filesystem::remove(dir.path() / "BIG.FNT");
  });
  script.Keys({kEsc, 'y'}).Then([&] {
    EXPECT_FALSE(ed.font_loaded);
    std::string saved = ReadFileBytes(dir.path() / "BIG.FNT");
    ASSERT_EQ(saved.size(), 1002u);
    EXPECT_EQ(saved.substr(0, 27), FontImage("BIG").substr(0, 27));
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, CellsPastTheTableLoadAsEmptyAndKeepTheirBytes) {
  // Another program's font with the values 60 and 255 in the glyph of 'A'.
  std::string image = FontImage("ODD");
  image[27 + kCellA + 1] = 60;
  image[27 + kCellA + 5] = static_cast<char>(255);
  WriteFileBytes(dir.path() / "ODD.FNT", image);
  script.Key(kEnter).Keys({kDown, kEnter}).Then([&] {  // load it; 'A' in matrix mode
    EXPECT_TRUE(ed.font_loaded);
    EXPECT_EQ(Glyph(0), "\xDB\xB0\xB0\xB0\xC9");
    EXPECT_EQ(Glyph(1), "\xB0\xB0\xB0\xB0\xB0");
    EXPECT_EQ(AttrAt(9, 37), AttrAt(9, 38));  // shown like an empty cell
  });
  // Cancelled: the glyph is not edited and F2 writes the file back byte for byte.
  script.Keys({kEsc, 0x3C00, 'y'}).Then([&] {
    EXPECT_EQ(ReadFileBytes(dir.path() / "ODD.FNT"), image);
  });
  // Edited (a blank painted elsewhere): what was shown as empty is stored empty.
  script.Keys({kEnter, kRight, kRight, ' ', kEnter, 0x3C00, 'y'}).Then([&] {
    std::string saved = ReadFileBytes(dir.path() / "ODD.FNT");
    ASSERT_EQ(saved.size(), image.size());
    EXPECT_EQ(saved[27 + kCellA + 1], 0);
    EXPECT_EQ(saved[27 + kCellA + 2], 1);
    EXPECT_EQ(saved[27 + kCellA + 5], 0);
    EXPECT_EQ(saved[27 + kCellA], 2);
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, LoadedNameWithoutDotIsKept) {
  WriteFileBytes(dir.path() / "BIG", FontImage("BIG"));
  script.Keys({kTab}).Text("big").Keys({kEnter, 0x3C00, 'y'}).Then([&] {
    EXPECT_EQ(ed.FontName, "BIG");
    EXPECT_EQ(ed.FontFileName, UpperCaseStr(start) + "\\BIG");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "BIG.FNT"));
    EXPECT_EQ(ReadFileBytes(dir.path() / "BIG"), FontImage("BIG"));
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST_F(FontEditorTest, BrokenFileLeadsToTheCreateQuestion) {
  std::string image = FontImage("BIG");
  image[13] = 12;  // width 12
  WriteFileBytes(dir.path() / "BAD.FNT", image);
  script.Key(kEnter).Then([&] {
    EXPECT_TRUE(ScreenHas("This file is not available!"));
    EXPECT_TRUE(ScreenHas("Create new ?"));
    EXPECT_TRUE(StatusStarts(" File: ")) << Status();
  });
  // The size dialog: Esc after changing the width returns to the chooser.
  script.Keys({'y', kDown, kTab, kDown, kUp, kUp, kUp}).Then([&] {
    EXPECT_TRUE(ScreenHas(" Charactermatrix "));
    EXPECT_EQ(CharAt(9, 18), ' ');
    EXPECT_EQ(CharAt(10, 18), 0x07);  // width 6
    EXPECT_EQ(CharAt(9, 44), 0x07);   // height 3 (Up stops at the minimum)
    EXPECT_EQ(AttrAt(9, 44), 0x3F);   // the focused list
    EXPECT_EQ(AttrAt(9, 18), 0x30);
  });
  script.Key(kEsc).Then([&] {
    EXPECT_FALSE(ed.font_created);
    EXPECT_TRUE(StatusStarts(" F3 Open file"));
  });
  script.Keys({0x3D00, kEnter, 'y', kDown, kDown, kDown, kDown, kDown, kTab, kDown, kDown, kDown, kDown,
               kDown, kEnter});
  script.Then([&] {
    EXPECT_TRUE(ed.font_created);
    EXPECT_EQ(FontWidth(ed), 9);
    EXPECT_EQ(FontHeight(ed), 7);
    EXPECT_EQ(RowText(7, 30, 2), "\xD5\xCD");  // 19 x 12 at column 31
    EXPECT_EQ(CharAt(17, 30), 0xD4);
    EXPECT_EQ(CharAt(17, 46), 0xBE);
  });
  // Renaming a wide font leaves nothing of the old title, which stood further right.
  script.Keys({kF5, 'x', kEnter}).Then([&] {
    EXPECT_EQ(RowText(7, 30, 17), "\xD5\xCD\xCD BADX " + std::string(7, '\xCD') + "\xB8");
  });
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(script.Empty());
}

TEST(FontEditorNames, DerivedNamesAndExtensions) {
  struct Case {
    const char* path;
    const char* with_ext;
    const char* name;
  } cases[] = {
      {"C:\\FONTS\\BIG", "C:\\FONTS\\BIG.FNT", "BIG"},
      {"C:\\FONTS.OLD\\BIG", "C:\\FONTS.OLD\\BIG.FNT", "BIG"},
      {"C:\\FONTS\\BIG.TXT", "C:\\FONTS\\BIG.TXT", "BIG"},
      {"\\X\\ABCDEFGHIJKL", "\\X\\ABCDEFGHIJKL.FNT", "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithFontExtension(c.path), c.with_ext);
    EXPECT_EQ(DeriveFontName(WithFontExtension(c.path)), c.name);
  }
  EXPECT_EQ(LongToStr(-42, 5), "  -42");
  EXPECT_EQ(WordToZeroPaddedStr(7, 3), "007");
  EXPECT_EQ(WordToZeroPaddedStr(7, 0), "7");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadRight("abcde", 4), "abcde");
}

}  // namespace
