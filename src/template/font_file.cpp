/*
 * Converts banner font headers between a struct and their file bytes, computes where a glyph cell
 * lies, and loads a font after checking it. LoadFontImage drives the load: it reads and decodes
 * the header, passes it to CheckFontHeader, then reads the cell bytes, stopping at the first
 * failure with a result code. FontCellCount supplies the size that new headers, the header check
 * and the final copy share.
 */
#include "template/font_file.h"

#include <cstring>

#include "foundation/dos_files.h"

const uint8_t kFontCellChars[kFontCellValueCount] = {
    0xB0, 0x20,                                                  // empty, blank
    0xDB, 0xDF, 0xDC, 0xDD, 0xDE, 0xFE,                          // blocks
    '.',  '.',  '.',  '.',                                       // placeholders
    0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC3, 0xB4, 0xC1, 0xC2,  // single lines
    0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCC, 0xB9, 0xCA, 0xCB,  // double lines
    0xD5, 0xB8, 0xD4, 0xBE, 0xD8, 0xCF, 0xD1, 0xC6, 0xB5, 0xC5,  // double horizontal
    0xD6, 0xB7, 0xD3, 0xBD, 0xD7, 0xD0, 0xD2, 0xC7, 0xB6, 0xCE,  // double vertical
};

uint8_t FontCellChar(uint8_t value) {
  return kFontCellChars[IsUnknownCell(value) ? 0 : value];
}

bool IsPlaceholderCell(uint8_t value) { return value >= 8 && value <= 11; }

namespace {

void PutWord(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

// Low byte first: the bytes D2h 00h give 210.
uint16_t GetWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::string EncodeFontHeader(const FontFileHeader& header) {
  std::string out;
  out.append(header.magic, sizeof header.magic);
  PutWord(out, header.version);
  out.append(header.kind, sizeof header.kind);
  PutWord(out, header.width);
  PutWord(out, header.height);
  out.append(header.name, sizeof header.name);
  PutWord(out, header.size);
  return out;
}

// Picks each field from its fixed offset, because the struct may hold padding after the 7-byte
// magic that the file does not have. The caller must supply all 27 bytes; no length is checked
// here.
FontFileHeader DecodeFontHeader(const uint8_t* bytes) {
  FontFileHeader header;
  std::memcpy(header.magic, bytes, 7);
  header.version = GetWord(bytes + 7);
  std::memcpy(header.kind, bytes + 9, 4);
  header.width = GetWord(bytes + 13);
  header.height = GetWord(bytes + 15);
  std::memcpy(header.name, bytes + 17, 8);
  header.size = GetWord(bytes + 25);
  return header;
}

void SetFontHeaderName(FontFileHeader& header, std::string_view name) {
  for (std::size_t i = 0; i < sizeof header.name; ++i) {
    char c = i < name.size() ? name[i] : ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    header.name[i] = c;
  }
}

std::string FontHeaderName(const FontFileHeader& header) {
  return std::string(header.name, sizeof header.name);
}

FontFileHeader NewFontHeader(std::string_view name, int width, int height) {
  FontFileHeader header;
  SetFontHeaderName(header, name);
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint16_t>(height);
  // Fits 16 bits for permitted dimensions: the largest font, 9 x 7, has 4095 cells.
  header.size = static_cast<uint16_t>(FontCellCount(width, height));
  return header;
}

uint32_t FontCellCount(int width, int height) {
  return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * kFontGlyphCount;
}

// Cells run by character, then row, then column. In a 5 x 3 font, character 41h, row 1, column 2
// lies at 5 * (1 + 3 * 33) + 2 = 502. Arguments are not range-checked.
uint32_t FontCellOffset(int width, int height, int character, int row, int column) {
  return static_cast<uint32_t>(width * (row + height * (character - kFontFirstChar)) + column);
}

FontLoadResult CheckFontHeader(const FontFileHeader& header, FontCheckRules rules) {
  if (rules.identity) {
    // A header that is not a valid one of this format is an old font when its version word
    // says 200, else an invalid one.
    if (header.version == kFontOldVersion) return FontLoadResult::kOldVersion;
    if (std::memcmp(header.magic, "Tabulon", 7) != 0 || std::memcmp(header.kind, "Font", 4) != 0)
      return FontLoadResult::kBadIdentity;
    if (header.version != kFontVersion) return FontLoadResult::kBadVersion;
  }
  // Bounding the dimensions keeps the cell count at 4095 or less, within the 8192-byte buffer that
  // callers of LoadFontImage provide.
  if (header.width < kFontMinWidth || header.width > kFontMaxWidth ||
      header.height < kFontMinHeight || header.height > kFontMaxHeight)
    return FontLoadResult::kBadSize;
  uint32_t needed = FontCellCount(header.width, header.height);
  // A 5 x 3 font needs 975 bytes. A size of 976 fails the exact rule but passes the looser one,
  // which tolerates extra data behind the glyphs.
  if (rules.exact_size ? header.size != needed : header.size < needed)
    return FontLoadResult::kBadSize;
  return FontLoadResult::kOk;
}

FontLoadResult LoadFontImage(std::string_view path, FontCheckRules rules, FontFileHeader& header,
                             uint8_t* cells) {
  DosFile file;  // closed on every path
  if (OpenExistingFile(file, path, kModeRead) != 0) return FontLoadResult::kUnreadable;
  uint8_t head[kFontHeaderSize];
  int got = ReadFileBlock(file, head, kFontHeaderSize);
  if (got < 0) return FontLoadResult::kUnreadable;
  if (got < kFontHeaderSize) return FontLoadResult::kShortHeader;
  // Decoded into a local, so a header that fails the checks never reaches the caller's one.
  FontFileHeader read = DecodeFontHeader(head);
  FontLoadResult result = CheckFontHeader(read, rules);
  if (result != FontLoadResult::kOk) return result;
  // All `size` bytes must be there; only the cells of the 65 glyphs are kept and checked.
  std::string data(read.size, '\0');
  // Read into a temporary sized by the header, since without the exact rule `size` may reach
  // 65535, more than `cells` has to hold.
  got = ReadFileBlock(file, data.data(), read.size);
  if (got < 0) return FontLoadResult::kUnreadable;
  if (got < read.size) return FontLoadResult::kShortData;
  uint32_t needed = FontCellCount(read.width, read.height);
  if (rules.cell_values) {
    for (uint32_t i = 0; i < needed; ++i)
      if (IsUnknownCell(static_cast<uint8_t>(data[i]))) return FontLoadResult::kBadCell;
  }
  // Both outputs are written here, after the last check that can fail.
  header = read;
  std::memcpy(cells, data.data(), needed);
  return FontLoadResult::kOk;
}
