#include "foundation/text_search.h"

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

int LengthToBlank(std::string_view buffer) {
  std::size_t i = buffer.find(' ');
  return static_cast<int>(i == std::string_view::npos ? buffer.size() : i);
}

void InsertStr(std::string_view source, std::string& text, int pos) {
  std::size_t at = pos < 1 ? 0 : static_cast<std::size_t>(pos - 1);
  if (at > text.size()) at = text.size();
  text.insert(at, source);
  CutTextInPlace(text);
}
