// Banner fonts: the fonts that LOADFONT loads, and FONTSTR, which prints a text in large
// letters one banner row per expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "template/template_context.h"

// FontRec: one loaded font, kept until the process ends.
struct FontRec {
  std::string name;            // the font name from the file, trailing blanks removed
  bool spacing = true;         // one blank between letters; off with NOSPACE
  uint16_t width = 0;          // glyph width in cells
  uint16_t height = 0;         // glyph height in cells: the number of banner rows
  uint16_t data_size = 0;      // the number of cell bytes the file holds
  std::vector<uint8_t> cells;  // the cells of the 65 glyphs 20h..60h (width x height x 65)
};

// FontList: the loaded fonts in load order.
std::vector<FontRec>& FontList();

// Loads a font file and appends it to the font list. 0 loaded; 1 a font of the old version;
// 2 empty name; 3 the file cannot be opened or is shorter than its header; 4 no valid font
// (other magic or version, width or height out of range, too few cells, a cell value without
// a character).
int LoadBannerFont(const std::string& file_name, bool spacing);

// The banner that FONTSTR is printing, kept between expansions (and between templates).
struct BannerState {
  std::string text;       // upper case
  std::string font_name;  // up to 8 characters
  int row = 0;            // the next row to print
};
BannerState& Banner();

// The FONTSTR routine of the template dispatcher (arguments: font name, text). A text starts a
// new banner; an empty text prints the next row of the current one.
void ExpandFontStr(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                   uint8_t mode);
