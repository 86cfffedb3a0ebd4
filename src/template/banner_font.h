// Banner fonts: the fonts that LOADFONT loads, and FONTSTR, which prints a text in large
// letters one banner row per expansion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/setting_records.h"
#include "template/template_context.h"

// Loads a font file and appends it to `fonts` (the settings' banner fonts as the configuration
// is read). 0 loaded; 1 a font of the old version; 2 empty name; 3 the file cannot be opened
// or is shorter than its header; 4 no valid font (other magic or version, width or height out
// of range, too few cells, a cell value without a character).
int LoadBannerFont(const std::string& file_name, bool spacing, std::vector<FontRec>& fonts);

// The banner that FONTSTR is printing, kept between expansions and between templates: the run
// owns it and the template contexts of its outputs point at it.
struct BannerState {
  std::string text;       // upper case
  std::string font_name;  // up to 8 characters
  int row = 0;            // the next row to print
};

// The FONTSTR routine of the template dispatcher (arguments: font name, text). A text starts a
// new banner; an empty text prints the next row of the current one. The fonts are the
// settings' banner fonts, the banner the context's (none: nothing is printed).
void ExpandFontStr(std::string& buf, std::size_t pos, const TemplateContext& ctx, uint8_t context,
                   uint8_t mode);
