// PLACEHOLDER until the FILELIST, ARCHIVER and OKFILE units land: every sub-keyword is taken
// with the rest of its line and nothing is built; a FILELIST header counts as a defined list.
// The units that own the blocks replace this file with the real ones.
#include "config/config_blocks.h"

#include "config/config_state.h"

namespace {
bool g_list_defined = false;
void SkipRest() { Reader().pos = static_cast<int>(Reader().line.size()) + 1; }
}  // namespace

void BeginFileListBlock() {
  g_list_defined = true;
  SkipRest();
}
void BeginArchiverBlock() { SkipRest(); }
void BeginOkFileBlock() { SkipRest(); }
bool HandleFileListKeyword(const std::string&) {
  SkipRest();
  return true;
}
bool HandleArchiverKeyword(const std::string&) {
  SkipRest();
  return true;
}
bool HandleOkFileKeyword(const std::string&) {
  SkipRest();
  return true;
}
void EndFileListBlock() {}
void EndArchiverBlock() {}
void EndOkFileBlock() {}
bool AnyFileListDefined() { return g_list_defined; }
