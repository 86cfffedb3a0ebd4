/*
 * Loads banner fonts and prints text with them, one row of cells per expansion. The loader stores
 * a checked font under its trimmed name, and the expansion finds it by exactly that name. Text,
 * font name and row stay in the context's banner state, so later expansions with an empty text
 * continue downwards.
 */
#include "template/banner_font.h"

#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "template/font_file.h"
#include "template/template_buffer.h"
#include "template/template_expansion.h"
#include "template/template_tables.h"

namespace {

// Tabulon takes only fonts of the current format, and a size field that covers the glyphs.
constexpr FontCheckRules kBannerFontRules{true, false};

std::string TrimTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

const FontRec* FindFont(const std::vector<FontRec>& fonts, const std::string& name) {
  for (const FontRec& font : fonts)
    if (font.name == name) return &font;
  return nullptr;
}

}  // namespace

int LoadBannerFont(const std::string& file_name, bool spacing, std::vector<FontRec>& fonts) {
  if (file_name.empty()) return 2;
  FontFileHeader header;
  std::vector<uint8_t> cells(kFontDataCapacity);
  switch (LoadFontImage(file_name, kBannerFontRules, header, cells.data())) {
    case FontLoadResult::kOk:
      break;
    case FontLoadResult::kUnreadable:
    case FontLoadResult::kShortHeader:
      return 3;
    case FontLoadResult::kOldVersion:
      return 1;
    default:
      return 4;
  }
  FontRec font;
  font.name = TrimTrailingBlanks(FontHeaderName(header));
  font.spacing = spacing;
  font.width = header.width;
  font.height = header.height;
  font.data_size = header.size;
  // Loading needs the full capacity; only the cells that width and height call for are kept.
  cells.resize(FontCellCount(header.width, header.height));
  font.cells = std::move(cells);
  fonts.push_back(std::move(font));
  return 0;
}

void ExpandFontStr(std::string& buf, std::size_t pos, const TemplateContext& ctx,
                   uint8_t context, uint8_t) {
  ArgReader args = TakeArgList(buf, pos);
  if (context == kCtxListEntry || context == kCtxBbsEntry || ctx.banner == nullptr) return;
  std::string font_name = args.ReadGroupString();
  std::string text = args.ReadGroupString();
  BannerState& banner = *ctx.banner;
  if (!text.empty()) {
    banner.text = CutText(UpperCaseStr(text));
    banner.row = 0;
    banner.font_name = CutText(font_name, 8);
  }
  const FontRec* font = FindFont(ctx.settings.banner_fonts, banner.font_name);
  // With height 8, rows 0 to 7 print; a ninth expansion inserts nothing and the row stays at 8
  // until a new text resets it.
  if (font == nullptr || banner.row >= font->height) return;
  std::string line;
  for (char ch : banner.text) {
    int c = static_cast<uint8_t>(ch);
    // Characters outside the font's range are skipped and leave no gap.
    if (c < kFontFirstChar || c > kFontLastChar) continue;
    uint32_t start = FontCellOffset(font->width, font->height, c, banner.row, 0);
    for (int k = 0; k < font->width; ++k) {
      uint8_t value = font->cells[start + static_cast<uint32_t>(k)];
      // A zero cell ends this glyph's row, so cells 5, 5, 0 in a font of width 8 add two
      // characters, not eight.
      if (value == 0) break;
      line += static_cast<char>(FontCellChar(value));
    }
    if (font->spacing) line += ' ';
  }
  // Drops the gap behind the last glyph: two glyphs of three cells give 3 + 1 + 3 = 7 characters.
  if (font->spacing && !line.empty()) line.pop_back();
  InsertValueText(buf, pos, line);
  ++banner.row;
}
