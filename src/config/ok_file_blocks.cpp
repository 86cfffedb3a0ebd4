// OKFILE name ... END OKFILE: MODE, MAGICFILE, HEADERFILE, FOOTERFILE, FILTER, PASSWORD and
// HIDETYPECD. Words after a sub-keyword's arguments are not looked at.
#include "config/config_blocks.h"
#include "config/config_keywords.h"
#include "config/config_state.h"
#include "config/list_defs.h"
#include "config/ok_files.h"
#include "foundation/file_services.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_words.h"

namespace {

std::string Word() { return CutWordUpper(Reader().line, Reader().pos); }

// At least two digits: the hundredth block gets ".$100", never a name of an earlier one.
std::string BlockNumberText(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return digits;
}

}  // namespace

OkFileList& OkFiles() {
  static OkFileList list;
  return list;
}

OkFileRec& CreateOkFileRec(OkFileList& list, const std::string& name, int number) {
  if (name.empty()) HaltRun(ExitCode::kBadConfigLine);
  for (const OkFileRec& other : list)
    if (other.name == name) HaltRun(ExitCode::kBadConfigLine);
  OkFileRec rec;
  rec.name = name;
  rec.temp_name = ChangeExtension(name, ".$" + BlockNumberText(number));
  DeleteFileForce(rec.temp_name);
  const int result = DeleteAndCreatePrivateFile(rec.output_file, rec.temp_name, kModeReadWrite);
  if (result < 0) HaltRun(ExitCodeOfDosError(-result));
  BufferFileWrites(rec.output_file);
  list.push_back(std::move(rec));
  return list.back();
}

void AddPasswordItem(SelectionList& list) {
  ParsedSelection sel = ReadSelectionArgument(true);
  SelectionItemRec& item = AddSelectionItem(list, sel.value, sel.type);
  item.parameter = CutText(Word());
}

void RemoveOkFileTemporaries() {
  for (OkFileRec& rec : OkFiles()) {
    if (rec.in_place) continue;
    rec.output_file = DosFile{};
    DeleteFileForce(rec.temp_name);
  }
}

void DisposeOkFileList() {
  RemoveOkFileTemporaries();
  OkFiles().clear();
}

void BeginOkFileBlock() {
  AddConfigurationDisposer(DisposeOkFileList);
  ConfigReaderState& reader = Reader();
  CreateOkFileRec(OkFiles(), Word(), reader.ok_file_number);
  ++reader.ok_file_number;
}

bool HandleOkFileKeyword(const std::string& word) {
  if (OkFiles().empty()) return false;
  OkFileRec& rec = OkFiles().back();
  if (word == "MODE") {
    const std::string mode = Word();
    if (mode == "LONG")
      rec.mode = kOkModeLong;
    else if (mode == "SHORT")
      rec.mode = kOkModeShort;
    else if (mode == "WILDCARD")
      rec.mode = kOkModeWildcard;
    else
      HaltRun(ExitCode::kBadConfigLine);
  } else if (word == "MAGICFILE") {
    rec.magic_file = Word();
  } else if (word == "HEADERFILE") {
    AddStringItem(rec.header_files, Word(), 0);
  } else if (word == "FOOTERFILE") {
    AddStringItem(rec.footer_files, Word(), 0);
  } else if (word == "FILTER") {
    AddFilterItem(rec.filter);
  } else if (word == "PASSWORD") {
    AddPasswordItem(rec.passwords);
  } else if (word == "HIDETYPECD") {
    rec.hide_type_cd = true;
  } else {
    return false;
  }
  return true;
}

void EndOkFileBlock() {}
