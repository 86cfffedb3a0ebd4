/*
 * Works out where moved files are listed, decides whether a directory lies in the file base, and
 * keeps one process-wide flag for failed output. Directories are compared by identity: the roots
 * are gathered at the first question, and repeated questions are answered from a cache in the
 * caller's FileBaseDirectories. The move functions build on the rule in CheckMoveOldFile; a caller
 * needs the item before it can ask for its directory.
 */
#include "filebase/area_output_common.h"

#include <string>

#include "filebase/area_directory.h"
#include "filebase/area_html.h"
#include "filebase/area_lookups.h"
#include "filebase/ftp_index.h"
#include "filebase/ok_file_output.h"
#include "foundation/area_records.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "template/template_context.h"

namespace {

void BuildRoots(FileBaseDirectories& dirs, const Settings& settings, const AreaFileState& areas) {
  // The roots are built once per `dirs`: areas or move rules changed afterwards are not seen until
  // the caller starts with a fresh one.
  dirs.built = true;
  for (const auto& area : areas.area_store)
    if (!area->download_dir.empty())
      dirs.roots.insert(PlacedDirIdentity(settings.program_place, area->download_dir));
  for (const SelectionItemRec& item : settings.move_old_file_list)
    if (!item.parameter.empty())
      dirs.roots.insert(PlacedDirIdentity(settings.program_place, item.parameter));
}

bool HasDotComponent(std::string_view identity) {
  std::size_t start = 0;
  while (start <= identity.size()) {
    std::size_t end = identity.find('/', start);
    if (end == std::string_view::npos) end = identity.size();
    const std::string_view part = identity.substr(start, end - start);
    if (part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

// The identity or one of its parents is a root.
bool UnderARoot(const FileBaseDirectories& dirs, const std::string& identity) {
  std::string path = identity;  // ends in '/'
  while (!path.empty()) {
    if (dirs.roots.count(path) != 0) return true;
    // C:/FILES/UTIL/ is tried first, then C:/FILES/, then C:/. Cutting at whole components keeps a
    // root C:/FILE/ from covering C:/FILES/.
    path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) break;
    path.resize(slash + 1);
  }
  return false;
}

}  // namespace

void ReportOutputWriteFailure(std::string_view path, int rc) {
  LogLine('!', "Error writing " + std::string(path) + ", Rc: " + std::to_string(rc < 0 ? -rc : rc));
  OutputWriteFailed() = true;
}

bool& OutputWriteFailed() {
  static bool failed = false;
  return failed;
}

const SelectionItemRec* AddMovePathItem(const Settings& settings, const AreaContext& where,
                                        const FileEntryRec& entry, bool for_list) {
  const SelectionItemRec* item = nullptr;
  const bool stays = CheckMoveOldFile(settings, where, entry, item, for_list);
  // A null item means that no move rule applies; an empty target is an erase, which has no new
  // path to list.
  if (item == nullptr || item->parameter.empty() || (item->flags & kAddMovePath) == 0)
    return nullptr;
  // In list mode an ADDMOVEPATH entry stays (listed with its new path); in FILES.BBS mode it
  // goes, with its line kept here.
  return for_list == stays ? item : nullptr;
}

std::string AddMovePathDirectory(const Settings& settings, const AreaContext& where,
                                 const SelectionItemRec& item) {
  const AreaRec* area = where.area;
  const std::string sub_path = MoveSubPath(area != nullptr ? area->download_dir : "");
  // The upper case matches the form CheckMoveOldFile compares with, so an entry listed with this
  // directory is recognised there as already moved.
  return UpperCaseStr(MovePathInList(settings.program_place, item.parameter + sub_path));
}

std::string PlacedDirIdentity(const ProgramPlace& place, std::string_view directory) {
  return DirIdentity(MovePathInList(place, directory));
}

bool IsFileBaseDirectory(FileBaseDirectories& dirs, const Settings& settings,
                         const AreaFileState& areas, std::string_view directory) {
  if (!dirs.built) BuildRoots(dirs, settings, areas);
  const std::string identity = PlacedDirIdentity(settings.program_place, directory);
  auto it = dirs.answers.find(identity);
  if (it != dirs.answers.end()) return it->second;
  // The dot test is needed because parents are cut off as plain text: C:/FILES/../OTHER/ would
  // otherwise count as below C:/FILES/, though it names a directory outside it.
  const bool inside = !HasDotComponent(identity) && UnderARoot(dirs, identity);
  dirs.answers.emplace(identity, inside);
  return inside;
}
