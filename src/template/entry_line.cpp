#include "template/entry_line.h"

#include <cstring>

#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "template/template_buffer.h"
#include "template/template_expansion.h"
#include "template/template_tables.h"
#include "template/template_variables.h"

namespace {

// Whether the code byte at i (FFh) begins a code pair whose code is known.
bool IsKnownCodeAt(std::string_view text, std::size_t i) {
  return IsCodeFF(text, i) && i + 1 < text.size() &&
         static_cast<uint8_t>(text[i + 1]) < kTemplateVarCount;
}

// The first code pair at or behind `from` (any FFh that counts as a code byte), or npos.
std::size_t NextCodeByte(std::string_view text, std::size_t from) {
  for (std::size_t i = text.find(kCodeByte, from); i != std::string_view::npos;
       i = text.find(kCodeByte, i + 1))
    if (IsCodeFF(text, i)) return i;
  return std::string_view::npos;
}

// Whether the argument list at `pos` (length from ParenGroupLength) ends with its closing
// bracket. An open one runs to the end of the line and would take in what later variables
// insert before it is read.
bool GroupClosed(std::string_view text, std::size_t pos, std::size_t length) {
  if (length < 2) return false;
  const std::size_t last = pos + length - 1;
  return text[last] == ')' && !IsCodeFF(text, last - 1);
}

// Whether the variable's value depends on the list being written, on the defines, or changes
// what the run holds.
bool DependsOnTheList(uint8_t code) {
  switch (code) {
    case kVarIf: case kVarVar: case kVarListTyp: case kVarCurNumber: case kVarAreas:
    case kVarGroups: case kVarNewFDays: case kVarFontStr:
      return true;
    default:
      return false;
  }
}

// Whether the order in which the variable is expanded can show in the text.
bool ExpandedInOrder(uint8_t code) {
  return code == kVarIf || code == kVarVar || code == kVarFontStr;
}

void ReadFirstFileDesc(CompiledEntryLine& line, std::size_t at) {
  std::size_t length = 0;
  ArgReader reader;
  reader.args = CopyParenGroup(line.text, at + 2, length);
  line.desc.column = static_cast<uint16_t>(reader.ReadHex4());
  line.desc.width = static_cast<uint16_t>(reader.ReadHex4());
  line.max_lines_arg = reader.ReadGroupString();
  const std::string flags = UpperCaseStr(reader.ReadGroupString());
  line.desc.cut_first = !flags.empty() && flags[0] == 'T';
  line.desc.keep_cut = flags.size() > 1 && flags[1] == 'F';
  line.max_lines_fixed = !HasCodeByte(line.max_lines_arg);
  line.max_lines = line.max_lines_fixed ? StrToIntDef(CutText(line.max_lines_arg), 0) : 0;
}

void AddLiteral(CompiledEntryLine& line, std::size_t start, std::size_t length) {
  EntryLinePiece& piece = line.pieces.emplace_back();
  piece.start = static_cast<uint32_t>(start);
  piece.length = static_cast<uint32_t>(length);
}

}  // namespace

void CompileEntryLine(std::string_view source, CompiledEntryLine& line) {
  line.text.assign(source);
  line.pieces.clear();
  line.by_pieces = true;
  line.same_for_every_list = true;
  line.same_for_lists_and_pages = true;
  line.has_file_date = false;
  line.desc = FileDescSettings{};
  line.max_lines_fixed = true;
  line.max_lines = 0;
  line.max_lines_arg.clear();
  line.date_picture.clear();
  const std::string_view text = line.text;

  // Every code pair, nested ones included: the first FILEDESC and FILEDATE give the settings
  // (as a search of the line for them finds them), and each code tells what the line depends on.
  bool desc_found = false, date_found = false;
  for (std::size_t i = NextCodeByte(text, 0); i != std::string_view::npos;
       i = NextCodeByte(text, i + 1)) {
    if (!IsKnownCodeAt(text, i)) {
      line.by_pieces = false;  // left in the text as it stands: taken the general way
      continue;
    }
    const auto code = static_cast<uint8_t>(text[i + 1]);
    if (DependsOnTheList(code)) line.same_for_every_list = false;
    if (code == kVarFilePath ||
        VarGivesTextIn(code, kCtxListEntry) != VarGivesTextIn(code, kCtxBbsEntry))
      line.same_for_lists_and_pages = false;
    if (ExpandedInOrder(code)) line.by_pieces = false;
    if (code == kVarFileDate) {
      line.has_file_date = true;
      if (!date_found) {
        std::size_t length = 0;
        line.date_picture = UpperCaseStr(CopyParenGroup(text, i + 2, length));
        date_found = true;
      }
    }
    if (code == kVarFileDesc && !desc_found) {
      ReadFirstFileDesc(line, i);
      desc_found = true;
    }
  }
  // A 16h byte (or 16h 01h) right in front of a variable could, with what the variable inserts,
  // start a colour group that makes a later code byte read as a colour's attribute.
  const auto variable_at = [&](std::size_t k) { return k >= text.size() || IsCodeFF(text, k); };
  for (std::size_t i = text.find('\x16'); i != std::string_view::npos; i = text.find('\x16', i + 1)) {
    if (i > 0 && IsCodeFF(text, i - 1)) continue;  // the code of GROUPTAG
    if (variable_at(i + 1) || (text[i + 1] == '\x01' && variable_at(i + 2)))
      line.by_pieces = false;
  }

  // The pieces in line order: each variable with its argument list, the text between them.
  std::size_t literal = 0;
  std::size_t i = NextCodeByte(text, 0);
  while (i != std::string_view::npos && line.by_pieces) {
    const auto code = static_cast<uint8_t>(text[i + 1]);
    const std::size_t group = i + 2;
    const std::size_t length = TakesArgList(code) ? ParenGroupLength(text, group) : 0;
    if (length > 0 && !GroupClosed(text, group, length)) line.by_pieces = false;
    // A variable in the argument list with a lower code would be replaced before this one
    // reads its arguments.
    for (std::size_t k = NextCodeByte(text, group); k != std::string_view::npos && k < group + length;
         k = NextCodeByte(text, k + 1))
      if (static_cast<uint8_t>(text[k + 1]) < code) line.by_pieces = false;
    if (i > literal) AddLiteral(line, literal, i - literal);
    EntryLinePiece& piece = line.pieces.emplace_back();
    piece.code = code;
    piece.start = static_cast<uint32_t>(group);
    piece.length = static_cast<uint32_t>(length);
    if ((code == kVarFileDesc || code == kVarFileName || code == kVarFileSize) &&
        text.substr(group, length).find(kCodeByte) == std::string_view::npos) {
      std::size_t copied = 0;
      ArgReader args;
      args.args = CopyParenGroup(text, group, copied);
      piece.arg = code == kVarFileDesc   ? FileDescPrefix(std::move(args.args))
                  : code == kVarFileName ? args.ReadGroupString()
                                         : std::move(args.args);
      piece.arg_read = true;
    }
    literal = group + length;
    i = NextCodeByte(text, literal);
  }
  if (literal < text.size()) AddLiteral(line, literal, text.size() - literal);
  if (!line.by_pieces) line.pieces.clear();
}

int EntryLineMaxLines(const CompiledEntryLine& line, const TemplateContext& ctx) {
  if (line.max_lines_fixed) return line.max_lines;
  return StrToIntDef(ExpandArgString(line.max_lines_arg, ctx, kCtxAreaHeader, kExpandText), 0);
}

void ExpandEntryLine(const CompiledEntryLine& line, const TemplateContext& ctx, uint8_t context,
                     std::string& out) {
  if (line.by_pieces) {
    out.clear();
    bool colour_byte = false;
    for (const EntryLinePiece& piece : line.pieces) {
      if (piece.code == EntryLinePiece::kLiteral) {
        out.append(line.text, piece.start, piece.length);
        continue;
      }
      const TemplateVarHandler handler = TemplateVarHandlers[piece.code];
      if (handler == nullptr || !VarGivesTextIn(piece.code, context)) continue;
      const std::size_t pos = out.size();
      // An argument list read once is read as the routine would read it here, unless a code
      // byte in front of it would take its opening bracket. FILEDESC inserts nothing: it marks
      // its place.
      if (piece.arg_read && (out.empty() || out.back() != kCodeByte)) {
        if (piece.code == kVarFileName) {
          PutFileName(out, pos, ctx, context, piece.arg);
        } else if (piece.code == kVarFileSize) {
          PutFileSize(out, pos, ctx, context, piece.arg);
        } else {
          if (ctx.layout != nullptr) MarkFileDescPlace(out, pos, ctx, piece.arg);
          continue;
        }
      } else {
        // The routine sees the text before it as it stands and its own argument list behind
        // it, as it would in the whole line; it takes the list and inserts its value.
        out.append(line.text, piece.start, piece.length);
        handler(out, pos, ctx, context, kExpandText);
      }
      for (std::size_t k = pos; k < out.size(); ++k) {
        if (out[k] == kCodeByte) out[k] = ' ';
        else if (out[k] == '\x16') colour_byte = true;
      }
    }
    // A value holding a 16h byte could start a colour group in front of a later code byte:
    // such a line is expanded the general way.
    if (!colour_byte) return;
  }
  out.assign(line.text);
  ExpandTemplateCodes(out, ctx, context, kExpandText);
}
