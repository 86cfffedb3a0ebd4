#include "template/entry_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/area_records.h"
#include "foundation/desc_store.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "platform/dos_errors.h"
#include "template/files_bbs_line.h"
#include "template/html_text.h"
#include "template/template_buffer.h"
#include "template/template_expansion.h"
#include "template/template_file.h"
#include "template/template_lookups.h"
#include "template/template_run_state.h"
#include "template/template_tables.h"

namespace {

// @FILENAME() @FILEDESC(31,79,0,,) and CR LF, compiled.
const std::string kDefaultNameCode = "\xFF\x0C(())";
const std::string kDefaultDescCode = "\xFF\x2A(001F004F(0)()())\r\n";
const std::string kDefaultEntryFormat = kDefaultNameCode + " " + kDefaultDescCode;

// The entry line of an entry whose template has none is the default one. In a FILES.BBS itself
// the fields that stand between the name and the description (a DATELIST size and date,
// free-download flags, a download counter) are written back as the line had them, behind the
// name: the default line has no variables for them, and without them the rewrite would strip
// them from every list. The parse turned every FFh into a blank, so the fields hold no code pair.

constexpr std::string_view kBreakStrings[] = {".\r", ",\r", ". ", ", ", " ", "-",
                                              "!",   "?",   ":",  ";",  ")"};

// The bytes a break string starts with: a place whose byte is none of them is passed over
// without trying each string.
constexpr std::array<bool, 256> kBreakStarts = [] {
  std::array<bool, 256> table{};
  for (std::string_view s : kBreakStrings) table[static_cast<unsigned char>(s[0])] = true;
  return table;
}();

constexpr bool IsBreak(char c) { return c == '\r' || c == '\n'; }
constexpr bool IsFiller(char c) {
  switch (c) {
    case '\n': case '\r': case ' ': case '#': case '*': case '+': case '-': case '=': case '_':
    case '|':
      return true;
    default:
      return false;
  }
}
// The punctuation between 21h and 7Eh (no letter, digit or blank), looked up per byte.
constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  for (std::size_t u = 0x21; u <= 0x7E; ++u)
    table[u] = (u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || u >= 0x7B;
  return table;
}();
bool IsSeparator(char c) { return kSeparators[static_cast<unsigned char>(c)]; }
constexpr bool IsHtmlKept(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 0x21 && u <= 0x7B) || u == 0x7D) return true;
  return std::string_view("\x81\x84\x8E\x94\x99\x9A\xE1").find(c) != std::string_view::npos;
}

void WriteAll(DosFile& file, std::string_view text, int& written) {
  std::size_t done = 0;
  const int rc = WriteFileText(file, text, &done);
  written = rc < 0 ? rc : static_cast<int>(done);
}

void CutTrailingBreaks(std::string& text) {
  while (!text.empty() && IsBreak(text.back())) text.pop_back();
}

// The start of the line after the line break at `end`; -1 when no line follows.
int NextLineOffsetIn(std::string_view text, std::size_t end) {
  if (end >= text.size()) return -1;
  std::size_t next = end + 1;
  if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
  return next < text.size() ? static_cast<int>(next) : -1;
}

// The first line break at or behind `start` (the text's end when there is none). A
// description's lines are walked many times: where SSE2 is there, sixteen bytes are looked at
// a time for either break, the last sixteen of the text once more for a rest shorter than that.
std::size_t LineEnd(std::string_view text, std::size_t start) {
  if (start >= text.size()) return start;
  std::size_t i = start;
#if defined(__SSE2__)
  const auto breaks_at = [&text](std::size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
  };
  for (; i + 16 <= text.size(); i += 16) {
    if (const unsigned breaks = breaks_at(i); breaks != 0)
      return i + static_cast<std::size_t>(std::countr_zero(breaks));
  }
  if (i < text.size() && text.size() >= 16) {
    const std::size_t last = text.size() - 16;  // last < i: the bytes in front of i are passed
    const unsigned breaks = breaks_at(last) >> (i - last);
    return breaks != 0 ? i + static_cast<std::size_t>(std::countr_zero(breaks)) : text.size();
  }
#endif
  while (i < text.size() && !IsBreak(text[i])) ++i;
  return i;
}

// The start of the line after the one that starts at `start` (CR LF, a lone CR and a lone LF
// each end a line); npos when no byte follows its end.
std::size_t NextLineStart(std::string_view text, std::size_t start) {
  std::size_t end = LineEnd(text, start);
  if (end >= text.size()) return std::string_view::npos;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
  return end + 1 < text.size() ? end + 1 : std::string_view::npos;
}

// The smallest count of leading blanks among the continuation lines that have any; 0 when none.
std::size_t SmallestContinuationIndent(std::string_view text) {
  std::size_t smallest = 0;
  for (std::size_t s = NextLineStart(text, 0); s != std::string_view::npos;
       s = NextLineStart(text, s)) {
    const std::size_t n = IndentLength(text, s);
    if (n > 0 && (smallest == 0 || n < smallest)) smallest = n;
  }
  return smallest;
}

// The lines of a text without its trailing line breaks.
int CountLines(std::string_view text) {
  while (!text.empty() && IsBreak(text.back())) text.remove_suffix(1);
  int lines = 1;
  for (std::size_t s = NextLineStart(text, 0); s != std::string_view::npos;
       s = NextLineStart(text, s))
    ++lines;
  return lines;
}

// Keeps the first `lines` lines.
void KeepLines(std::string& text, int lines) {
  std::size_t s = 0;
  for (int k = 0; k < lines; ++k) {
    s = NextLineStart(text, s);
    if (s == std::string_view::npos) return;
  }
  text.resize(s);
}

// The description joined into one paragraph: each line break but the last becomes a blank, the
// leading blanks of the line after it are cut to one. `one_line`: the text is one line, which
// may end in a line break (nothing to join then).
void JoinForReflow(std::string& text, bool one_line) {
  CutTrailingBreaks(text);
  if (one_line) {
    text += "\r\n";
    return;
  }
  // In place: the joined text is never longer than what it is read from. Each line moves as
  // one piece.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = LineEnd(text, i);
    if (kept != i) std::memmove(text.data() + kept, text.data() + i, end - i);
    kept += end - i;
    i = end;
    if (i >= text.size()) break;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    text[kept++] = ' ';
    std::size_t n = IndentLength(text, i + 1);
    if (n > 1) i += n - 1;
  }
  text.resize(kept);
  text += "\r\n";
}

// The break point furthest right: the end of a break string that starts in [from, to). Every
// break string is tried at every place; the search runs from the right and stops once no
// place further left can end further right (no break string is longer than two characters).
std::size_t LastBreakPoint(std::string_view text, std::size_t from, std::size_t to) {
  constexpr std::size_t kLongestBreak = 2;
  std::size_t best = std::string::npos;
  for (std::size_t p = to; p-- > from;) {
    if (best != std::string::npos && p + kLongestBreak <= best) break;
    if (!kBreakStarts[static_cast<unsigned char>(text[p])]) continue;
    for (std::string_view s : kBreakStrings) {
      if (text[p] != s[0] || text.compare(p, s.size(), s) != 0) continue;
      const std::size_t bp = p + s.size();
      if (best == std::string::npos || bp > best) best = bp;
    }
  }
  return best;
}

// Breaks the paragraph (one line and its CR LF, as JoinForReflow leaves it) into lines of
// `first_room` (then `width`) characters, continuation lines indented by `column` blanks. Every
// break moves at least one character, so this always ends.
// The lines are built in `out` (which then swaps with the text): the text behind a break is not
// moved again at every break. A line is looked at as it will stand: its indentation (`lead`
// blanks, none on the first line) in front of its text from `s` on.
void Reflow(std::string& text, std::string& out, std::size_t first_room, std::size_t width,
            std::size_t column, int max_lines) {
  out.clear();
  std::size_t s = 0;
  std::size_t lead = 0;
  std::size_t room = first_room;
  bool first = true;
  // The end of the line being broken: every line is a piece of it. (The joined text is one
  // line with its CR LF.)
  const std::size_t end = text.size() - 2;
  while (lead + (end - s) >= room) {
    // (room > lead: a continuation line has room for more than its indentation.)
    const std::size_t room_end = s + (room - lead);
    const std::size_t content = first ? IndentLength(text, 0) : s;
    std::size_t best = LastBreakPoint(text, s, std::min(room_end, text.size()));
    if (best == std::string::npos || best <= content) best = room_end;
    if (best <= content) best = content + 1;  // at least one character moves
    if (best > end) best = end;
    std::size_t cut = best;
    while (cut > content && text[cut - 1] == ' ') --cut;
    std::size_t next = best;
    while (next < text.size() && text[next] == ' ') ++next;
    out.append(text, s, cut - s);
    if (next >= text.size() || IsBreak(text[next])) {
      s = next;  // the blanks at the break go
      break;
    }
    // (Here next < end: the blanks behind the break point stop at the line's end.)
    out += "\r\n";
    if (max_lines > 0 && --max_lines == 0) {
      text.swap(out);
      return;
    }
    out.append(column, ' ');
    s = next;
    lead = column;
    room = width;
    first = false;
  }
  out.append(text, s, std::string::npos);
  text.swap(out);
}

}  // namespace

namespace {

// The bytes that may have an entity: '"', '&', '<', '>' and the bytes above 7Fh.
constexpr std::array<bool, 256> kMayHaveEntity = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0x80; b < 256; ++b) table[b] = true;
  for (const unsigned char c : {'"', '&', '<', '>'}) table[c] = true;
  return table;
}();

// Appends text with every character of the entity map as its entity.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kMayHaveEntity[static_cast<unsigned char>(c)]) continue;
    const char* entity = HtmlEntityOf(c);
    if (entity == nullptr) continue;
    out.append(text, from, i - from);
    out += entity;
    from = i + 1;
  }
  out.append(text, from, text.size() - from);
}

// The end of the run of separators that starts at `i`: blanks with '+', '-' or '=' behind them
// carry the run on.
std::size_t SeparatorRunEnd(std::string_view in, std::size_t i) {
  std::size_t j = i;
  while (true) {
    while (j < in.size() && IsSeparator(in[j])) ++j;
    std::size_t k = j;
    while (k < in.size() && in[k] == ' ') ++k;
    if (k > j && k < in.size() && (in[k] == '+' || in[k] == '-' || in[k] == '=')) {
      j = k;
      continue;
    }
    return j;
  }
}

// What the HTML form does with a byte outside a run of separators: keep it, make it a blank,
// drop it, or write its entity; or the byte starts a run of separators.
enum class HtmlByte : uint8_t { kKeep, kBlank, kDrop, kEntity, kSeparator };
constexpr std::array<HtmlByte, 256> kHtmlByte = [] {
  std::array<HtmlByte, 256> table{};
  for (std::size_t u = 0; u < 256; ++u) {
    const auto c = static_cast<char>(u);
    table[u] = kSeparators[u]                      ? HtmlByte::kSeparator
               : kMayHaveEntity[u]                 ? HtmlByte::kEntity
               : c == ' ' || c == '\r' || c == '\n' ? HtmlByte::kBlank
               : IsHtmlKept(c)                     ? HtmlByte::kKeep
                                                   : HtmlByte::kDrop;
  }
  return table;
}();

// Steps 1, 2, 4 and 5 of FormatHtmlDescriptionIn in one pass, for the usual case of no
// HTMLREPLACE pairs (step 3): each byte step 2 would give goes through the rule of steps 4 and
// 5 as it is made, a rule that looks only at the byte kept last. (Every byte of an entity is
// kept.) The bytes are gathered in a small block that is appended to `work` when full.
class HtmlFormPass {
 public:
  explicit HtmlFormPass(std::string& work) : work_(work) { work_.clear(); }

  void Keep(char c) {
    block_[used_++] = c;
    last_ = c;
    if (used_ > sizeof block_ - 8) Flush();  // room for the longest entity
  }
  // A run of bytes that are kept as they are (not empty).
  void KeepRun(std::string_view run) {
    if (used_ + run.size() > sizeof block_ - 8) {
      Flush();
      if (run.size() > sizeof block_ - 8) {
        work_.append(run);
        last_ = run.back();
        return;
      }
    }
    std::memcpy(block_ + used_, run.data(), run.size());
    used_ += run.size();
    last_ = run.back();
  }
  // A blank, unless nothing is kept yet or the byte kept last is one.
  void Blank() {
    if (last_ != '\0' && last_ != ' ') Keep(' ');
  }
  // A byte of a run of at most two separators, or one with an entity.
  void Escaped(char c) {
    if (const char* entity = kMayHaveEntity[static_cast<unsigned char>(c)] ? HtmlEntityOf(c)
                                                                           : nullptr) {
      for (; *entity != '\0'; ++entity) Keep(*entity);
    } else if (IsHtmlKept(c)) {
      Keep(c);
    }
  }
  // The text trimmed, with its line end.
  void Finish() {
    Flush();
    while (!work_.empty() && work_.back() == ' ') work_.pop_back();
    work_ += "\r\n";
  }

 private:
  void Flush() {
    work_.append(block_, used_);
    used_ = 0;
  }

  std::string& work_;
  char block_[256];
  std::size_t used_ = 0;
  char last_ = '\0';  // no kept byte is NUL
};

constexpr bool KeptBytesAreLettersAndDigits() {
  for (std::size_t u = 0; u < 256; ++u) {
    const bool alnum = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
    if ((kHtmlByte[u] == HtmlByte::kKeep) != alnum) return false;
  }
  return true;
}
static_assert(KeptBytesAreLettersAndDigits(), "KeptRunEnd looks for letters and digits");

// The end of the run of bytes kept as they are (letters and digits: every other byte of 21h to
// 7Eh is a separator, every byte above 7Fh has an entity or is dropped) that goes on at `j`.
// Sixteen bytes at a time where SSE2 is there (signed compares: a byte above 7Fh is below
// every bound).
std::size_t KeptRunEnd(std::string_view in, std::size_t j) {
#if defined(__SSE2__)
  const __m128i below_digits = _mm_set1_epi8('0' - 1);
  const __m128i above_digits = _mm_set1_epi8('9' + 1);
  const __m128i case_bit = _mm_set1_epi8(0x20);
  const __m128i below_letters = _mm_set1_epi8('a' - 1);
  const __m128i above_letters = _mm_set1_epi8('z' + 1);
  for (; j + 16 <= in.size(); j += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.data() + j));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_digits),
                                        _mm_cmplt_epi8(bytes, above_digits));
    const __m128i folded = _mm_or_si128(bytes, case_bit);  // upper case letters as lower case
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, below_letters),
                                         _mm_cmplt_epi8(folded, above_letters));
    const auto kept = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
    if (kept != 0xFFFFu) return j + static_cast<std::size_t>(std::countr_zero(~kept));
  }
#endif
  while (j < in.size() && kHtmlByte[static_cast<unsigned char>(in[j])] == HtmlByte::kKeep) ++j;
  return j;
}

void FormatHtmlDescriptionOnePass(std::string_view in, std::string& work) {
  HtmlFormPass pass(work);
  const auto kind = [&in](std::size_t k) { return kHtmlByte[static_cast<unsigned char>(in[k])]; };
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    switch (kind(i)) {
      case HtmlByte::kKeep: {
        // Words with one blank between them are kept as they stand, as one piece (the blank
        // follows a kept byte that is no blank, so the blank is kept too).
        std::size_t j = i + 1;
        for (;;) {
          j = KeptRunEnd(in, j);
          if (j + 1 >= in.size() || in[j] != ' ' || kind(j + 1) != HtmlByte::kKeep) break;
          j += 2;
        }
        pass.KeepRun(in.substr(i, j - i));
        i = j;
        continue;
      }
      case HtmlByte::kBlank:
        // A run of blanks and line breaks gives one blank at most: the ones behind the first
        // find a blank kept last (or nothing kept yet).
        // (A byte that is dropped changes nothing there either; the indentation of a
        // continuation line is passed eight blanks at a time.)
        pass.Blank();
        for (++i; i < in.size();) {
          if (in[i] == ' ' || in[i] == '\t') {
            i += IndentLength(in, i);
          } else if (kind(i) == HtmlByte::kBlank || kind(i) == HtmlByte::kDrop) {
            ++i;
          } else {
            break;
          }
        }
        continue;
      case HtmlByte::kDrop: ++i; continue;
      case HtmlByte::kEntity: pass.Escaped(c); ++i; continue;
      case HtmlByte::kSeparator: break;
    }
    const std::size_t j = SeparatorRunEnd(in, i);
    if (j - i > 2) {
      pass.Blank();
    } else {
      for (std::size_t k = i; k < j; ++k) pass.Escaped(in[k]);
    }
    i = j;
  }
  pass.Finish();
}

// FormatHtmlDescription with the buffer it builds the text in; `text` and `work` swap.
void FormatHtmlDescriptionIn(std::string& text, const Settings& settings, std::string& work) {
  const std::string_view in = text;
  if (settings.html_replace_list.empty()) {
    FormatHtmlDescriptionOnePass(in, work);
    text.swap(work);
    return;
  }
  work.clear();
  // 1. Separator runs longer than two characters become one blank; 2. entities.
  for (std::size_t i = 0; i < in.size();) {
    if (!IsSeparator(in[i])) {
      std::size_t j = i + 1;
      while (j < in.size() && !IsSeparator(in[j])) ++j;
      AppendEscaped(work, in.substr(i, j - i));
      i = j;
      continue;
    }
    const std::size_t j = SeparatorRunEnd(in, i);
    if (j - i > 2)
      work += ' ';
    else
      AppendEscaped(work, in.substr(i, j - i));
    i = j;
  }
  // 3. HTMLREPLACE pairs; the search goes on behind each inserted text.
  ReplaceTextPairs(work, settings.html_replace_list);
  // 4. and 5. Only kept characters; blanks and line breaks as single blanks; trimmed. In place:
  // nothing here makes the text longer.
  std::size_t kept = 0;
  for (const char c : work) {
    if (c == ' ' || IsBreak(c)) {
      if (kept > 0 && work[kept - 1] != ' ') work[kept++] = ' ';
    } else if (IsHtmlKept(c)) {
      work[kept++] = c;
    }
  }
  while (kept > 0 && work[kept - 1] == ' ') --kept;
  work.resize(kept);
  work += "\r\n";
  text.swap(work);
}

}  // namespace

void FormatHtmlDescription(std::string& text, const Settings& settings) {
  std::string work;
  work.reserve(text.size() + 8);
  FormatHtmlDescriptionIn(text, settings, work);
}

namespace {

void LogFormatError(std::string_view entry, const AreaContext& where) {
  LogLine(':', "Format Error in Area " + GetAreaFullTag(where.area, where.division));
  std::string shown;
  for (char c : entry) {
    if (shown.size() >= 250) break;
    if (static_cast<unsigned char>(c) < 0x20) {
      shown += '^';
      shown += static_cast<char>(c + 0x40);
    } else {
      shown += c;
    }
  }
  LogLine('#', "\xC0\xC4" "BBSLine " + shown);
}

// The line compiled into `own`, which is compiled again only when it holds another line: the
// same line laid out entry after entry is compiled once.
const CompiledEntryLine& CompiledInto(std::string_view source, CompiledEntryLine& own) {
  if (own.text.empty() || own.text != source) CompileEntryLine(source, own);
  return own;
}

// The template's entry line in its pieces. A line changed after the template was compiled is
// compiled into `own`.
const CompiledEntryLine& PiecesOf(const TemplateRec& templ, CompiledEntryLine& own) {
  if (templ.entry_pieces.text == templ.entry_line) return templ.entry_pieces;
  return CompiledInto(templ.entry_line, own);
}

// The default entry line, compiled once.
const CompiledEntryLine& DefaultEntryPieces() {
  static const CompiledEntryLine pieces = [] {
    CompiledEntryLine line;
    CompileEntryLine(kDefaultEntryFormat, line);
    return line;
  }();
  return pieces;
}

}  // namespace

FileDescSettings ReadFileDescSettings(const TemplateRec* templ, std::string& date_picture) {
  date_picture.clear();
  if (templ == nullptr || templ->entry_line.empty()) return FileDescSettings{};
  CompiledEntryLine own;
  const CompiledEntryLine& line = PiecesOf(*templ, own);
  date_picture = line.date_picture;
  return line.desc;
}

bool TemplateHasPart(const TemplateRec* templ, int part) {
  if (templ == nullptr) return false;
  return part >= 1 && part <= 3 ? !templ->entry_line.empty() : !templ->body.empty();
}

int WriteTemplatePart(DosFile& file, const TemplateRec* templ, uint8_t context, int part,
                      const TemplateContext& ctx) {
  if (!TemplateHasPart(templ, part)) return 0;
  std::string out = part == 2 || part == 3 ? templ->entry_line : templ->body;
  ExpandTemplateCodes(out, ctx, context, kExpandText);
  int written = 0;
  WriteAll(file, out, written);
  return written;
}

int WriteEntryLinePart(DosFile& file, const TemplateRec* templ, uint8_t context,
                       const TemplateContext& ctx, CompiledEntryLine& own, std::string& out) {
  if (!TemplateHasPart(templ, 2)) return 0;
  ExpandEntryLine(PiecesOf(*templ, own), ctx, context, out);
  int written = 0;
  WriteAll(file, out, written);
  return written;
}

namespace {

// ReindentContinuationLines of a whole text whose smallest continuation indentation is known.
void ReindentKnownIndent(std::string& buf, std::size_t start, int column, std::size_t smallest) {
  if (column < 0) return;
  const std::string_view text = std::string_view(buf).substr(start);
  std::size_t s = NextLineStart(text, 0);
  if (s == std::string_view::npos) return;
  std::string out(text.substr(0, s));
  out.reserve(text.size() + static_cast<std::size_t>(column) * 2);
  for (; s != std::string_view::npos;) {
    const std::size_t next = NextLineStart(text, s);
    const std::size_t end = next == std::string_view::npos ? text.size() : next;
    std::size_t n = 0;
    if (!IsBreak(text[s])) {  // an empty line has nothing to move
      n = IndentLength(text, s);
      const std::size_t target = n == 0 ? static_cast<std::size_t>(column)
                                        : n - smallest + static_cast<std::size_t>(column);
      // The indentation becomes blanks (a TAB in it included).
      out.append(target, ' ');
    }
    out.append(text, s + n, end - s - n);
    s = next;
  }
  buf.replace(start, std::string::npos, out);
}

}  // namespace

void ReindentContinuationLines(std::string& buf, std::size_t start, int column) {
  if (start > buf.size() || column < 0) return;
  ReindentKnownIndent(buf, start, column,
                      SmallestContinuationIndent(std::string_view(buf).substr(start)));
}

void NormaliseImportedText(std::string& text) {
  while (!text.empty() && std::string_view("\t\n\r\x1A ").find(text.back()) != std::string_view::npos)
    text.pop_back();
  if (text.empty()) return;
  text += "\r\n";
  for (;;) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size() || (text[i] != '\r' && text[i] != '\n')) break;
    std::size_t next = i + 1;
    if (text[i] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.erase(0, next);
  }
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  text.swap(out);
  ReindentContinuationLines(text, 0, 0);
}

namespace {
// The bytes a joined description shows (NOFILTERCHARS adds more), and those of them that are
// no filler.
constexpr std::array<bool, 256> kShownBytes = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0x21; b <= 0x7E; ++b) table[b] = true;
  return table;
}();
constexpr std::array<bool, 256> kCountedBytes = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 0x21; b <= 0x7E; ++b) table[b] = !IsFiller(static_cast<char>(b));
  return table;
}();

// The bytes of a description the join looks up: which show, and which of them are no filler.
struct JoinTables {
  const std::array<bool, 256>* shows;
  const std::array<bool, 256>* counted;
  bool Counts(char c) const { return (*counted)[static_cast<unsigned char>(c)]; }
  // A single byte between two counted ones that stays as it is (a blank is made a blank).
  bool KeptAlone(char c) const { return c == ' ' || (*shows)[static_cast<unsigned char>(c)]; }
};

// The fillers among the bytes that show, as ClassifySixteen compares them one by one.
constexpr bool FillersThatShowAre(std::string_view fillers) {
  for (int b = 0x21; b <= 0x7E; ++b)
    if (IsFiller(static_cast<char>(b)) != (fillers.find(static_cast<char>(b)) != fillers.npos))
      return false;
  return true;
}
static_assert(FillersThatShowAre("#*+-=_|"), "ClassifySixteen looks for these fillers");

#if defined(__SSE2__)
// Of sixteen bytes, those that show (21h to 7Eh: signed, the bytes from 80h on are below 20h)
// and the fillers among them; the fixed tables looked up sixteen bytes at a time.
struct ShownAndFiller {
  __m128i shown;
  __m128i filler;
};
ShownAndFiller ClassifySixteen(__m128i bytes) {
  const auto is = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i shown = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x20)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  const __m128i filler =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(is('#'), is('*')), _mm_or_si128(is('+'), is('-'))),
                   _mm_or_si128(_mm_or_si128(is('='), is('_')), is('|')));
  return {shown, filler};
}
#endif

// The end of the run of the description from `i` that the join leaves as it is: counted bytes,
// and single bytes between them that it keeps. It ends at `end` or at the first byte of a run
// of other bytes that the join makes one blank. `low_fixed`: the tables are the fixed ones for
// the bytes below 80h (NOFILTERCHARS adds none of them); where SSE2 is there, sixteen bytes are
// looked at a time then, and a byte from 80h on stops the look (NOFILTERCHARS may count it):
// the tables decide for it.
std::size_t UnchangedRunEnd(const char* text, std::size_t i, std::size_t end,
                            const JoinTables& tables, bool low_fixed) {
  for (;;) {
#if defined(__SSE2__)
    if (low_fixed) {
      // The byte behind each is looked at too: the last of the sixteen is looked at again as
      // the first of the next sixteen.
      for (; i + 16 <= end; i += 15) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const ShownAndFiller sixteen = ClassifySixteen(bytes);
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(
                                   _mm_andnot_si128(sixteen.filler, sixteen.shown))) &
                               0xFFFFu;
        const unsigned kept = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(sixteen.filler, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))));
        // An other byte stops the run when it is not kept alone or the byte behind it is
        // another too.
        const unsigned stops = other & (~kept | (other >> 1)) & 0x7FFFu;
        if (stops != 0) {
          i += static_cast<std::size_t>(std::countr_zero(stops));
          break;
        }
      }
    }
#else
    (void)low_fixed;
#endif
    if (i >= end) return end;
    if (tables.Counts(text[i])) {
      ++i;
    } else if (i + 1 < end && tables.Counts(text[i + 1]) && tables.KeptAlone(text[i])) {
      i += 2;
    } else {
      return i;
    }
  }
}

// The first counted byte from `i` (`end` when there is none). Blanks and line breaks, which
// never count, are passed sixteen at a time where SSE2 is there (the indentation of a
// continuation line); the tables decide for any other byte.
std::size_t CountedFrom(const char* text, std::size_t i, std::size_t end,
                        const JoinTables& tables) {
  for (;; ++i) {
#if defined(__SSE2__)
    for (; i + 16 <= end; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
      const __m128i passed = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
      const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(passed)) & 0xFFFFu;
      if (others != 0) {
        i += static_cast<std::size_t>(std::countr_zero(others));
        break;
      }
    }
#endif
    if (i >= end) return end;
    if (tables.Counts(text[i])) return i;
  }
}

}  // namespace

void JoinDescriptionLines(std::string& buf, std::size_t limit, const Settings& settings) {
  JoinBuffers buffers;
  JoinDescriptionLines(buf, limit, settings, buffers);
}

void JoinDescriptionLines(std::string& buf, std::size_t limit, const Settings& settings,
                          JoinBuffers& buffers) {
  buffers.desc = std::string::npos;
  // A text of one line (its line end aside) has nothing to join, whatever its length: it is
  // left as it is without being parsed. (Making the entry's text plain never adds a line break.)
  std::string_view whole = buf;
  while (!whole.empty() && IsBreak(whole.back())) whole.remove_suffix(1);
  if (LineEnd(whole, 0) >= whole.size()) return;
  // The text is made plain and parsed in the buffers: left as it was when nothing is joined.
  // (The parse is the one DescriptionStart makes, in texts that keep their room.)
  std::string& work = buffers.work;
  work.assign(buf);
  const std::size_t desc =
      ParseFilesBbsLine(work, false, TemplateContext(settings), buffers.texts);
  std::size_t end = work.size();
  while (end > desc && IsBreak(work[end - 1])) --end;
  if (desc >= end || LineEnd(std::string_view(work).substr(0, end), desc) >= end) return;
  // Which bytes show (printable, or kept by NOFILTERCHARS), and which of them are no filler,
  // looked up once per byte value. Without NOFILTERCHARS the tables are the fixed ones.
  JoinTables tables{&kShownBytes, &kCountedBytes};
  bool low_fixed = true;
  if (!settings.no_filter_chars.empty()) {
    if (buffers.tables_for != settings.no_filter_chars) {
      buffers.tables_for = settings.no_filter_chars;
      buffers.shows = kShownBytes;
      buffers.counted = kCountedBytes;
      buffers.low_fixed = true;
      for (const char c : settings.no_filter_chars) {
        buffers.shows[static_cast<unsigned char>(c)] = true;
        buffers.counted[static_cast<unsigned char>(c)] = !IsFiller(c);
        if (static_cast<unsigned char>(c) < 0x80) buffers.low_fixed = false;
      }
    }
    tables = {&buffers.shows, &buffers.counted};
    low_fixed = buffers.low_fixed;
  }
  // The description joined in place behind the head (the joined text is never longer): a run
  // of counted bytes stays as it is; a run of other bytes becomes one blank, except a single
  // byte that shows, which stays (and a single blank stays a blank). So the text moves in
  // pieces that stay as they are, one blank (or a byte kept) between them.
  char* const text = work.data();
  std::size_t out = desc;
  for (std::size_t i = desc; i < end;) {
    const std::size_t piece_end = UnchangedRunEnd(text, i, end, tables, low_fixed);
    if (out != i) std::memmove(text + out, text + i, piece_end - i);
    out += piece_end - i;
    if (piece_end >= end) break;
    const char first = text[piece_end];
    const std::size_t j = CountedFrom(text, piece_end + 1, end, tables);
    text[out++] = j - piece_end == 1 && (*tables.shows)[static_cast<unsigned char>(first)]
                      ? first
                      : ' ';
    i = j;
  }
  std::size_t lead = desc;
  while (lead < out && IsFiller(text[lead])) ++lead;
  work.erase(desc, lead - desc);
  out -= lead - desc;
  if (out - desc > limit) {
    out = desc + limit;
    while (out > desc && std::string_view(" !.?").find(work[out - 1]) == std::string_view::npos)
      --out;
  } else {
    while (out > desc && IsFiller(work[out - 1])) --out;
  }
  if (out > desc && work[out - 1] == ',') --out;
  work.resize(out);
  work += "\r\n";
  buf.swap(work);
  buffers.desc = desc;
}

namespace {

// What the steps of WriteFileEntry share once the entry line is expanded.
struct EntryLayout {
  const EntryWriterState& writer;  // what the expansion of the entry line left
  std::string& out;          // the expanded entry line
  std::size_t pos;           // where the description goes into it (npos: nowhere)
  int max_lines;             // FILEDESC's maximum lines (0: no limit)
  FileDescSettings settings;
  std::size_t column = 31;   // column of the continuation lines
  std::size_t width = 79;    // line width
  std::size_t colour_bytes = 0;     // colour groups in front of the description, 4 bytes each
  std::size_t size_date_width = 0;  // the size and date column of a FILES.BBS
  std::size_t name_extra = 0;       // how far the name outgrows its column
};

// Parses the fields of the entry line. An entry that cannot be parsed is logged (FILES.BBS-type
// output) and kept as it stands in the FILES.BBS itself; false then.
bool ParseEntryFields(std::string& entry, bool for_bbs, bool plain_bbs, const TemplateContext& ctx,
                      BbsLineTexts& texts, std::size_t& desc_start, EntryWriteResult& result) {
  desc_start = ParseFilesBbsLine(entry, for_bbs, ctx, texts);
  if (desc_start < entry.size()) return true;
  result.format_error = true;
  if (for_bbs) LogFormatError(entry, ctx.where);
  if (plain_bbs) result.desc_length = static_cast<uint32_t>(entry.size());
  return false;
}

// An offline file of a REMOVEOFFLINE area is left out (logged for the FILES.BBS).
bool LeftOutOffline(const TemplateContext& ctx, bool for_bbs, bool plain_bbs) {
  const FileEntryRec* current = ctx.entry;
  const AreaRec* area = ctx.where.area;
  const DivisionRec* division = ctx.where.division;
  const bool cd = IsCdArea(area);
  if (cd || current == nullptr || current->size != 0 ||
      !IsRemoveOfflineArea(ctx.settings, area, division, for_bbs))
    return false;
  if (plain_bbs) {
    LogLine('$', "Remove offline file " + current->file_name + " from Area " +
                     GetAreaFullTag(area, division));
    LogLine('#', "\xC0\xC4" "Desc " + ctx.texts->short_desc);
  }
  return true;
}

// The end of every path that writes: the laid-out description into the entry line at its
// place; the line is what is to be written.
EntryWriteResult Place(const EntryLayout& layout, std::string_view text, EntryWriteResult& result) {
  while (!text.empty() && IsBreak(text.back())) text.remove_suffix(1);
  if (layout.pos != std::string::npos && layout.pos <= layout.out.size())
    layout.out.insert(layout.pos, text);
  result.desc_length = static_cast<uint32_t>(layout.out.size());
  return result;
}

// The column and the width of the description, and what stands in front of it on its line.
void MeasureLine(EntryLayout& layout, const FileDescSettings& settings, bool own_line,
                 bool plain_bbs, const TemplateContext& ctx) {
  const EntryWriterState& writer = layout.writer;
  const AreaRec* area = ctx.where.area;
  const Settings& cfg = ctx.settings;
  const BbsLineTexts& texts = *ctx.texts;
  layout.settings = settings;
  layout.column = own_line ? layout.settings.column : 31;
  layout.width = std::max<std::size_t>(own_line ? layout.settings.width : 79, layout.column + 1);
  for (std::size_t i = writer.line_start; i + 2 < layout.pos; ++i)
    if (layout.out[i] == '\x16' && layout.out[i + 1] == '\x01' && layout.out[i + 2] == '\x10')
      layout.colour_bytes += 4;
  const bool size_date = plain_bbs && area != nullptr && (area->type & kAreaTypeDateList) == 0;
  layout.size_date_width = size_date ? cfg.max_size_date_len : 0;
  const std::size_t name_width = ctx.output.file_name_width;
  layout.name_extra = texts.name_column.size() > name_width
                          ? texts.name_column.size() - name_width
                          : 0;
}

// Whether a line below the first one holds anything but blanks.
bool HasTextBelowFirstLine(std::string_view desc) {
  const std::size_t below = desc.find_first_of("\r\n");
  return below != std::string_view::npos &&
         desc.find_first_not_of(" \t\r\n", below) != std::string_view::npos;
}

// The one walk over the description's lines in front of the first pass: each line's place
// into `lines`, and the smallest count of leading blanks among the continuation lines that
// have any (0 when none), returned. With `blank_plus`, a '+' after the indentation of a
// continuation line becomes a blank first (and the line's indentation is measured behind it):
// only in what a list shows, for FILES.BBS keeps the line's text after its indentation as the
// sysop wrote it (a '+' marker, a doubled "++", the corner of a box). The lines follow each
// other as NextLineStart finds them; the first starts at 0 (also in an empty text).
std::size_t WalkDescriptionLines(std::string& desc, bool blank_plus,
                                 std::vector<DescriptionLine>& lines) {
  lines.clear();
  std::size_t smallest = 0;
  for (std::size_t s = 0;;) {
    std::size_t n = 0;
    if (s > 0) {
      n = IndentLength(desc, s);
      if (blank_plus && s + n < desc.size() && desc[s + n] == '+') {
        desc[s + n] = ' ';
        n = IndentLength(desc, s);
      }
      if (n > 0 && (smallest == 0 || n < smallest)) smallest = n;
    }
    const std::size_t e = LineEnd(desc, s + n);  // (no line break in the indentation)
    lines.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e), static_cast<uint32_t>(n)});
    const int next = NextLineOffsetIn(desc, e);
    if (next < 0) break;
    s = static_cast<std::size_t>(next);
  }
  return smallest;
}

// The continuation lines move to the column, unless the list and the template agree
// on it already. `lead`: the description's smallest continuation indentation. Whether they
// moved.
bool ReindentToColumn(std::string& desc, std::size_t column, int bbs_min_indent, int bbs_column,
                      std::size_t lead) {
  int min_indent = bbs_min_indent, bbs_col = bbs_column;
  if (min_indent == -1) {
    min_indent = bbs_column;
    bbs_col = 0;
  }
  if ((static_cast<int>(column) == min_indent && static_cast<int>(column) == bbs_col) ||
      lead == 0 || lead == column)
    return false;
  ReindentKnownIndent(desc, 0, static_cast<int>(column), lead);
  return true;
}

// The room a line of width x leaves for description text on the entry line's first row.
std::size_t RoomFor(const EntryLayout& layout, std::size_t x) {
  const EntryWriterState& writer = layout.writer;
  const long used =
      static_cast<long>(layout.size_date_width + (layout.pos - writer.line_start)) -
      static_cast<long>(layout.colour_bytes + writer.free_download_length);
  const long room = static_cast<long>(x) - used + static_cast<long>(layout.name_extra);
  return room > 1 ? static_cast<std::size_t>(room) : 1;
}

// The first pass over the description's lines. With FILEDESC's "T" the first over-long line is cut
// (the cut text kept with "F"); any other over-long line, or in an output list a continuation
// line indented less than the column, asks for a re-flow.
struct FirstPassResult {
  bool reflow = false;
  std::string cut_text;
  std::size_t cut_place = 0;
};
// The lines are those WalkDescriptionLines found in the text as it stands. A line cut keeps its
// indentation as far as the first pass looks at it: a continuation line's room (the width) is
// larger than the column.
FirstPassResult FirstPass(std::string& desc, const EntryLayout& layout, bool for_bbs,
                          const std::vector<DescriptionLine>& lines) {
  FirstPassResult pass;
  bool cut_used = false;
  std::size_t room = RoomFor(layout, std::max<std::size_t>(layout.width, 79));
  std::size_t shift = 0;  // what a cut took out in front of the lines behind it
  for (std::size_t k = 0; k < lines.size() && !pass.reflow; ++k) {
    const std::size_t s = lines[k].start - shift;
    std::size_t e = lines[k].end - shift;
    if (s >= desc.size()) break;
    if (e - s > room) {
      if (layout.settings.cut_first && !cut_used) {
        cut_used = true;
        pass.cut_place = s + room;
        if (layout.settings.keep_cut)
          pass.cut_text = desc.substr(pass.cut_place, e - pass.cut_place);
        desc.erase(pass.cut_place, e - pass.cut_place);
        shift += e - pass.cut_place;
        e = pass.cut_place;
      } else {
        pass.reflow = true;
      }
    }
    if (!for_bbs && k > 0 && e > s && lines[k].indent < layout.column) pass.reflow = true;
    room = layout.width;
  }
  return pass;
}

// Whether the parse of the entry line reads back whole the re-flowed description `desc` put at
// the layout's place: it starts the description at the description's first character that is
// no blank, and takes none of its characters for a field or for part of the name. The line, as
// far as the description's first line, is put together in `line` and parsed there. (The parse
// removes the colour groups of the head: the description is found by its distance from the
// line's end, which that leaves as it is.)
bool ReadsBackWhole(const EntryLayout& layout, std::string_view desc,
                    const TemplateContext& ctx, std::string& line, BbsLineTexts& texts) {
  const std::size_t line_start = layout.writer.line_start;
  line.assign(layout.out, line_start, layout.pos - line_start);
  const std::size_t at = line.size();
  line.append(desc, 0, LineEnd(desc, 0));
  const std::size_t first = at + IndentLength(line, at);
  if (!MayReadAsHead(line, first, ctx.settings.dl_counter_template)) return true;
  const std::size_t laid = LineEnd(line, first) - first;
  std::size_t read = ParseFilesBbsLine(line, false, ctx, texts);
  read += IndentLength(line, read);
  return LineEnd(line, read) - read == laid;
}

// The re-flow of a description that stays below its entry line: the joined paragraph in
// `desc` broken into continuation lines only, the entry line's part of it left empty. The
// empty part counts as one of the maximum lines.
void ReflowBelowEntryLine(std::string& desc, std::string& work, const EntryLayout& layout) {
  desc.replace(0, IndentLength(desc, 0), layout.column, ' ');
  Reflow(desc, work, layout.width, layout.width, layout.column,
         layout.max_lines > 0 ? layout.max_lines - 1 : 0);
  desc.insert(0, "\r\n");
}

// Re-flows the description when the first pass asks for it (the cut text back in first), else
// keeps at most the maximum lines. `one_line`: the first pass found one line. `parsed_as`: for
// the FILES.BBS itself, the context in which the next run parses its entry line (nullptr for
// other outputs). That parse may take the first words of the description for fields where
// the entry line does not hold them behind the head they were read behind: brought up by the
// re-flow from below the entry line, or joined there from two lines, or behind a template's
// line that leaves out fields the line had. The whole description is then re-flowed below the
// entry line, when the maximum lines leave room for it there.
void ReflowOrKeepLines(std::string& desc, const EntryLayout& layout, const FirstPassResult& pass,
                       bool one_line, EntryLayoutBuffers& buffers,
                       const TemplateContext* parsed_as) {
  if (pass.reflow) {
    if (!pass.cut_text.empty()) desc.insert(std::min(pass.cut_place, desc.size()), pass.cut_text);
    JoinForReflow(desc, one_line);
    // (The re-flow leaves the joined paragraph in the work buffer.)
    Reflow(desc, buffers.work, RoomFor(layout, layout.width), layout.width, layout.column,
           layout.max_lines);
  } else if (layout.max_lines > 0 && CountLines(desc) > layout.max_lines) {
    KeepLines(desc, layout.max_lines);
  }
  if (parsed_as == nullptr || layout.max_lines == 1 ||
      ReadsBackWhole(layout, desc, *parsed_as, buffers.check_line, buffers.check_texts))
    return;
  if (pass.reflow)
    desc.swap(buffers.work);
  else
    JoinForReflow(desc, one_line);
  ReflowBelowEntryLine(desc, buffers.work, layout);
}

// Puts FILEDESC's prefix in place of the first characters of every continuation line.
void PrefixContinuationLines(std::string& desc, std::size_t column, const std::string& given) {
  CutTrailingBreaks(desc);
  if (given.empty()) return;
  std::string prefix = given;
  if (prefix.size() < column) prefix.append(column - prefix.size(), ' ');
  prefix.resize(column);
  // Each line keeps its length: the prefix takes the place of as many characters.
  for (std::size_t s = NextLineStart(desc, 0); s != std::string_view::npos;
       s = NextLineStart(desc, s)) {
    const std::size_t n = std::min(column, LineEnd(desc, s) - s);
    desc.replace(s, n, prefix, 0, n);
  }
}

// LayOutFileEntry of the entry's text already in buffers.entry.
EntryWriteResult LayOutEntryInBuffers(const TemplateRec* templ, int bbs_min_indent, int bbs_column,
                                      bool for_bbs, const TemplateContext& ctx,
                                      EntryLayoutBuffers& buffers) {
  EntryWriteResult result;
  const bool html = ctx.output.html;
  const bool plain_bbs = for_bbs && !html && !ctx.output.ftp_index;
  const Settings& cfg = ctx.settings;
  std::string& entry = buffers.entry;
  std::string& out = buffers.line;
  std::string& desc = buffers.desc;
  out.clear();

  // What the parse of the entry line and the expansion of the template's line find.
  BbsLineTexts& texts = buffers.texts;
  EntryWriterState writer;
  TemplateContext entry_ctx = ctx;
  entry_ctx.texts = &texts;
  entry_ctx.layout = &writer;

  std::size_t desc_start = 0;
  if (!ParseEntryFields(entry, for_bbs, plain_bbs, entry_ctx, texts, desc_start, result)) {
    if (plain_bbs) out.assign(entry);
    return result;
  }

  // 2. The description alone.
  desc.assign(entry, desc_start);
  writer.has_description = !desc.empty() && !IsBreak(desc[0]);

  if (LeftOutOffline(entry_ctx, for_bbs, plain_bbs)) {
    result.left_out = true;
    return result;
  }

  // 4. and 5. The entry line, expanded.
  const bool own_line = templ != nullptr && !templ->entry_line.empty();
  const CompiledEntryLine* line = &DefaultEntryPieces();
  if (own_line) {
    line = &PiecesOf(*templ, buffers.own_line);
  } else if (plain_bbs && !texts.head_fields.empty()) {
    buffers.work.assign(kDefaultNameCode).append(" ").append(texts.head_fields);
    buffers.work.append(kDefaultDescCode);
    line = &CompiledInto(buffers.work, buffers.own_line);
  }
  const int max_lines = EntryLineMaxLines(*line, entry_ctx);
  ExpandEntryLine(*line, entry_ctx, for_bbs ? kCtxBbsEntry : kCtxListEntry, out);
  EntryLayout layout{writer, out, writer.desc_pos, max_lines, {}};

  // 6. to 9.: no place for it, no description, NOFORMAT, HTML.
  if (layout.pos == std::string::npos) return Place(layout, "", result);
  // An empty first line is no description; in FILES.BBS itself continuation lines below it
  // still hold one, and they are kept.
  if (!writer.has_description && !(plain_bbs && HasTextBelowFirstLine(desc)))
    return Place(layout, HtmlEscapeText(cfg.no_description_text, html), result);
  if (plain_bbs &&
      MatchSelectionList(cfg.no_format_list, ctx.where.area, ctx.where.division) == 0)
    return Place(layout, desc, result);
  if (html) {
    FormatHtmlDescriptionIn(desc, cfg, buffers.work);
    return Place(layout, desc, result);
  }

  MeasureLine(layout, own_line ? line->desc : FileDescSettings{}, own_line, plain_bbs, entry_ctx);
  const std::size_t lead = WalkDescriptionLines(desc, !plain_bbs, buffers.lines);
  // Lines moved to the column are walked again (their '+' is a blank already).
  if (ReindentToColumn(desc, layout.column, bbs_min_indent, bbs_column, lead))
    WalkDescriptionLines(desc, false, buffers.lines);
  const FirstPassResult pass = FirstPass(desc, layout, for_bbs, buffers.lines);
  ReflowOrKeepLines(desc, layout, pass, buffers.lines.size() == 1, buffers,
                    plain_bbs ? &entry_ctx : nullptr);
  PrefixContinuationLines(desc, layout.column, writer.prefix);
  return Place(layout, desc, result);
}

}  // namespace

EntryWriteResult LayOutFileEntry(std::string_view entry_text, const TemplateRec* templ,
                                 int bbs_min_indent, int bbs_column, bool for_bbs,
                                 const TemplateContext& ctx, EntryLayoutBuffers& buffers) {
  buffers.entry.assign(entry_text);
  return LayOutEntryInBuffers(templ, bbs_min_indent, bbs_column, for_bbs, ctx, buffers);
}

EntryWriteResult LayOutFileEntry(std::string entry, const TemplateRec* templ, int bbs_min_indent,
                                 int bbs_column, bool for_bbs, const TemplateContext& ctx) {
  EntryLayoutBuffers buffers;
  EntryWriteResult result =
      LayOutFileEntry(entry, templ, bbs_min_indent, bbs_column, for_bbs, ctx, buffers);
  result.text = std::move(buffers.line);
  return result;
}

EntryWriteResult WriteFileEntry(DosFile& file, std::string_view entry, const TemplateRec* templ,
                                int bbs_min_indent, int bbs_column, bool for_bbs,
                                const TemplateContext& ctx, EntryLayoutBuffers& buffers) {
  EntryWriteResult result =
      LayOutFileEntry(entry, templ, bbs_min_indent, bbs_column, for_bbs, ctx, buffers);
  if (!buffers.line.empty()) WriteAll(file, buffers.line, result.written);
  return result;
}

EntryWriteResult WriteFileEntry(DosFile& file, std::string entry, const TemplateRec* templ,
                                int bbs_min_indent, int bbs_column, bool for_bbs,
                                const TemplateContext& ctx) {
  EntryWriteResult result =
      LayOutFileEntry(std::move(entry), templ, bbs_min_indent, bbs_column, for_bbs, ctx);
  if (!result.text.empty()) WriteAll(file, result.text, result.written);
  return result;
}

std::string WriteJoinedDescription(FileEntryRec& entry, std::size_t limit,
                                   const Settings& settings) {
  std::string text = StoreRead(entry.store_offset, entry.length);
  JoinDescriptionLines(text, limit, settings);
  if (text.size() <= entry.length) {
    StoreWriteAt(entry.store_offset, text);
  } else {
    entry.store_offset = StorePosition();
    StoreAppend(text);
  }
  entry.length = static_cast<uint32_t>(text.size());
  return text;
}

int WriteHtmlCommentRun(DosFile& file, std::string text, const Settings& settings) {
  FormatHtmlDescription(text, settings);
  int written = 0;
  WriteAll(file, text, written);
  return written;
}

namespace {

// Whether a form is the one of an entry line laid out for an output list in the context.
bool IsFormOf(const SharedEntryLayouts::Form& form, const CompiledEntryLine& line,
              const TemplateContext& ctx) {
  // FILEDATE marks new files in a list that has no day limit.
  const bool new_mark =
      line.has_file_date && (ctx.output.list == nullptr || ctx.output.list->days == 0);
  return form.html == ctx.output.html && form.new_mark == new_mark &&
         form.name_width == ctx.output.file_name_width && form.line == line.text;
}

// The entry line of an output list's template when its layouts can be shared, else nullptr.
const CompiledEntryLine* ShareableLine(const TemplateRec* templ, const TemplateContext& ctx) {
  if (templ == nullptr || templ->entry_line.empty() || ctx.output.ftp_index) return nullptr;
  const CompiledEntryLine& line = templ->entry_pieces;
  if (line.text != templ->entry_line || !line.same_for_every_list) return nullptr;
  return &line;
}

// The entry line of an area's HTML page when an HTML list's layouts of its entries are the
// page's, else nullptr.
const CompiledEntryLine* ShareablePageLine(const TemplateRec* templ, const TemplateContext& page) {
  if (!page.output.html || page.output.list != nullptr) return nullptr;
  const CompiledEntryLine* line = ShareableLine(templ, page);
  return line != nullptr && line->same_for_lists_and_pages ? line : nullptr;
}

int FindForm(const SharedEntryLayouts& shared, const CompiledEntryLine& line,
             const TemplateContext& ctx) {
  for (std::size_t k = 0; k < shared.forms.size(); ++k)
    if (IsFormOf(shared.forms[k], line, ctx)) return static_cast<int>(k);
  return -1;
}

// Counts one more output of the form of `line` in the context, made when it is the first.
int CountForm(SharedEntryLayouts& shared, const CompiledEntryLine* line,
              const TemplateContext& ctx) {
  if (line == nullptr) return -1;
  int k = FindForm(shared, *line, ctx);
  if (k < 0) {
    SharedEntryLayouts::Form form;
    form.line = line->text;
    form.html = ctx.output.html;
    form.new_mark =
        line->has_file_date && (ctx.output.list == nullptr || ctx.output.list->days == 0);
    form.name_width = ctx.output.file_name_width;
    shared.forms.push_back(std::move(form));
    k = static_cast<int>(shared.forms.size() - 1);
  }
  ++shared.forms[static_cast<std::size_t>(k)].outputs;
  return k;
}

// The form of `line` in the context when at least two outputs lay entries out through it.
int UsedForm(const SharedEntryLayouts& shared, const CompiledEntryLine* line,
             const TemplateContext& ctx) {
  if (line == nullptr) return -1;
  const int k = FindForm(shared, *line, ctx);
  return k >= 0 && shared.forms[static_cast<std::size_t>(k)].outputs >= 2 ? k : -1;
}

}  // namespace

int CountSharedEntryForm(SharedEntryLayouts& shared, const TemplateRec* templ,
                         const TemplateContext& ctx) {
  return CountForm(shared, ShareableLine(templ, ctx), ctx);
}

int SharedEntryForm(const SharedEntryLayouts& shared, const TemplateRec* templ,
                    const TemplateContext& ctx) {
  return UsedForm(shared, ShareableLine(templ, ctx), ctx);
}

int CountSharedPageForm(SharedEntryLayouts& shared, const TemplateRec* templ,
                        const TemplateContext& page) {
  return CountForm(shared, ShareablePageLine(templ, page), page);
}

int SharedPageForm(const SharedEntryLayouts& shared, const TemplateRec* templ,
                   const TemplateContext& page) {
  return UsedForm(shared, ShareablePageLine(templ, page), page);
}

EntryWriteResult WritePageEntry(DosFile& file, const FileEntryRec& entry, std::string_view text,
                                const TemplateRec* templ, int bbs_min_indent, int bbs_column,
                                const TemplateContext& ctx, const SharedEntryLayouts& shared,
                                int form, EntryLayoutBuffers& buffers) {
  // A kept text that is empty (an entry left out or not parsed) is laid out again: the page
  // logs what a list does not.
  if (form >= 0 && static_cast<std::size_t>(form) < shared.forms.size() && entry.size != 0) {
    const auto& kept = shared.forms[static_cast<std::size_t>(form)].kept;
    const auto found = kept.find(&entry);
    if (found != kept.end() && found->second.store_offset == entry.store_offset &&
        found->second.length == entry.length && !found->second.text.empty()) {
      EntryWriteResult result;
      result.desc_length = static_cast<uint32_t>(found->second.text.size());
      WriteAll(file, found->second.text, result.written);
      return result;
    }
  }
  return WriteFileEntry(file, text, templ, bbs_min_indent, bbs_column, true, ctx, buffers);
}

EntryWriteResult WriteSharedFileEntry(DosFile& file, const FileEntryRec& entry,
                                      void (*read_text)(const FileEntryRec&, std::string&),
                                      const TemplateRec* templ, int bbs_min_indent,
                                      int bbs_column, const TemplateContext& ctx,
                                      SharedEntryLayouts& shared, int form) {
  SharedEntryLayouts::Form* kept_form =
      form >= 0 && static_cast<std::size_t>(form) < shared.forms.size()
          ? &shared.forms[static_cast<std::size_t>(form)]
          : nullptr;
  using KeptMap = decltype(SharedEntryLayouts::Form::kept);
  KeptMap::iterator found{};
  if (kept_form != nullptr) {
    found = kept_form->kept.find(&entry);
    if (found != kept_form->kept.end() && found->second.store_offset == entry.store_offset &&
        found->second.length == entry.length) {
      EntryWriteResult result;
      const std::string& text = found->second.text;
      result.desc_length = static_cast<uint32_t>(text.size());
      if (!text.empty()) WriteAll(file, text, result.written);
      return result;
    }
  }
  // The text is read straight into the buffer the layout parses it in.
  EntryLayoutBuffers& buffers = shared.buffers;
  read_text(entry, buffers.entry);
  EntryWriteResult result =
      LayOutEntryInBuffers(templ, bbs_min_indent, bbs_column, false, ctx, buffers);
  const std::string& laid = buffers.line;
  if (!laid.empty()) WriteAll(file, laid, result.written);
  if (kept_form != nullptr && shared.bytes + laid.size() <= shared.byte_limit) {
    SharedEntryLayouts::Kept& kept =
        found != kept_form->kept.end() ? found->second : kept_form->kept[&entry];
    shared.bytes -= std::min(shared.bytes, kept.text.size());
    kept.store_offset = entry.store_offset;
    kept.length = entry.length;
    kept.text = laid;
    shared.bytes += laid.size();
  }
  return result;
}
