// Template files: loading and compiling them into TemplateRec.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "template/entry_line.h"

// A compiled template: its body (header or footer text) and its entry-line part from @FORMAT.
// An empty string stands for a part the template does not have.
struct TemplateRec {
  std::string body;        // compiled body text, may hold any byte
  std::string entry_line;  // compiled entry line (with its CR LF), empty when none
  CompiledEntryLine entry_pieces;  // the entry line in its pieces (CompileTemplate sets it)
};

// Largest template file the compiler takes, in bytes.
constexpr std::size_t kMaxTemplateFileSize = 16383;

// Loads and compiles a template file. An empty name, an empty file or one that holds nothing
// but comments gives nullptr. Ends the run with 60 when the file cannot be opened, 234 for an
// unclosed "{" comment, 228 for a second @FILEDESC and 240 for a template that is too large or
// holds an invalid @FILEDESC or @IF. `colour_groups` is set for BBSHEADER templates only.
std::unique_ptr<TemplateRec> LoadTemplate(std::string_view file_name, bool colour_groups);

// The compile steps of LoadTemplate on a file's bytes; `file_name` names the file in errors.
std::unique_ptr<TemplateRec> CompileTemplate(std::string text, bool colour_groups,
                                             std::string_view file_name);

// Compiles the variables of a text in place (code pairs and compiled argument lists).
void CompileTemplateVars(std::string& text, std::string_view file_name);

// Finds pattern in text from `from` on; only the letters a-z/A-Z match in either case, every
// other byte must match exactly. npos when absent or when the pattern is empty.
std::size_t FindTextFoldLetters(std::string_view text, std::string_view pattern,
                                std::size_t from = 0);
