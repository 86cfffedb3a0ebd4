/*
 * Builds font files in memory, loads them with LoadBannerFont, and expands @FONTSTR codes against
 * the result, comparing loader codes and output bytes exactly. Two pieces of state carry a banner
 * from row to row: the font list in the test settings, and a BannerState reached through the
 * template context. A call with text starts a banner and prints its row 0; a call with empty text
 * prints the next row, until the font's height is used up. The order of expansions is therefore
 * part of what the tests check.
 */
#include "template/banner_font.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/byte_strings.h"
#include "support/fresh_context.h"
#include "template/font_file.h"
#include "template/template_context_util.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_variables.h"
#include "test_util.h"

namespace {

using namespace std::string_literals;

// Glyph rows drawn with '#' (full block, value 2), '-' (printed blank, value 1) and '=' (double
// line, value 26); the cells after a row's drawing stay 0 and end the row.
using Glyphs = std::map<char, std::vector<std::string>>;

// The image has cells for all 65 characters from 20h to 60h, whatever the map holds: a 5 by 3 font
// takes 5 * 3 * 65 = 975 bytes behind the header. Characters missing from `glyphs` keep zero
// cells, so their rows are empty. The drawings must fit width and height, as nothing here checks
// them.
std::string FontImage(const char* name, int width, int height, const Glyphs& glyphs) {
  FontFileHeader header = NewFontHeader(name, width, height);
  std::string image = EncodeFontHeader(header) + std::string(header.size, '\0');
  for (const auto& [ch, rows] : glyphs)
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t k = 0; k < rows[r].size(); ++k) {
        // Only '#' and '=' are told apart; whatever else is drawn becomes a printed blank. An
        // empty cell can thus only come from leaving it out at the end of a row.
        char d = rows[r][k];
        image[kFontHeaderSize + FontCellOffset(width, height, ch, static_cast<int>(r),
                                               static_cast<int>(k))] =
            static_cast<char>(d == '#' ? 2 : d == '=' ? 26 : 1);
      }
  return image;
}

// Overwrites bytes in a copy, so one good image can serve many cases. The length stays the same as
// long as the patch ends within the image; an offset past the end throws.
std::string Patch(std::string image, std::size_t offset, const std::string& bytes) {
  return image.replace(offset, bytes.size(), bytes);
}

// 'B' has an empty middle row; '`' is the last character a font holds.
const Glyphs kTestGlyphs = {
    {'H', {"#-#", "###", "#-#"}},
    {'I', {"#", "#", "#"}},
    {'B', {"##", "", "##"}},
    {' ', {"--", "--", "--"}},
    {'`', {"=", "", ""}},
};

class BannerFont : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fonts() refers to the vector inside the test settings, not to a member of the fixture, so it
    // is emptied before each test loads its own.
    Fonts().clear();
    InstallTemplateVariables();
  }
  // The fonts the expansions find: the settings' ones.
  static std::vector<FontRec>& Fonts() { return TestSettings().banner_fonts; }
  // Compiles one template line and expands it like a written part, with `banner` in the
  // template context.
  static std::string ExpandWith(std::string text, BannerState* banner,
                                uint8_t context = kCtxReport) {
    // The codes have to be compiled into the text before ExpandTemplateCodes can replace them;
    // both calls change `text` in place, which is why it is taken by value.
    CompileTemplateVars(text, "T.TPL");
    TemplateContext ctx = TestTemplateContext();
    ctx.banner = banner;
    ExpandTemplateCodes(text, ctx, context, kExpandText);
    return text;
  }
  // Uses the fixture's banner_, so successive calls within one test go on with the same banner.
  std::string Expand(std::string text, uint8_t context = kCtxReport) {
    return ExpandWith(std::move(text), &banner_, context);
  }
  // Fonts are written below this directory but loaded by bare name, so the tests depend on it
  // being where the loader looks.
  TempDir dir_;
  BannerState banner_;  // the test's run's banner
};

// The codes expected here: 0 for a loaded font, 1 for version 200, 2 for an empty name, 3 for a
// file that can't be read or is shorter than the header, 4 for contents that are refused.
TEST_F(BannerFont, LoaderResults) {
  const std::string good = FontImage("BIG", 5, 3, kTestGlyphs);
  struct Case {
    const char* what;
    std::string image;
    int expected;
  };
  // Offsets are those of the header fields: magic 0, version 7, kind 9, width 13, height 15, size
  // 25. Numbers are stored low byte first, so D0 03 is 976, one more than the 975 needed, and CE
  // 03 is 974, one too few. Version 200 gives 1 even with another magic, so it is decided before
  // the magic. Width 10 gets a matching size, 10 * 3 * 65 = 1950 = 079Eh, so that only the width
  // can be the reason for refusal.
  const std::vector<Case> cases = {
      {"good", good, 0},
      {"larger size field with its bytes", Patch(good, 25, Bytes({0xD0, 0x03})) + "\x01", 0},
      {"empty file", "", 3},
      {"short header", good.substr(0, 26), 3},
      {"version 200", Patch(good, 7, Bytes({200, 0})), 1},
      {"version 200 with another magic", Patch(Patch(good, 7, Bytes({200, 0})), 0, "Xxxxxxx"), 1},
      {"other magic", Patch(good, 0, "Tabulox"), 4},
      {"other kind", Patch(good, 9, "Fonx"), 4},
      {"version 211", Patch(good, 7, Bytes({211, 0})), 4},
      {"width 4", Patch(good, 13, Bytes({4, 0})), 4},
      {"width 10 with a size to match", Patch(Patch(good, 13, Bytes({10, 0})), 25,
                                              Bytes({0x9E, 0x07})) + std::string(975, '\1'), 4},
      {"height 2", Patch(good, 15, Bytes({2, 0})), 4},
      {"height 8", Patch(good, 15, Bytes({8, 0})), 4},
      {"size below the glyphs", Patch(good, 25, Bytes({0xCE, 0x03})), 4},
      {"cells cut short", good.substr(0, 1001), 4},
      {"size field past the file", Patch(good, 25, Bytes({0xFF, 0xFF})), 4},
      {"cell value past the table", Patch(good, 500, Bytes({52})), 4},
      {"cell value 255 in the last glyph", Patch(good, 1001, Bytes({255})), 4},
  };
  for (const Case& c : cases) {
    Fonts().clear();
    WriteFileBytes(dir_.path() / "T.FNT", c.image);
    EXPECT_EQ(LoadBannerFont("T.FNT", true, Fonts()), c.expected) << c.what;
    // A refused file must leave no half-read font behind in the list.
    EXPECT_EQ(Fonts().size(), c.expected == 0 ? 1u : 0u) << c.what;
  }
  Fonts().clear();
  EXPECT_EQ(LoadBannerFont("", true, Fonts()), 2);
  EXPECT_EQ(LoadBannerFont("MISSING.FNT", true, Fonts()), 3);
  // A directory exists under the name but can't be read as a file, so it counts like a missing
  // one.
  std::filesystem::create_directory(dir_.path() / "DIR.FNT");
  EXPECT_EQ(LoadBannerFont("DIR.FNT", true, Fonts()), 3);
  EXPECT_TRUE(Fonts().empty());
}

TEST_F(BannerFont, LoadedFontsKeepTheirOrderNameAndSpacing) {
  WriteFileBytes(dir_.path() / "fonts" / "big.fnt", FontImage("big", 5, 3, kTestGlyphs));
  // 9 by 7 is the largest size accepted, as LoaderResults has width 10 and height 8 refused. A
  // font without any drawn glyph still loads.
  WriteFileBytes(dir_.path() / "WIDE.FNT", FontImage("WIDE", 9, 7, {}));
  ASSERT_EQ(LoadBannerFont("FONTS\\BIG.FNT", true, Fonts()), 0);  // found case-blind
  ASSERT_EQ(LoadBannerFont("WIDE.FNT", false, Fonts()), 0);
  ASSERT_EQ(Fonts().size(), 2u);
  const FontRec& big = Fonts()[0];
  EXPECT_EQ(big.name, "BIG");  // the header's name, trailing blanks removed
  EXPECT_TRUE(big.spacing);
  EXPECT_EQ(big.width, 5);
  EXPECT_EQ(big.height, 3);
  EXPECT_EQ(big.data_size, 975);
  EXPECT_EQ(big.cells.size(), 975u);
  // Row 1 of 'H' is "###", so its cell 2 holds the full block, value 2.
  EXPECT_EQ(big.cells[FontCellOffset(5, 3, 'H', 1, 2)], 2);
  EXPECT_EQ(Fonts()[1].name, "WIDE");
  EXPECT_FALSE(Fonts()[1].spacing);
  // 9 * 7 * 65 = 4095 cells.
  EXPECT_EQ(Fonts()[1].cells.size(), 4095u);
}

TEST_F(BannerFont, BannerRows) {
  WriteFileBytes(dir_.path() / "T.FNT", FontImage("T", 5, 3, kTestGlyphs));
  WriteFileBytes(dir_.path() / "N.FNT", FontImage("N", 5, 3, kTestGlyphs));
  ASSERT_EQ(LoadBannerFont("T.FNT", true, Fonts()), 0);
  ASSERT_EQ(LoadBannerFont("N.FNT", false, Fonts()), 0);
  // Each case is a sequence of expansions from a fresh banner state, with the output of each.
  struct Step {
    std::string source;
    std::string output;
    uint8_t context = kCtxReport;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  // With spacing, one blank goes between neighbouring glyphs even if a row of one is empty. Row 1
  // of "BIB" is "", "#", "", which gives blank, block, blank; without spacing just the block is
  // left. In "I I" the space glyph's two blanks and the two spacing blanks make four.
  const std::vector<Case> cases = {
      {"three rows, then nothing, then a new banner from row 0",
       {{"<@FONTSTR(t,HI)>", "<\xDB \xDB \xDB>"},
        {"<@FONTSTR(T,)>", "<\xDB\xDB\xDB \xDB>"},
        {"<@FONTSTR(T,)>", "<\xDB \xDB \xDB>"},
        {"<@FONTSTR(T,)>", "<>"},
        {"<@FONTSTR(T,I)>", "<\xDB>"}}},
      {"lower case prints upper case", {{"@FONTSTR(T,hi)", "\xDB \xDB \xDB"}}},
      {"characters outside 20h-60h skipped, 60h printed",
       {{"@FONTSTR(T,|h~\x1F\x7F\xDBi`)", "\xDB \xDB \xDB \xCD"}}},
      {"only skipped characters give an empty row", {{"<@FONTSTR(T,~|)>", "<>"}}},
      {"a blank glyph keeps its blanks", {{"<@FONTSTR(T,I I)>", "<\xDB    \xDB>"}}},
      {"no banner yet", {{"<@FONTSTR(T,)>", "<>"}}},
      {"unknown font", {{"<@FONTSTR(X,HI)>", "<>"}}},
      {"NOSPACE", {{"@FONTSTR(N,HIH)", "\xDB \xDB\xDB\xDB \xDB"}}},
      {"row starting with an empty cell, with and without spacing",
       {{"<@FONTSTR(T,BIB)>", "<\xDB\xDB \xDB \xDB\xDB>"},
        {"<@FONTSTR(T,)>", "< \xDB >"},
        {"<@FONTSTR(N,BIB)>", "<\xDB\xDB\xDB\xDB\xDB>"},
        {"<@FONTSTR(N,)>", "<\xDB>"}}},
      {"file entries neither print nor advance the banner",
       {{"<@FONTSTR(T,I)>", "<\xDB>"},
        {"<@FONTSTR(T,HI)>", "<>", kCtxListEntry},
        {"<@FONTSTR(T,)>", "<>", kCtxBbsEntry},
        {"<@FONTSTR(T,)>", "<\xDB>"}}},
      {"the banner continues in another template and context",
       {{"@FONTSTR(T,H)", "\xDB \xDB", kCtxListTitle},
        {"@FONTSTR(T,)", "\xDB\xDB\xDB", kCtxGroupTitle}}},
      {"two rows in one part", {{"@FONTSTR(T,H)|@FONTSTR(T,)", "\xDB \xDB|\xDB\xDB\xDB"}}},
  };
  for (const Case& c : cases) {
    // Reset per case, not per step: the steps of a case rely on the row the step before them left.
    banner_ = BannerState{};
    for (const Step& s : c.steps) EXPECT_EQ(Expand(s.source, s.context), s.output) << c.what;
  }
}

// Each template context prints into the banner it is given, and one without a banner prints
// nothing: the banner of one run goes on untouched by another's.
TEST_F(BannerFont, EachContextPrintsItsOwnBanner) {
  WriteFileBytes(dir_.path() / "T.FNT", FontImage("T", 5, 3, kTestGlyphs));
  ASSERT_EQ(LoadBannerFont("T.FNT", true, Fonts()), 0);
  BannerState other;
  EXPECT_EQ(Expand("@FONTSTR(T,H)"), "\xDB \xDB");
  // `other` is still fresh, so the empty text finds no banner to go on with, although banner_ has
  // one at row 1.
  EXPECT_EQ(ExpandWith("<@FONTSTR(T,)>", &other), "<>");  // no banner started there
  EXPECT_EQ(ExpandWith("<@FONTSTR(T,I)>", nullptr), "<>");
  EXPECT_EQ(ExpandWith("@FONTSTR(T,I)", &other), "\xDB");
  // Row 1 of 'H', as if the three expansions in between had not happened; the one after it
  // likewise finds `other` at row 1 of 'I'.
  EXPECT_EQ(Expand("@FONTSTR(T,)"), "\xDB\xDB\xDB");
  EXPECT_EQ(ExpandWith("@FONTSTR(T,)", &other), "\xDB");
  EXPECT_EQ(Expand("@FONTSTR(T,)"), "\xDB \xDB");
}

// The sample font and title template of the examples print the demo's title.
TEST_F(BannerFont, SampleTitle) {
  const std::string examples = TABULON_FIXTURES "/../../examples/";
  ASSERT_EQ(LoadBannerFont(examples + "BIG.FNT", true, Fonts()), 0);
  std::unique_ptr<TemplateRec> title = LoadTemplate(examples + "TITLE.TPL", false);
  ASSERT_TRUE(title);
  // The body is expanded as loaded, without the CompileTemplateVars step ExpandWith needs. It is
  // copied because the expansion rewrites its text.
  std::string text = title->body;
  TemplateContext ctx = TestTemplateContext();
  ctx.banner = &banner_;
  ExpandTemplateCodes(text, ctx, kCtxListTitle, kExpandText);
  EXPECT_EQ(text, ReadFileBytes(TABULON_FIXTURES "/template/title.out"));
}

}  // namespace
