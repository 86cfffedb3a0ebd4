// Banner font files (*.FNT): the 27-byte header, the glyph cells of the characters 20h..60h,
// the screen characters of the cell values, and checked loading.
//
// Both the font editor and the list writer read fonts through this unit; each program picks
// the checks it applies through FontCheckRules. It depends on the shared file layer only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kFontHeaderSize = 27;
constexpr int kFontFirstChar = 0x20;
constexpr int kFontLastChar = 0x60;
constexpr int kFontGlyphCount = kFontLastChar - kFontFirstChar + 1;  // 65
constexpr int kFontMinWidth = 5, kFontMaxWidth = 9;
constexpr int kFontMinHeight = 3, kFontMaxHeight = 7;
constexpr int kFontDataCapacity = 8192;  // the editor's cell buffer
constexpr uint16_t kFontVersion = 210;
constexpr uint16_t kFontOldVersion = 200;
constexpr int kFontCellValueCount = 52;

// The screen character of each cell value (code page 437).
extern const uint8_t kFontCellChars[kFontCellValueCount];
// The character of a cell value. A value past the table (a file written by another program)
// has none and looks like an empty cell.
uint8_t FontCellChar(uint8_t value);
// True for the values 8-11, which have no character and are never painted.
bool IsPlaceholderCell(uint8_t value);

struct FontFileHeader {
  char magic[7] = {'T', 'a', 'b', 'u', 'l', 'o', 'n'};
  uint16_t version = kFontVersion;
  char kind[4] = {'F', 'o', 'n', 't'};
  uint16_t width = 0;
  uint16_t height = 0;
  char name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  uint16_t size = 0;
};

// Header <-> its 27 bytes (words little-endian, texts without length bytes).
std::string EncodeFontHeader(const FontFileHeader& header);
FontFileHeader DecodeFontHeader(const uint8_t* bytes);

// A new header: magic, version 210, "Font", the name upper-cased and blank-padded to 8,
// the size width x height x 65.
FontFileHeader NewFontHeader(std::string_view name, int width, int height);
// Stores a name in the header's 8-byte field, blank-padded (cut at 8).
void SetFontHeaderName(FontFileHeader& header, std::string_view name);
std::string FontHeaderName(const FontFileHeader& header);  // the 8 bytes as stored

// Number of cell bytes a font of this size holds (w x h x 65, in 32 bits).
uint32_t FontCellCount(int width, int height);
// Offset of the cell (character, row, column) within the cells, i.e. the file offset - 27.
uint32_t FontCellOffset(int width, int height, int character, int row, int column);

// True for a value past the character table.
inline bool IsUnknownCell(uint8_t value) { return value >= kFontCellValueCount; }

// Which checks a loader applies.
struct FontCheckRules {
  bool identity = false;    // magic "Tabulon", version 210 (200 is the old format), "Font"
  bool exact_size = true;   // size must equal w x h x 65 (else: at least w x h x 65)
  bool cell_values = true;  // every cell must be a value of the character table
};
// The editor's checks: dimensions and size only; a cell past the table is loaded as it is.
constexpr FontCheckRules kEditorFontRules{false, true, false};

enum class FontLoadResult {
  kOk,
  kUnreadable,   // the file cannot be opened or read
  kShortHeader,  // fewer than 27 bytes
  kBadIdentity,  // magic or kind wrong (only with identity checks)
  kOldVersion,   // version 200, whatever the magic (only with identity checks)
  kBadVersion,   // any other version (only with identity checks)
  kBadSize,      // width, height or size out of range
  kShortData,    // fewer cell bytes than the size says
  kBadCell,      // a cell value past the character table
};

// Checks a header by the rules (no cells yet).
FontLoadResult CheckFontHeader(const FontFileHeader& header, FontCheckRules rules);
// Reads a font file (a DOS-form or Linux path) through the file layer and checks it: the header
// by the rules, then `size` cell bytes (with `cell_values`, each a value of the character
// table). When the whole file
// is sound it fills the header and the first w x h x 65 bytes of `cells` (which must hold
// kFontDataCapacity bytes); otherwise both are left untouched.
FontLoadResult LoadFontImage(std::string_view path, FontCheckRules rules,
                             FontFileHeader& header, uint8_t* cells);
