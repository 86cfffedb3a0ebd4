#include "template/files_bbs_line.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/dos_files.h"
#include "foundation/file_entry.h"
#include "foundation/line_breaks.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "template/template_lookups.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A TAB separates and indents like a blank.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

bool IsFlagLetter(char c) { return c == '/' || c == 'b' || c == 'B' || c == 't' || c == 'T'; }

}  // namespace

std::size_t CounterFieldEnd(std::string_view text, std::size_t p, std::string_view counter) {
  if (p >= text.size() || text[p] != counter.front()) return std::string::npos;
  std::size_t q = p + 1;
  while (q < text.size() && (IsDigit(text[q]) || text[q] == ' ')) ++q;
  if (q >= text.size() || text[q] != counter.back()) return std::string::npos;
  return q + 1;
}

bool MayReadAsHead(std::string_view line, std::size_t at, std::string_view counter) {
  if (at >= line.size()) return false;
  if (at == 0 || !IsBlank(line[at - 1])) return true;
  const char first = line[at];
  return IsDigit(first) || first == '/' || (!counter.empty() && first == counter.front());
}

bool IsNumber(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  int64_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

uint16_t ParseDateByMask(std::string_view picture, std::string_view text) {
  uint32_t date = 0;
  for (char code : {'\x01', '\x02', '\x03'}) {
    const std::size_t at = picture.find(code);
    if (at == std::string_view::npos) return 0;
    std::size_t run = 0;
    while (at + run < picture.size() && picture[at + run] == code) ++run;
    const std::size_t width = run < 3 ? 2 : 4;
    if (at + width > text.size()) return 0;
    int32_t value = 0;
    if (!IsNumber(text.substr(at, width), value)) return 0;
    if (code == '\x01') {
      if (value < 1 || value > 31) return 0;
      date |= static_cast<uint32_t>(value);
    } else if (code == '\x02') {
      if (value < 1 || value > 12) return 0;
      date |= static_cast<uint32_t>(value) << 5;
    } else {
      int32_t year = width == 4 ? value - 1980 : value - 80;
      if (width == 2 && year < 0) year += 100;
      if (year < 0 || year > 127) return 0;
      date |= static_cast<uint32_t>(year) << 9;
    }
  }
  return static_cast<uint16_t>(date);
}

std::size_t ParseSizeAndDate(std::string_view line, std::size_t pos, int32_t& size,
                             uint32_t& stamp, std::string_view picture) {
  size = 0;
  std::size_t p = SkipBlanks(line, pos);
  const std::size_t digits_start = p;
  while (p < line.size() && IsDigit(line[p])) ++p;
  int32_t number = 0;
  if (!IsNumber(line.substr(digits_start, p - digits_start), number)) return pos;
  if (p >= line.size() || !IsBlank(line[p])) return pos;
  p = SkipBlanks(line, p);
  if (p >= line.size() || !IsDigit(line[p])) return pos;
  const std::size_t token_start = p;
  const std::size_t limit = picture.empty() ? line.size() : token_start + picture.size();
  while (p < line.size() && p < limit && !IsBlank(line[p]) && !IsLineBreak(line[p])) ++p;
  const std::string_view token = line.substr(token_start, p - token_start);
  if (token.empty() || !IsDigit(token.back())) return pos;
  if (!picture.empty()) stamp = static_cast<uint32_t>(ParseDateByMask(picture, token)) << 16;
  size = number;
  return p;
}

namespace {
bool NeedsNormalising(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == 0xFF || (u < 0x20 && c != '\t' && c != '\r' && c != '\n');
}

// Whether a byte of the text needs normalising. Where SSE2 is there, sixteen bytes are tested
// at once, exactly, and four such tests share one look at their result; a rest shorter than
// sixteen bytes is tested with the last sixteen bytes of the text (a byte tested twice gives
// the same answer). Else eight bytes at a time for a byte below 20h or one of FFh (line breaks
// and TABs among them); only a word that holds one is looked at byte by byte. The word test may
// see such a byte where there is none, never the other way round.
#if defined(__SSE2__)
// The bytes of sixteen that need normalising: one added to each, FFh becomes 00h and the bytes
// below 20h become 01h to 20h, so that all of them are at most 20h (unsigned: the smaller of
// the byte and 20h is the byte itself); TAB, LF and CR (0Ah, 0Bh, 0Eh then) are taken out.
__m128i NeedNormalisingIn(const char* at) {
  const __m128i bytes = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                     _mm_set1_epi8(1));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
  const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t' + 1)),
                                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r' + 1)),
                                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n' + 1))));
  return _mm_andnot_si128(kept, low);
}
#endif

bool AnyNeedsNormalising(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t i = 0;
#if defined(__SSE2__)
  const char* data = text.data();
  for (; i + 64 <= text.size(); i += 64) {
    const __m128i found =
        _mm_or_si128(_mm_or_si128(NeedNormalisingIn(data + i), NeedNormalisingIn(data + i + 16)),
                     _mm_or_si128(NeedNormalisingIn(data + i + 32),
                                  NeedNormalisingIn(data + i + 48)));
    if (_mm_movemask_epi8(found) != 0) return true;
  }
  for (; i + 16 <= text.size(); i += 16)
    if (_mm_movemask_epi8(NeedNormalisingIn(data + i)) != 0) return true;
  if (i < text.size() && text.size() >= 16)
    return _mm_movemask_epi8(NeedNormalisingIn(data + text.size() - 16)) != 0;
#endif
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t below_blank = (word - 0x20 * kOnes) & ~word & kHighBits;
    const uint64_t all_ones = (~word - kOnes) & word & kHighBits;
    if ((below_blank | all_ones) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (NeedsNormalising(text[k])) return true;
  }
  for (; i < text.size(); ++i)
    if (NeedsNormalising(text[i])) return true;
  return false;
}
}  // namespace

void NormaliseEntryText(std::string& entry) {
  while (!entry.empty() && IsLineBreak(entry.back())) entry.pop_back();
  // Most entries hold nothing to change: they only get their line end.
  if (!AnyNeedsNormalising(entry)) {
    entry += "\r\n";
    return;
  }
  // In place: a colour group goes, every other byte stays one byte.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    const char c = entry[i];
    if (c == '\x16' && i + 2 < entry.size() && entry[i + 1] == '\x01' && entry[i + 2] == '\x10') {
      i += 3;  // the colour group with its attribute byte
      continue;
    }
    entry[kept++] = NeedsNormalising(c) ? ' ' : c;
  }
  entry.resize(kept);
  entry += "\r\n";
}

std::size_t DescriptionStart(std::string& entry, const Settings& settings) {
  BbsLineTexts texts;
  return ParseFilesBbsLine(entry, false, TemplateContext(settings), texts);
}

std::size_t ParseFilesBbsLine(std::string& entry, bool for_bbs, const TemplateContext& ctx,
                              BbsLineTexts& texts) {
  NormaliseEntryText(entry);
  // Emptied, not made anew: the texts keep their room from one entry to the next.
  texts.path_text.clear();
  texts.name_column.clear();
  texts.dl_counter.clear();
  texts.free_download.clear();
  texts.head_fields.clear();
  texts.short_desc.clear();
  const Settings& settings = ctx.settings;
  const bool html = ctx.output.html;
  const bool ftp = ctx.output.ftp_index;
  const FileEntryRec* current = ctx.entry;
  const std::size_t width = ctx.output.file_name_width;

  std::size_t pos = SkipBlanks(entry, 0);
  std::size_t field_end = pos;
  while (field_end < entry.size() && !IsBlank(entry[field_end]) && !IsLineBreak(entry[field_end]))
    ++field_end;
  const std::string_view field = std::string_view(entry).substr(pos, field_end - pos);
  const std::size_t path_length = DirPartLength(field);
  if (for_bbs && html) texts.path_text.assign(field.substr(0, path_length));

  if (for_bbs && !html && !ftp) {
    texts.name_column.assign(field);
    if (texts.name_column.size() < width + path_length)
      texts.name_column.append(width + path_length - texts.name_column.size(), ' ');
  } else if (current != nullptr) {
    texts.name_column = current->file_name;
  }
  pos = field_end;

  // Blanks up to one column past the name column (the blank that ends the name column too,
  // also behind a name that fills it).
  const std::size_t column = width + path_length;
  if (column < entry.size()) {
    while (pos < entry.size() && pos < column + 1 && IsBlank(entry[pos])) ++pos;
  }
  const std::size_t fields_start = pos;

  int32_t size = 0;
  uint32_t stamp = 0;
  pos = ParseSizeAndDate(entry, pos, size, stamp, {});

  std::size_t p = SkipBlanks(entry, pos);
  if (p < entry.size() && entry[p] == '/') {
    while (p < entry.size() && IsFlagLetter(entry[p])) ++p;
    pos = p;
  }

  const std::string& counter = settings.dl_counter_template;
  if (!counter.empty()) {
    p = pos;
    while (p < entry.size() && IsBlank(entry[p])) ++p;
    const std::size_t end = CounterFieldEnd(entry, p, counter);
    if (end != std::string::npos) {
      texts.dl_counter.assign(entry, p, end - p).append(" ");
      pos = end;
    } else {
      texts.dl_counter = counter + " ";
    }
  }

  if (for_bbs && !html)
    texts.free_download =
        FreeDownloadFlagText(settings, ctx.where.area, ctx.where.division,
                             current != nullptr ? std::string_view(current->file_name) : "");

  if (pos == fields_start) {
    // The description follows the name column: it starts at its first character that is no
    // blank. The writer puts it one blank behind the name column, so a leading blank kept
    // here would be read as that blank by the next run, one blank lost per run.
    pos = SkipBlanks(entry, pos);
  } else {
    if (pos < entry.size() && IsBlank(entry[pos])) ++pos;
    // The fields as the line writes them, with the blank behind them; in front of them the
    // name column and its one blank, as the writer writes them.
    if (for_bbs && !html && !ftp) {
      std::size_t from = field_end;
      while (from < column && from < entry.size() && IsBlank(entry[from])) ++from;
      if (from < entry.size() && IsBlank(entry[from])) ++from;
      texts.head_fields.assign(entry, from, pos - from);
    }
  }

  // The short description is the first description line, cut at kShortDescLength: the line
  // is looked at no further than that.
  const std::size_t short_length = static_cast<std::size_t>(
      LengthToLineBreak(std::string_view(entry).substr(pos, kShortDescLength)));
  if (short_length > 0) {
    texts.short_desc.assign(entry, pos, short_length);
  } else {
    // Kept as configured: SHORTDESC escapes what it writes into HTML, once.
    texts.short_desc = settings.no_description_text;
  }
  return pos;
}
