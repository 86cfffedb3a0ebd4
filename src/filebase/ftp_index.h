// The ftp index files of an area: one file (FTPINDEXLIST's name) per directory the area's files
// lie in, written through the FTPHEADER template, each replacing the old index of its directory
// only when it is complete; or, with DELETE, the old index files erased.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/replaced_file.h"

struct JoinBuffers;
struct ProgramPlace;
struct RunContext;
struct Settings;

// State bits of an index record.
constexpr uint8_t kFtpIndexFailed = 0;         // not created, or a write failed
constexpr uint8_t kFtpIndexOpen = 1;
constexpr uint8_t kFtpIndexDelete = 2;         // DELETE: nothing written, erased at the area's end
constexpr uint8_t kFtpIndexHeaderWritten = 0x10;

// The index file of one directory met in the area.
struct FtpIndexRec {
  std::string directory;  // as the first entry of the directory named it (DOS form, with '\')
  std::string path;       // the index file: the directory and the area's index name
  ReplacedFile out;       // the new index while it is written
  uint8_t state = kFtpIndexFailed;
};

// The area's index records in order of creation, found by the directory's identity
// (PlacedDirIdentity from `place`), so two spellings of one directory share one record and one
// file. The writer of an area's index makes one and ends it with the area.
struct FtpIndexSet {
  std::string index_name;   // the area's index file name
  bool delete_old = false;  // DELETE given for the area
  const ProgramPlace* place = nullptr;  // the program's directory: relative ones are read from it
  std::vector<std::unique_ptr<FtpIndexRec>> records;
  std::unordered_map<std::string, FtpIndexRec*> by_identity;
};

// Finds or makes the record of the directory in the set: with DELETE for the area the state is
// DELETE and nothing is created; otherwise the index (directory + the area's index name) is started, logged
// '%' "Creating ftp-index ...", or on failure '*' "Can't create ftp-index (...)" with state 0.
FtpIndexRec* OpenFtpIndexFile(FtpIndexSet& set, const std::string& directory);

// The entry's text (as FILES.BBS holds it) as the index lays it out: its description joined into
// one line, behind a head that the layout's parse of the line reads up to the description's
// first word, whatever that word is and wherever the description started. `work` is where a
// head made anew is built.
void JoinEntryForIndex(std::string& text, const Settings& settings, JoinBuffers& join,
                       std::string& work);

// The ftp index of the run's area (after the FILES.BBS rewrite).
void WriteFtpIndex(RunContext& run);

