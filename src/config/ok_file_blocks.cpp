// OKFILE name ... END OKFILE: MODE, MAGICFILE, HEADERFILE, FOOTERFILE, FILTER, PASSWORD and
// HIDETYPECD. Words after a sub-keyword's arguments are not looked at.
#include "config/config_blocks.h"
#include "config/config_keywords.h"
#include "config/config_output.h"
#include "config/config_reader_state.h"
#include "config/list_defs.h"
#include "config/ok_files.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_words.h"
#include "services/file_operations.h"

namespace {

std::string Word(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }

// At least two digits: the hundredth block gets ".$100", never a name of an earlier one.
std::string BlockNumberText(int n) {
  std::string digits = std::to_string(n);
  // Block 7 gives "07", while 12 and 100 keep their digits as they are.
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

}  // namespace

// The record is built as a local and appended only once its file is open, so a block that fails
// leaves nothing in the list. The returned reference points into the vector and holds only until
// the next block is added.
OkFileRec& CreateOkFileRec(OkFileList& list, const std::string& name, int number) {
  if (name.empty()) HaltRun(ExitCode::kBadConfigLine);
  // The comparison is exact. BeginOkFileBlock passes an upper-case word, so spellings that differ
  // only in case count as the same file.
  for (const OkFileRec& other : list)
    if (other.name == name) HaltRun(ExitCode::kBadConfigLine);
  OkFileRec rec;
  rec.name = name;
  // With number 3, OK.TXT is written as OK.$03. Names that differ only in their extension still
  // get separate temporary files, because their numbers differ.
  rec.temp_name = ChangeExtension(name, ".$" + BlockNumberText(number));
  DeleteFileForce(rec.temp_name);
  rec.replace = std::make_unique<AtomicReplace>();
  // Both calls report an error as a negative number, which is turned positive for the exit code.
  // On success the result is the descriptor, which output_file holds from here on.
  int result = rec.replace->OpenAs(name, rec.temp_name, true);
  if (result >= 0) result = rec.replace->TakeHandle();
  if (result < 0) HaltRun(ExitCodeOfDosError(-result));
  rec.output_file.fd = result;
  rec.output_file.name = rec.temp_name;
  BufferFileWrites(rec.output_file);
  list.push_back(std::move(rec));
  return list.back();
}

void AddPasswordItem(ConfigReaderState& r, SelectionList& list) {
  // The selection has to be read first, since the password is the word that follows it on the
  // line.
  SelectionItemRec& item = AddSelectionItem(list, ReadSelectionArgument(r, true));
  item.parameter = CutText(Word(r));
}

void RemoveOkFileTemporaries(OkFileList& list) {
  for (OkFileRec& rec : list) {
    if (rec.in_place) continue;
    rec.output_file = DosFile{};
    if (rec.replace) rec.replace->Abort();
  }
}

void DisposeOkFileList(OkFileList& list) {
  RemoveOkFileTemporaries(list);
  list.clear();
}

void BeginOkFileBlock(ConfigReaderState& r) {
  CreateOkFileRec(r.output->ok_files, Word(r), r.ok_file_number);
  ++r.ok_file_number;
}

namespace {

// The sub-keywords of an OKFILE block, each with its arguments.
struct OkFileKeyword {
  const char* word;
  void (*handler)(ConfigReaderState& r, OkFileRec& rec);
};

// HandleOkFileKeyword and OkFileKeywordWords both walk this table, so a new row is recognised and
// listed at once.
const OkFileKeyword kOkFileKeywords[] = {
    {"MODE",
     [](ConfigReaderState& r, OkFileRec& rec) {
       const std::string mode = Word(r);
       if (mode == "LONG")
         rec.mode = kOkModeLong;
       else if (mode == "SHORT")
         rec.mode = kOkModeShort;
       else if (mode == "WILDCARD")
         rec.mode = kOkModeWildcard;
       else
         HaltRun(ExitCode::kBadConfigLine);
     }},
    {"MAGICFILE", [](ConfigReaderState& r, OkFileRec& rec) { rec.magic_file = Word(r); }},
    {"HEADERFILE",
     [](ConfigReaderState& r, OkFileRec& rec) { AddStringItem(rec.header_files, Word(r), 0); }},
    {"FOOTERFILE",
     [](ConfigReaderState& r, OkFileRec& rec) { AddStringItem(rec.footer_files, Word(r), 0); }},
    {"FILTER", [](ConfigReaderState& r, OkFileRec& rec) { AddFilterItem(r, rec.filter); }},
    {"PASSWORD", [](ConfigReaderState& r, OkFileRec& rec) { AddPasswordItem(r, rec.passwords); }},
    {"HIDETYPECD", [](ConfigReaderState&, OkFileRec& rec) { rec.hide_type_cd = true; }},
};

}  // namespace

// The open block is the last record of the list. False means that no block exists yet or that the
// word is not in the table.
bool HandleOkFileKeyword(ConfigReaderState& r, const std::string& word) {
  OkFileList& list = r.output->ok_files;
  if (list.empty()) return false;
  for (const OkFileKeyword& keyword : kOkFileKeywords) {
    if (word == keyword.word) {
      keyword.handler(r, list.back());
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> OkFileKeywordWords() {
  std::vector<std::string_view> words;
  for (const OkFileKeyword& keyword : kOkFileKeywords) words.emplace_back(keyword.word);
  return words;
}

// Nothing is left to do: the record has been in the list since the header, and its file stays open
// for the main run.
void EndOkFileBlock(ConfigReaderState&) {}
