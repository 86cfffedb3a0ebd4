/*
 * Filters text into a second string, then swaps it in.
 */
#include "foundation/description_text.h"

void CleanControlBytes(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Unsigned, so bytes from 80h up are kept.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\t')
      out += ' ';
    else if (b >= 0x20 || c == '\r' || c == '\n')
      out += c;
  }
  text.swap(out);
}
