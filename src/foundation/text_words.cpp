/*
 * Takes words, numbers, delimited texts and remainders out of a line by moving a caller's 1-based
 * position along it. Successive calls share that position; a value below 1 is raised to 1, and one
 * past the end gives an empty word. CutWord does the scanning for the upper-case, directory and
 * number forms.
 */
#include "foundation/text_words.h"

#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"

namespace {

// 0-based index of the first non-blank at or after i, or the text's length.
std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::string CutWord(std::string_view text, int& pos) {
  if (pos < 1) pos = 1;
  std::size_t start = static_cast<std::size_t>(pos - 1);
  if (start >= text.size()) return {};
  std::size_t end = start;
  while (end < text.size() && text[end] != ' ') ++end;
  std::size_t next = SkipBlanks(text, end);
  if (next < text.size()) {
    // Back to 1-based: for "ab  cd" from position 1 the word ends at index 2, the next begins at
    // index 4, and the position becomes 5.
    pos = static_cast<int>(next) + 1;
  } else if (end > start) {
    pos = static_cast<int>(text.size()) + 1;
  }  // only blanks remained: the position stays
  return CutText(text.substr(start, end - start));
}

std::string CutWordUpper(std::string_view text, int& pos) {
  return UpperCaseStr(CutWord(text, pos));
}

std::string CutDirWord(std::string_view text, int& pos) {
  std::string word = CutWordUpper(text, pos);
  // A '/' ends a directory as well as a '\': no second separator behind it.
  if (word.empty() || (word.back() != '\\' && word.back() != '/')) {
    // A word of full length gives up one character, so that the result with its separator stays
    // within kMaxText.
    CutTextInPlace(word, kMaxText - 1);
    word += '\\';
  }
  return word;
}

int32_t CutNumber(std::string_view text, int& pos) { return StrToIntDef(CutWord(text, pos), 0); }

std::string CutDelimited(std::string_view text, int& pos, char open, char close) {
  if (pos < 1) pos = 1;
  std::size_t start = static_cast<std::size_t>(pos - 1);
  if (start >= text.size()) return {};
  std::size_t opening = text.find(open, start);
  if (opening == std::string_view::npos) return {};
  std::size_t closing = text.find(close, opening + 1);
  if (closing == std::string_view::npos) return {};
  // Written once both characters are found; the empty returns above leave the position where it
  // was.
  pos = static_cast<int>(SkipBlanks(text, closing + 1)) + 1;
  return CutText(text.substr(opening + 1, closing - opening - 1));
}

std::string CutRest(std::string_view text, int& pos) {
  if (pos < 1) pos = 1;
  std::size_t start = static_cast<std::size_t>(pos - 1);
  // Moved before the test below, so a position beyond the end also comes back to length + 1.
  pos = static_cast<int>(text.size()) + 1;
  if (start >= text.size()) return {};
  std::string_view rest = text.substr(start);
  return CutText(rest.substr(static_cast<std::size_t>(CountLeadingBlanks(rest))));
}
