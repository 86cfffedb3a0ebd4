// A template's entry line compiled once into its pieces: the literal texts and the variables
// with their argument lists in line order, the FILEDESC and FILEDATE settings it holds, and
// what its expansion depends on. Every entry written through the line is expanded from these
// pieces instead of searching the line for each of the 43 codes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "template/template_context.h"

// The FILEDESC settings of a template's entry line.
struct FileDescSettings {
  uint16_t column = 31;  // column of the continuation lines
  uint16_t width = 79;   // line width
  bool cut_first = false;     // "T": cut the first over-long line
  bool keep_cut = false;      // "F": put the cut text back when the description is re-flowed
};

// One piece of an entry line: literal text, or a variable and its argument list.
struct EntryLinePiece {
  static constexpr uint8_t kLiteral = 0xFF;
  uint8_t code = kLiteral;  // the variable's code, or kLiteral
  uint32_t start = 0;       // literal: its text; a variable: its argument list, brackets
  uint32_t length = 0;      // included (length 0 without one)
  // FILEDESC, FILENAME or FILESIZE whose argument list holds no code byte: the parameter the
  // variable takes from it (FILEDESC's prefix, FILENAME's option, FILESIZE's picture), read once
  // here rather than from the expanded line for every entry.
  bool arg_read = false;
  std::string arg;
};

struct CompiledEntryLine {
  std::string text;                   // the compiled entry line
  std::vector<EntryLinePiece> pieces;
  // The pieces give the same text one after the other as the expansion code by code does:
  // no IF, VAR or FONTSTR (whose order of evaluation shows), no argument list that holds a
  // variable with a lower code (which that expansion would replace first), no 16h byte in
  // front of a variable.
  bool by_pieces = false;
  // The expansion depends only on the entry, its area and division, the kind of output and the
  // run's settings, not on the list being written or on the defines: the same entry laid out
  // through the same line for another list gives the same text.
  bool same_for_every_list = false;
  // Every variable of the line gives the same text in an output list's entry (context 2) as in
  // a per-area page's (context 3), and none shows the path of the entry's own line: an entry
  // laid out for an HTML list is the one its area's HTML page shows.
  bool same_for_lists_and_pages = false;
  bool has_file_date = false;  // FILEDATE, whose new-file mark in a list depends on its days
  FileDescSettings desc;       // the settings of its first FILEDESC (defaults without one)
  bool max_lines_fixed = true;  // the maximum-lines parameter holds no variable
  int max_lines = 0;            // its value then
  std::string max_lines_arg;    // the parameter as compiled
  std::string date_picture;     // the upper-cased argument list of its first FILEDATE
};

// Compiles an entry line into `into` (whose buffers are reused).
void CompileEntryLine(std::string_view line, CompiledEntryLine& into);

// The maximum-lines parameter of the line's FILEDESC, expanded in context 6 when it holds a
// variable; 0 without a FILEDESC.
int EntryLineMaxLines(const CompiledEntryLine& line, const TemplateContext& ctx);

// Expands the entry line into `out` in `context` (a file entry's 2 or 3, or a dupe line's 9 or
// 10), as ExpandTemplateCodes would expand a copy of its text. `out` keeps its capacity from one entry to the next.
void ExpandEntryLine(const CompiledEntryLine& line, const TemplateContext& ctx, uint8_t context,
                     std::string& out);
