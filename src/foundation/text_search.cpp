/*
 * ASCII case changes, scans and insertion for byte texts. The scans take views and report 0-based
 * offsets or counts, with -1 for a match that is absent. IndentLength is built on BlankRun, which
 * compares eight bytes at once, and InsertStr edits its argument in place.
 */
#include "foundation/text_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/short_text.h"

std::string UpperCaseStr(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCaseStr(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int IndexOfChar(std::string_view buffer, char c) {
  std::size_t i = buffer.find(c);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

int IndexOfTextNoCase(std::string_view buffer, std::string_view text) {
  if (text.empty() || text.size() > buffer.size()) return -1;
  auto fold = [](char c) { return static_cast<unsigned char>(c) & 0xDF; };
  for (std::size_t i = 0; i + text.size() <= buffer.size(); ++i) {
    std::size_t k = 0;
    while (k < text.size() && fold(buffer[i + k]) == fold(text[k])) ++k;
    if (k == text.size()) return static_cast<int>(i);
  }
  return -1;
}

int CountLeadingBlanks(std::string_view buffer) {
  std::size_t n = 0;
  while (n < buffer.size() && buffer[n] == ' ') ++n;
  if (n > 0 && n == buffer.size()) --n;  // all blanks: the last one stays
  return static_cast<int>(n);
}

std::size_t BlankRun(std::string_view text, std::size_t start) {
  constexpr uint64_t kEightBlanks = 0x2020202020202020ull;
  std::size_t i = start;
  for (uint64_t word = 0; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    // On a little-endian machine the text's first byte is the word's lowest, so the trailing zero
    // bits divided by 8 count the blanks in front. In "   xabcd" the 'x' gives 78h ^ 20h = 58h,
    // hence 27 zero bits and 3 blanks. With another byte order the byte loop below finishes the
    // count.
    const uint64_t other = word ^ kEightBlanks;  // zero bytes where the word holds a blank
    if (other == 0) continue;
    // The first byte that is no blank, stepped to at once.
    if constexpr (std::endian::native == std::endian::little)
      return i + static_cast<std::size_t>(std::countr_zero(other) / 8) - start;
    break;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return i < start ? 0 : i - start;
}

std::size_t IndentLength(std::string_view text, std::size_t start) {
  std::size_t i = start;
  // Runs of blanks and single TABs take turns: for two blanks, a TAB, one blank and 'x' the index
  // goes 2, 3, 4 and stops.
  for (;;) {
    i += BlankRun(text, i);
    if (i >= text.size() || text[i] != '\t') break;
    ++i;
  }
  return i < start ? 0 : i - start;
}

int LengthToBlank(std::string_view buffer) {
  std::size_t i = buffer.find(' ');
  return static_cast<int>(i == std::string_view::npos ? buffer.size() : i);
}

void InsertStr(std::string_view source, std::string& text, int pos) {
  std::size_t at = pos < 1 ? 0 : static_cast<std::size_t>(pos - 1);
  // std::string::insert throws for an index past the end, hence the clamp.
  if (at > text.size()) at = text.size();
  text.insert(at, source);
  CutTextInPlace(text);
}
