// The compile steps of a template: comments, joined lines, colour groups, variables, the entry
// line and the body.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/line_breaks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "template/template_buffer.h"
#include "template/template_file.h"
#include "template/template_tables.h"

namespace {

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

[[noreturn]] void TemplateError(ExitCode code, std::string_view file_name, std::string_view reason) {
  std::string detail(file_name);
  if (!reason.empty()) {
    detail += ": ";
    detail += reason;
  }
  Run().error_detail = CutText(detail);
  HaltRun(code);
}

// A character written twice stands for itself once: removes one of the two at i and moves i
// behind the kept one. False when the character at i is not doubled.
bool TakeDoubled(std::string& t, std::size_t& i) {
  if (i + 1 >= t.size() || t[i + 1] != t[i]) return false;
  t.erase(i, 1);
  i += 1;
  return true;
}

// Removes every /* ... */ comment, before the { ... } groups are looked for; an unclosed one
// ends with its line.
void RemoveSlashStarComments(std::string& t) {
  std::size_t p = 0;
  while ((p = FindTextFoldLetters(t, "/*", p)) != std::string::npos) {
    std::size_t close = FindTextFoldLetters(t, "*/", p + 2);
    std::size_t end;
    if (close != std::string::npos) {
      end = close + 2;
    } else {
      end = p + 2;
      while (end < t.size() && !IsLineBreak(t[end])) ++end;
      if (end < t.size()) {
        if (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ++end;
        ++end;
      }
    }
    t.erase(p, end - p);
  }
}

// Removes the { ... } comment groups, with the escapes {{ and }}.
void RemoveBraceComments(std::string& t, std::string_view file_name) {
  std::size_t i = 0;
  while ((i = t.find('{', i)) != std::string::npos) {
    if (TakeDoubled(t, i)) continue;
    std::size_t close = t.find('}', i + 1);
    if (close == std::string::npos) TemplateError(ExitCode::kUnclosedTemplateComment, file_name, "");
    if (TakeDoubled(t, close)) {  // {text}} is ordinary text: keep it up to the kept "}"
      i = close;
      continue;
    }
    std::size_t end = close + 1;
    while (end < t.size() && (t[end] == '\r' || t[end] == '\n' || t[end] == ' ')) ++end;
    t.erase(i, end - i);
  }
}

// A backslash before white space joins the lines; "\\" is one backslash.
void JoinContinuedLines(std::string& t) {
  std::size_t i = 0;
  while ((i = t.find('\\', i)) != std::string::npos) {
    if (TakeDoubled(t, i)) continue;
    std::size_t end = i + 1;
    while (end < t.size() &&
           (t[end] == '\t' || t[end] == '\n' || t[end] == '\r' || t[end] == ' '))
      ++end;
    if (end > i + 1) {
      t.erase(i, end - i);
    } else {
      i += 1;
    }
  }
}

// Turns colour groups [COLOUR ON COLOUR] and [CLS] into terminal control bytes.
void CompileColourGroups(std::string& t) {
  std::size_t i = 0;
  while ((i = t.find('[', i)) != std::string::npos) {
    if (TakeDoubled(t, i)) continue;
    std::size_t close = t.find(']', i + 1);
    if (close == std::string::npos) return;
    std::string words = CutText(std::string_view(t).substr(i + 1, close - i - 1));
    t.erase(i, close - i + 1);
    unsigned attribute = 0, shift = 0;
    std::size_t place = i;
    std::size_t w = 0;
    while (w < words.size()) {
      while (w < words.size() && words[w] == ' ') ++w;
      std::size_t start = w;
      while (w < words.size() && words[w] != ' ') ++w;
      std::string word = UpperCaseStr(words.substr(start, w - start));
      if (word.empty()) continue;
      if (word == "ON") {
        shift = 4;
      } else if (word == "CLS") {
        t.insert(place, 1, '\x0C');
        ++place;
      } else {
        for (std::size_t n = 0; n < ColourNames.size(); ++n)
          if (word == ColourNames[n]) attribute = ((n << shift) | attribute | 0x80) & 0xFF;
      }
    }
    if (attribute != 0) {
      const char bytes[4] = {'\x16', '\x01', '\x10', static_cast<char>(attribute)};
      t.insert(place, bytes, 4);
      place += 4;
    }
    i = place;
  }
}

// Splits argument text into parameters: leading blanks and one quote skipped, up to the first
// comma outside brackets, trailing blanks and one quote cut.
class ParamSplitter {
 public:
  explicit ParamSplitter(std::string_view args) : args_(args) {}
  // The next parameter's text; empty when none is left.
  std::string Next() {
    std::size_t p = pos_;
    while (p < args_.size() && args_[p] == ' ') ++p;
    if (p < args_.size() && args_[p] == '"') ++p;
    std::size_t start = p;
    int depth = 0;
    while (p < args_.size()) {
      char c = args_[p];
      bool coded = p > 0 && IsCodeFF(args_, p - 1);
      if (!coded && c == '(') ++depth;
      else if (!coded && c == ')') --depth;
      else if (!coded && c == ',' && depth <= 0) break;
      ++p;
    }
    std::string param(args_.substr(start, p - start));
    pos_ = p < args_.size() ? p + 1 : p;
    while (!param.empty() && param.back() == ' ') param.pop_back();
    if (!param.empty() && param.back() == '"') param.pop_back();
    return param;
  }

 private:
  std::string_view args_;
  std::size_t pos_ = 0;
};

// A parameter as its group: "(" text ")", or the text itself when it is already one.
std::string Group(const std::string& param) {
  if (param.size() >= 2 && param.front() == '(' && param.back() == ')') return param;
  return "(" + param + ")";
}

char FirstCharUpper(const std::string& param) {
  return param.empty() ? ' ' : UpperLetter(param[0]);
}

std::string CompilePicture(std::string_view args) {
  std::size_t p = 0;
  while (p < args.size() && args[p] == ' ') ++p;
  std::string picture = CutText(args.substr(p));
  for (char& c : picture)
    if (uint8_t code = PictureLetterCode(c)) c = static_cast<char>(code);
  return picture;
}

// A decimal number of the FILEDESC column or width; -1 when the text is not one.
long ReadDecimal(const std::string& text) {
  if (text.empty() || text.size() > 5) return -1;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string Hex4(long value) { return IntToHex(static_cast<uint32_t>(value), 4); }

// The compiled argument list of one variable from its argument text.
std::string CompileArguments(int code, uint8_t op, std::string args, std::string_view file_name,
                             bool& seen_filedesc) {
  switch (code) {
    case kVarIf: {
      ParamSplitter s(args);
      std::string a = s.Next(), b = s.Next(), then_part = s.Next(), else_part = s.Next();
      return std::string("(") + static_cast<char>(op) + Group(UpperCaseStr(a)) +
             Group(UpperCaseStr(b)) + Group(then_part) + Group(else_part) + ")";
    }
    case kVarVar: {
      ParamSplitter s(args);
      std::string name = s.Next(), value = s.Next();
      return "(" + Group(UpperCaseStr(name)) + Group(value) + ")";
    }
    case kVarArgLen:
    case kVarHtml: {
      ParamSplitter s(args);
      return "(" + Group(s.Next()) + ")";
    }
    case kVarAdjust: {
      ParamSplitter s(args);
      std::string text = s.Next(), align = s.Next(), width = s.Next(), trunc = s.Next();
      return "(" + Group(text) + FirstCharUpper(align) + Group(width) + FirstCharUpper(trunc) +
             ")";
    }
    case kVarSplit: {
      ParamSplitter s(args);
      std::string out = "(" + Group(UpperCaseStr(s.Next()));
      for (int k = 0; k < 4; ++k) out += FirstCharUpper(s.Next());
      return out + ")";
    }
    case kVarMap:
    case kVarUnixStyle: {
      ParamSplitter s(args);
      std::string first = s.Next(), second = s.Next();
      if (code == kVarUnixStyle) first = UpperCaseStr(first);
      return "(" + Group(first) + Group(UpperCaseStr(second)) + ")";
    }
    case kVarCopy: {
      ParamSplitter s(args);
      std::string text = s.Next(), start = s.Next(), count = s.Next();
      return "(" + Group(text) + Group(start) + Group(count) + ")";
    }
    case kVarFileBbs:
    case kVarFileName:
    case kVarGroupTag: {
      ParamSplitter s(args);
      return "(" + Group(UpperCaseStr(s.Next())) + ")";
    }
    case kVarFileDate:
    case kVarFileSize:
    case kVarBytes:
    case kVarNewFSize:
    case kVarNewFDate:
    case kVarTime:
    case kVarDate:
      return "(" + CompilePicture(args) + ")";
    case kVarFlags: {
      std::size_t dollar = args.find('$');
      if (dollar != std::string::npos) args[dollar] = '\x01';
      std::size_t hash = args.find('#');
      if (hash != std::string::npos) args[hash] = '\x02';
      ParamSplitter s(args);
      return Group(s.Next());
    }
    case kVarFontStr: {
      ParamSplitter s(args);
      std::string font = s.Next(), text = s.Next();
      return "(" + Group(UpperCaseStr(font)) + Group(text) + ")";
    }
    case kVarFileDesc: {
      if (seen_filedesc) TemplateError(ExitCode::kSecondFileDesc, file_name, "");
      seen_filedesc = true;
      ParamSplitter s(args);
      long column = ReadDecimal(s.Next());
      long width = ReadDecimal(s.Next());
      if (column < 0 || width < 0 || width <= column || width > 0xFFFF)
        TemplateError(ExitCode::kBadConfigLine, file_name,
                      "@FILEDESC needs a numeric column and a larger numeric width");
      std::string max_lines = s.Next(), flags = s.Next(), prefix = s.Next();
      return "(" + Hex4(column) + Hex4(width) + Group(UpperCaseStr(max_lines)) +
             Group(UpperCaseStr(flags)) + Group(prefix) + ")";
    }
    default:
      return {};
  }
}

// Splits off the entry line that @FORMAT(...) defines.
void SplitEntryLine(std::string& t, std::string& entry_line) {
  std::size_t at = FindTextFoldLetters(t, "@FORMAT");
  if (at == std::string::npos) return;
  std::size_t p = at + 7;
  while (p < t.size() && t[p] == ' ') ++p;
  if (p >= t.size() || t[p] != '(') {
    entry_line = "\r\n";
    return;
  }
  std::size_t length = 0;
  std::string inner = CopyParenGroup(t, p, length);
  while (!inner.empty() && (inner.back() == '\t' || inner.back() == '\n' ||
                            inner.back() == '\r' || inner.back() == '\x1A'))
    inner.pop_back();
  entry_line = inner + "\r\n";
  t.erase(at, p + length - at);
}

// The body with its final line break; colour templates end every line with the header
// line end 16h 05h 0Dh 0Ah.
std::string MakeBody(std::string t, bool colour_groups) {
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == '\x1A')) t.pop_back();
  if (t.empty()) return {};
  t += "\r\n";
  if (!colour_groups) return t;
  std::string out;
  out.reserve(t.size() + t.size() / 8);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' || t[i] == '\n') {
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      out += "\x16\x05\r\n";
    } else {
      out += t[i];
    }
  }
  return out;
}

}  // namespace

std::size_t FindTextFoldLetters(std::string_view text, std::string_view pattern,
                                std::size_t from) {
  if (pattern.empty() || pattern.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < pattern.size() && UpperLetter(text[i + k]) == UpperLetter(pattern[k])) ++k;
    if (k == pattern.size()) return i;
  }
  return std::string_view::npos;
}

void CompileTemplateVars(std::string& t, std::string_view file_name) {
  bool seen_filedesc = false;
  for (int code = 0; code < kTemplateVarCount; ++code) {
    const std::string at_name = "@" + std::string(TemplateVarNames[code]);
    std::size_t at;
    while ((at = FindTextFoldLetters(t, at_name)) != std::string::npos) {
      std::size_t p = at + at_name.size();
      uint8_t op = 0;
      if (code == kVarIf) {
        op = kIfNoOperator;
        std::string_view window = std::string_view(t).substr(p, 3);
        for (std::size_t k = 0; k < IfOperatorNames.size(); ++k) {
          if (FindTextFoldLetters(window, IfOperatorNames[k]) != std::string_view::npos) {
            op = static_cast<uint8_t>(k);
            t.erase(p, IfOperatorNames[k].size());
            break;
          }
        }
        if (op == kIfNoOperator)
          TemplateError(ExitCode::kBadConfigLine, file_name, "@IF without a known operator (EQ NE LS LE GT GE OR AND IN)");
      }
      std::string compiled;
      compiled += kCodeByte;
      compiled += static_cast<char>(code);
      std::size_t end = p;  // one behind what the variable occupies in the source
      if (TakesArgList(code)) {
        std::size_t q = p;
        while (q < t.size() && t[q] == ' ') ++q;
        std::string args;
        bool had_list = false;
        if (q < t.size() && t[q] == '(') {
          std::size_t length = 0;
          args = CopyParenGroup(t, q, length);
          end = q + length;
          had_list = true;
        }
        compiled += CompileArguments(code, op, args, file_name, seen_filedesc);
        if (code == kVarVar && had_list && !args.empty()) {
          while (end < t.size() && (t[end] == '\r' || t[end] == '\n' || t[end] == ' ')) ++end;
        }
      }
      t.replace(at, end - at, compiled);
    }
  }
}

std::unique_ptr<TemplateRec> CompileTemplate(std::string t, bool colour_groups,
                                             std::string_view file_name) {
  if (t.empty()) return nullptr;
  // A template saved with LF (or CR) alone gives lists whose lines all end with CR LF.
  t = WithCrLfLineEnds(t);
  // A literal FFh (the code-page no-break space) would read as a code pair: it becomes a blank.
  for (char& c : t)
    if (c == kCodeByte) c = ' ';
  RemoveSlashStarComments(t);
  RemoveBraceComments(t, file_name);
  if (t.empty()) return nullptr;
  JoinContinuedLines(t);
  if (colour_groups) CompileColourGroups(t);
  CompileTemplateVars(t, file_name);
  auto rec = std::make_unique<TemplateRec>();
  SplitEntryLine(t, rec->entry_line);
  if (!rec->entry_line.empty()) CompileEntryLine(rec->entry_line, rec->entry_pieces);
  rec->body = MakeBody(std::move(t), colour_groups);
  return rec;
}
