// PLACEHOLDER until the ARCHIVER and OKFILE units land: every sub-keyword is taken with the
// rest of its line and nothing is built. (FILELIST blocks are built by config/list_defs.)
// The units that own the blocks replace this file with the real ones.
#include "config/config_blocks.h"

#include "config/config_state.h"

namespace {
void SkipRest() { Reader().pos = static_cast<int>(Reader().line.size()) + 1; }
}  // namespace

void BeginArchiverBlock() { SkipRest(); }
void BeginOkFileBlock() { SkipRest(); }
bool HandleArchiverKeyword(const std::string&) {
  SkipRest();
  return true;
}
bool HandleOkFileKeyword(const std::string&) {
  SkipRest();
  return true;
}
void EndArchiverBlock() {}
void EndOkFileBlock() {}
