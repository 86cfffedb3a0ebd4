#include "foundation/dotted_compare.h"

#include "foundation/text_numbers.h"

int CutDottedPart(std::string_view text, int count, std::string& part) {
  part.clear();
  if (count <= 0 || count > 255) return 0;
  std::size_t n = static_cast<std::size_t>(count) < text.size() ? count : text.size();
  std::size_t dot = text.substr(0, n).find('.');
  if (dot == std::string_view::npos) {
    part.assign(text.substr(0, n));
    return static_cast<int>(n);
  }
  part.assign(text.substr(0, dot));
  return static_cast<int>(dot) + 1;
}

int CompareStrBytes(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// The next part of a dotted text from offset i (at most 255 characters at a time, so a walk
// over any text ends); i moves past the part and its dot.
std::string NextPart(std::string_view text, std::size_t& i) {
  std::string part;
  std::size_t left = text.size() - i;
  i += static_cast<std::size_t>(
      CutDottedPart(text.substr(i), static_cast<int>(left < 255 ? left : 255), part));
  return part;
}

}  // namespace

int CompareDotted(std::string_view a, std::string_view b) {
  std::size_t ia = 0, ib = 0;
  while (ia < a.size() || ib < b.size()) {
    std::string pa = NextPart(a, ia), pb = NextPart(b, ib);
    int32_t na = StrToIntDef(pa, -1), nb = StrToIntDef(pb, -1);
    int c;
    if (na != -1 && nb != -1)
      c = na < nb ? -1 : (na > nb ? 1 : 0);
    else
      c = CompareStrBytes(pa, pb);
    if (c != 0) return c;
  }
  return 0;
}
