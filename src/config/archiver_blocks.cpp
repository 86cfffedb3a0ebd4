// ARCHIVER name ... END ARCHIVER: IDENT, EXTENSION, EXTRACT, ADD, RESDATE and VIEW.
#include "config/archiver_blocks.h"

#include "config/config_blocks.h"
#include "config/config_reader_state.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"

namespace {

std::string RestOfLine(ConfigReaderState& r) {
  std::string rest = CutRest(r.line, r.pos);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return rest;
}

bool Contains(const std::string& text, const char* placeholder) {
  return IndexOfTextNoCase(text, placeholder) >= 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// IDENT [offset,]hexbytes: the bytes in pairs of hexadecimal digits, a last single digit a
// byte of its own; without a comma the offset stays as it was.
void ReadIdent(ConfigReaderState& r, ArchiverRec& rec) {
  std::string rest = UpperCaseStr(RestOfLine(r));
  std::string list = rest;
  const std::size_t comma = rest.find(',');
  if (comma != std::string::npos) {
    std::string offset = rest.substr(0, comma);
    while (!offset.empty() && offset.back() == ' ') offset.pop_back();
    // -1 is a valid offset, so the default that marks a bad number must lie outside 16 bits.
    const int32_t first = StrToIntDef(offset, 0);
    const int32_t second = StrToIntDef(offset, 1);
    if (first != second || offset.empty()) HaltRun(ExitCode::kBadConfigLine);
    rec.ident_offset = first;
    list = rest.substr(comma + 1);
    while (!list.empty() && list.front() == ' ') list.erase(0, 1);
  }
  std::string bytes;
  for (std::size_t i = 0; i < list.size(); i += 2) {
    const int high = HexDigit(list[i]);
    if (high < 0) HaltRun(ExitCode::kBadConfigLine);
    if (i + 1 == list.size()) {
      bytes += static_cast<char>(high);
      break;
    }
    const int low = HexDigit(list[i + 1]);
    if (low < 0) HaltRun(ExitCode::kBadConfigLine);
    bytes += static_cast<char>(high * 16 + low);
  }
  rec.ident_bytes = bytes;
}

// A command template that lacks its placeholders is dropped: the sysop learns why nothing is
// imported, archived or reset.
void SetCommand(ConfigReaderState& r, std::string& field, const char* keyword, bool needs_file) {
  std::string text = RestOfLine(r);
  const bool ok = Contains(text, "%A") && (!needs_file || Contains(text, "%F"));
  if (ok) {
    field = text;
    return;
  }
  LogLine(':', std::string(keyword) + " of archiver " + r.archiver->name + " ignored (" +
                   (needs_file ? "needs %A and %F" : "needs %A") + ")");
}

}  // namespace

ArchiverRec& CreateArchiverRec(ArchiverList& list, const std::string& name) {
  list.push_back(ArchiverRec{});
  list.back().name = name;
  return list.back();
}

void BeginArchiverBlock(ConfigReaderState& r, Settings& cfg) {
  r.archiver = &CreateArchiverRec(cfg.archiver_list, CutWordUpper(r.line, r.pos));
}

namespace {

// The sub-keywords of an ARCHIVER block, each with the rest of its line.
struct ArchiverKeyword {
  const char* word;
  void (*handler)(ConfigReaderState& r, ArchiverRec& rec);
};

const ArchiverKeyword kArchiverKeywords[] = {
    {"IDENT", ReadIdent},
    {"EXTENSION", [](ConfigReaderState& r, ArchiverRec& rec) { rec.extension = RestOfLine(r); }},
    {"EXTRACT", [](ConfigReaderState& r,
                   ArchiverRec& rec) { SetCommand(r, rec.extract_command, "EXTRACT", true); }},
    {"ADD",
     [](ConfigReaderState& r, ArchiverRec& rec) { SetCommand(r, rec.add_command, "ADD", true); }},
    {"RESDATE", [](ConfigReaderState& r,
                   ArchiverRec& rec) { SetCommand(r, rec.date_command, "RESDATE", false); }},
    {"VIEW", [](ConfigReaderState& r, ArchiverRec&) { RestOfLine(r); }},
};

}  // namespace

bool HandleArchiverKeyword(ConfigReaderState& r, const std::string& word) {
  if (r.archiver == nullptr) return false;
  for (const ArchiverKeyword& keyword : kArchiverKeywords) {
    if (word == keyword.word) {
      keyword.handler(r, *r.archiver);
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> ArchiverKeywordWords() {
  std::vector<std::string_view> words;
  for (const ArchiverKeyword& keyword : kArchiverKeywords) words.emplace_back(keyword.word);
  return words;
}

void EndArchiverBlock(ConfigReaderState& r) { r.archiver = nullptr; }
