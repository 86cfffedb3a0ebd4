#include "foundation/line_breaks.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/short_text.h"

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

bool IsBreak(char c) { return c == kCR || c == kLF; }

}  // namespace

int IndexOfLineBreak(std::string_view buffer) {
  // Sixteen bytes at a time where SSE2 is there, then eight bytes at a time: a byte of a word
  // that equals CR or LF becomes a zero byte after the XOR, and the word test flags it. A flag may also stand above a true one (a borrow), never
  // below it, so the lowest flag is the first line break of the word.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const auto zero_bytes = [](uint64_t w) { return (w - kOnes) & ~w & kHighBits; };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCR);
  const __m128i lf = _mm_set1_epi8(kLF);
  for (; i + 16 <= buffer.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer.data() + i));
    const int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (found != 0) return static_cast<int>(i) + std::countr_zero(static_cast<unsigned>(found));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= buffer.size(); i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, buffer.data() + i, 8);
      const uint64_t flags = zero_bytes(word ^ (kCR * kOnes)) | zero_bytes(word ^ (kLF * kOnes));
      if (flags != 0) return static_cast<int>(i) + std::countr_zero(flags) / 8;
    }
  }
  for (; i < buffer.size(); ++i)
    if (IsBreak(buffer[i])) return static_cast<int>(i);
  return -1;
}

int LengthToLineBreak(std::string_view buffer) {
  int i = IndexOfLineBreak(buffer);
  return i < 0 ? static_cast<int>(buffer.size()) : i;
}

int LineBreakSize(std::string_view buffer) {
  if (buffer.empty()) return 0;
  if (buffer[0] == kCR) return buffer.size() > 1 && buffer[1] == kLF ? 2 : 1;
  return buffer[0] == kLF ? 1 : 0;
}

int NextLineOffset(std::string_view buffer) {
  int i = IndexOfLineBreak(buffer);
  if (i < 0) return -1;
  return i + LineBreakSize(buffer.substr(static_cast<std::size_t>(i)));
}

int FindLineStartBefore(std::string_view buffer, std::size_t index, int count) {
  if (count <= 0) return 0;
  for (int back = 0; back < count && back <= static_cast<int>(index); ++back) {
    std::size_t k = index - static_cast<std::size_t>(back);
    if (k < buffer.size() && IsBreak(buffer[k])) return 1 - back;
  }
  return -count;
}

std::string TakeBufferLine(std::string_view& rest) {
  std::size_t length = static_cast<std::size_t>(LengthToLineBreak(rest));
  std::string line = CutText(rest.substr(0, length));
  rest.remove_prefix(length);
  rest.remove_prefix(static_cast<std::size_t>(LineBreakSize(rest)));
  return line;
}

std::string TakeFieldOrLine(std::string_view buffer, char separator) {
  std::string_view line = buffer.substr(0, static_cast<std::size_t>(LengthToLineBreak(buffer)));
  return CutText(line.substr(0, line.find(separator)));
}

namespace {

// Index of the first occurrence of c that is not between the two quotes of a pair; npos when
// there is none.
std::size_t FindUnquoted(std::string_view text, char c, const std::vector<std::size_t>& quotes) {
  std::size_t pair = 0;  // index into quotes of the next pair's opening quote
  for (std::size_t i = 0; i < text.size(); ++i) {
    while (pair + 1 < quotes.size() && quotes[pair + 1] < i) pair += 2;
    bool quoted = pair + 1 < quotes.size() && quotes[pair] < i && i < quotes[pair + 1];
    if (text[i] == c && !quoted) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string StripCommentAndTrim(std::string_view text, uint16_t comment_chars) {
  std::vector<std::size_t> quotes;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '"') quotes.push_back(i);

  char first = static_cast<char>(comment_chars & 0xFF);
  char second = static_cast<char>(comment_chars >> 8);
  std::size_t cut = first != 0 ? FindUnquoted(text, first, quotes) : std::string_view::npos;
  if (cut == std::string_view::npos && second != 0) cut = FindUnquoted(text, second, quotes);
  if (cut != std::string_view::npos) text = text.substr(0, cut);

  auto low = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && low(text.front())) text.remove_prefix(1);
  while (!text.empty() && low(text.back())) text.remove_suffix(1);

  std::string out = CutText(text);
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

void CrLfLineEnds::Convert(std::string_view piece, std::string& out) {
  for (char c : piece) {
    if (after_cr && c != '\n') out += '\n';
    if (c == '\n' && !after_cr) out += '\r';
    out += c;
    after_cr = c == '\r';
  }
}

void CrLfLineEnds::Finish(std::string& out) {
  if (after_cr) out += '\n';
  after_cr = false;
}

std::string WithCrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  CrLfLineEnds ends;
  ends.Convert(text, out);
  ends.Finish(out);
  return out;
}
