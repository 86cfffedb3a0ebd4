// OKFILE blocks: the OK files of the configuration, each written under a temporary name while
// the run goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dos_files.h"
#include "foundation/setting_records.h"
#include "platform/atomic_replace.h"

struct ConfigReaderState;

// OK file modes.
constexpr uint8_t kOkModeNone = 0;
constexpr uint8_t kOkModeLong = 1;
constexpr uint8_t kOkModeShort = 2;
constexpr uint8_t kOkModeWildcard = 3;

struct OkFileRec {
  DosFile output_file;         // open from the block's header on, written by the main run
  std::string name;            // the final name, upper case
  std::string temp_name;       // the name it is written under (the extension .$nn)
  // The replacement of the OK file by its temporary file (the descriptor is output_file's).
  std::unique_ptr<AtomicReplace> replace;
  std::string magic_file;      // MAGICFILE, upper case
  StringList header_files;     // HEADERFILE
  StringList footer_files;     // FOOTERFILE
  SelectionList filter;        // FILTER
  SelectionList passwords;     // PASSWORD: selections whose parameter is the password
  uint8_t mode = kOkModeNone;  // MODE
  bool header_written = false;
  bool hide_type_cd = false;   // HIDETYPECD
  bool write_failed = false;   // a write failed: the file is given up, the old one stays
  bool in_place = false;       // handed over to be put under the configured name at the end
};
using OkFileList = std::vector<OkFileRec>;  // configuration order

// Creates the record with its temporary output file: the name's extension becomes ".$" and
// the block's number as two digits (each block its own), any old file of that name is
// deleted and the new one created readable by owner and group only (it holds passwords) and
// kept open. An empty name, or a final name already used by another block, ends the run with
// 240; a file that cannot be created with the file error's code.
OkFileRec& CreateOkFileRec(OkFileList& list, const std::string& name, int number);
// [NOT] type value password: the selection, then the next word (upper case) as its parameter.
void AddPasswordItem(ConfigReaderState& reader, SelectionList& list);
// Closes every OK file not put under its configured name and removes its temporary file: a run
// that ends early leaves no half-written list of passwords behind. The old OK file stays.
void RemoveOkFileTemporaries(OkFileList& list);
// Closes and frees every OK file; temporary files not put in place are removed.
void DisposeOkFileList(OkFileList& list);
