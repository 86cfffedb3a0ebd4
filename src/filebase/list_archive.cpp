/*
 * Packs a finished list and then its extra files into one archive, running the add command once
 * per file. The archive's path is settled first and an old archive may be renamed out of the way;
 * the result of the list's own add then decides whether that old copy is dropped or restored. The
 * extra files follow, each judged by its own result, so one failure does not stop the rest.
 */
#include "filebase/list_archive.h"

#include "console/console_windows.h"
#include "console/message_box.h"
#include "console/run_display.h"
#include "foundation/dos_files.h"
#include "foundation/list_records.h"
#include "foundation/program_hooks.h"
#include "foundation/setting_records.h"
#include "foundation/settings.h"
#include "services/file_operations.h"

namespace {

const ArchiverRec* ListArchiver(const Settings& settings, const std::string& name) {
  // An entry of the right name but without an add command is passed over, so a later one of that
  // name can still serve. The result points into the settings.
  for (const ArchiverRec& archiver : settings.archiver_list)
    if (archiver.name == name && !archiver.add_command.empty()) return &archiver;
  return nullptr;
}

// Runs the ADD command for one file; true when the archiver ended with 0 and the archive is
// there.
bool AddToArchive(const Settings& settings, ListArchiverRun run_add_command, IdleTime& idle,
                  const ArchiverRec& archiver, const std::string& archive,
                  const std::string& file) {
  // Without a callback the code is -1, which takes the failure path below.
  const int rc = run_add_command != nullptr
                     ? run_add_command(settings, archiver.add_command, archive, file, idle)
                     : -1;
  // Both tests count: the log can show code 0 when the archiver ended normally but left no
  // archive.
  if (rc != 0 || !FileExists(archive)) {
    LogLine('!', "Archiver ended with " + std::to_string(rc) + ", " + file + " kept");
    return false;
  }
  return true;
}

}  // namespace

bool ArchiveFinishedList(ListRec& list, const Settings& settings, ListArchiverRun run_add_command,
                         IdleTime& idle) {
  if (list.dynamic || !list.open || list.archiver_name.empty()) return false;
  const ArchiverRec* archiver = ListArchiver(settings, list.archiver_name);
  if (archiver == nullptr) return false;

  const std::string& base =
      list.archive_name.empty() || list.archive_name == "." ? list.file_name : list.archive_name;
  // The extension is the archiver's even for a given archive name: FILES.TXT with extension ZIP
  // becomes FILES.ZIP.
  const std::string archive = ChangeExtension(base, "." + archiver->extension);
  if (CreatePath(archive, false) != 0) return true;

  std::string aside;
  if (list.delete_old_archive && FileExists(archive)) {
    LogLine('%', "Deleting archive " + archive);
    Display().WriteMain("Deleting archive ~" + archive + "~\r\n");
    aside = ChangeExtension(archive, ".$$A");
    // If the rename fails, the empty name skips the restore step below, and the add runs with the
    // old archive still in place.
    if (RenameFileOver(archive, aside) < 0) aside.clear();
  }

  LogLine(':', "Archive filelist " + list.file_name);
  Display().WriteMain("Archive filelist ~" + list.file_name + "~" +
                        (list.delete_after_archiving ? " and delete" : "") + "\r\n");
  const bool made =
      AddToArchive(settings, run_add_command, idle, *archiver, archive, list.file_name);
  if (!aside.empty()) {
    if (made)
      DeleteFileForce(aside);
    else
      RenameFileOver(aside, archive);
  }
  if (made && list.delete_after_archiving) {
    LogLine('%', "Delete " + list.file_name);
    DeleteFileForce(list.file_name);
  }

  // This loop runs even when the list itself could not be added.
  for (std::size_t i = 0; i < list.archive_targets.size(); ++i) {
    const ArchiveTargetRec& target = list.archive_targets[i];
    const bool last = i + 1 == list.archive_targets.size();
    LogLine(':', "Adding file " + target.file_name);
    Display().WriteMain(std::string(last ? "\x7F \xC0\xC4\xC4\xC4 " : "\x7F \xC3\xC4\xC4\xC4 ") +
                          target.file_name + (target.delete_flag ? " and delete" : "") + "\r\n");
    if (!AddToArchive(settings, run_add_command, idle, *archiver, archive, target.file_name) ||
        !target.delete_flag)
      continue;
    LogLine('%', "Delete " + target.file_name);
    ShowMessageBox(0, "", "Deleting files", nullptr, 0);
    DeleteMatchingFiles(target.file_name, settings.creation_date_flag);
    CloseCurrentWindow();
  }
  return true;
}
