// The font loaders over a *.FNT file: the list writer's LOADFONT (identity and cell checks)
// and the editor's checked load, then a banner printed with the font when it loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/settings.h"
#include "harness.h"
#include "template/banner_font.h"
#include "template/font_file.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_variables.h"

FUZZ_TARGET(font) {
  Settings cfg = FreshRunState();
  WriteScratchFile("FUZZ.FNT", std::string_view(reinterpret_cast<const char*>(data), size));
  for (FontCheckRules rules : {kEditorFontRules, FontCheckRules{true, true, true},
                               FontCheckRules{true, false, false}}) {
    FontFileHeader header;
    std::vector<uint8_t> cells(kFontDataCapacity);
    LoadFontImage("FUZZ.FNT", rules, header, cells.data());
  }
  InstallTemplateVariables();
  for (bool spacing : {false, true}) {
    std::vector<FontRec>& fonts = cfg.banner_fonts;
    fonts.clear();
    BannerState banner;
    if (RunCatchingHalt([&] { LoadBannerFont("FUZZ.FNT", spacing, fonts); }) != 0) continue;
    if (fonts.empty()) continue;
    // Every character of the font, row by row.
    std::string chars;
    for (int c = kFontFirstChar; c <= kFontLastChar; ++c)
      if (c != ',' && c != ')' && c != '(') chars += static_cast<char>(c);
    for (int row = 0; row <= kFontMaxHeight; ++row) {
      std::string text = "@FONTSTR(" + fonts.front().name + "," + (row == 0 ? chars : "") + ")";
      RunCatchingHalt([&] {
        CompileTemplateVars(text, "FUZZ.TPL");
        TemplateContext ctx(cfg);
        ctx.banner = &banner;
        ExpandTemplateCodes(text, ctx, kCtxReport, kExpandText);
      });
    }
  }
  cfg.banner_fonts.clear();
  return 0;
}
