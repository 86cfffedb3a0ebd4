#include "filebase/diz_import.h"

#include "console/description_editor.h"
#include "filebase/area_directory.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "foundation/area_records.h"
#include "foundation/desc_store.h"
#include "foundation/description_text.h"
#include "foundation/diz_work_file.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/program_hooks.h"
#include "foundation/selection_matching.h"
#include "foundation/setting_records.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "interchange/run_program.h"
#include "platform/dos_errors.h"
#include "platform/host_work_files.h"
#include "services/file_operations.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"

namespace {

constexpr std::size_t kDizLimit = 8191;     // bytes read of FILE_ID.DIZ

std::string OldTextPath(const ProgramPlace& place) { return place.dir + "FILE_ID.###"; }

// At most 8191 bytes of the work file, only when it is a regular file (never through a
// symbolic link an archive may carry).
std::string ReadDizFile(const std::string& path) {
  std::string text;
  const int rc = HostReadRegularFile(path, kDizLimit, text);
  if (rc == -kDosAccessDenied)
    LogLine('!', ExtractFileName(path) + " is not a regular file, not imported");
  if (rc < 0) text.clear();
  return text;
}

bool WriteWorkFile(const std::string& path, const std::string& text) {
  DosFile file;
  if (DeleteAndCreateFile(file, path, kModeReadWrite) < 0) return false;
  const bool ok = WriteFileText(file, text) == 0;
  return CloseFileChecked(file) == 0 && ok;
}

void ApplyArchiveStamp(const Settings& cfg, const std::string& path, uint32_t stamp) {
  DosFile file;
  if (OpenExistingFile(file, path, kModeReadWrite) < 0) return;
  SetOpenFileStamp(file, stamp, cfg.creation_date_flag);
  CloseFileChecked(file);
}

struct ImportCall {
  const Settings& settings;  // the run's
  AreaContext where;  // the area being read
  uint16_t desc_column = 0;  // its FILEDESC column
  std::string directory, name, prefix, old_text;
  bool always = false;
  EditorMode& editor_mode;  // the run's description editor mode
  IdleTime& idle;           // the run's semaphore waits
  const ArchiverRec* archiver = nullptr;
  uint32_t archive_stamp = 0;
  std::string text;
};

// F3: the edited FILE_ID.DIZ goes into the archive under the spelling the editor kept (the one
// extracted, when there was one), and the archive keeps its date.
void AddDizToArchive(ImportCall& call) {
  const std::string archive = call.directory + call.name;
  if (call.archiver == nullptr) call.archiver = DetectArchiver(call.settings.archiver_list, archive, call.archive_stamp);
  if (call.archiver == nullptr || call.archiver->add_command.empty()) return;
  const std::string work_file = DizWorkPath(call.settings.program_place);
  std::string spelling = HostNameOnDisk(work_file);
  if (spelling.empty()) spelling = "FILE_ID.DIZ";
  ApplyArchiveStamp(call.settings, work_file, call.archive_stamp);
  RunArchiverCommand(call.settings, call.idle, call.archiver->add_command, "Saving ", archive,
                     spelling);
  ApplyArchiveStamp(call.settings, archive, call.archive_stamp);
  LogLine('$', "FILE_ID.DIZ added to archive");
}

// The first line of an import's log, then the file and its area.
void LogImport(char log_class, const std::string& what, const ImportCall& call) {
  const AreaRec* area = call.where.area;
  LogLine(log_class, what);
  LogLine('#', "\xC3\xC4" "File " + UpperCaseStr(call.name));
  LogLine('#', "\xC0\xC4" "Area " + GetAreaFullTag(area, call.where.division) + ", " +
                   (area != nullptr ? area->description : std::string()));
}

// Extracts FILE_ID.DIZ into the program's directory within the bounds. An archiver that did
// not end by itself, or left a FILE_ID.DIZ as large as its file limit (it went on past a
// refused write), leaves nothing to import: the import is logged as failed and the entry
// keeps its old text.
void ExtractDiz(ImportCall& call, const ChildBounds& bounds) {
  const std::string archive = call.directory + call.name;
  std::string why =
      RunExtractCommand(call.settings, call.idle, call.archiver->extract_command, "Importing ",
                        archive, "FILE_ID.DIZ", bounds)
          .cut_short;
  if (why.empty() && bounds.file_bytes > 0) {
    int32_t size = 0;
    uint32_t stamp = 0;
    GetFileSizeAndStamp(call.settings, DizWorkPath(call.settings.program_place), size, stamp);
    if (static_cast<uint64_t>(size) >= bounds.file_bytes)
      why = "left a FILE_ID.DIZ of " + std::to_string(size) + " bytes";
  }
  if (why.empty()) return;
  RemoveWorkFile(DizWorkPath(call.settings.program_place));
  LogImport('*', "FILE_ID.DIZ import failed: the archiver " + why, call);
}

// An imported description at `desc_at` of its entry text whose first words the entry line's
// parse would take for fields (a size and a date, free-download flags, a download counter) is
// put below the entry line, indented to the column: there every later read takes it whole.
void KeepFirstWordsOutOfFields(std::string& text, std::size_t desc_at, std::size_t column,
                               const Settings& cfg) {
  std::string parsed = text;
  const std::size_t start = DescriptionStart(parsed, cfg);
  if (start <= desc_at || start > parsed.size()) return;
  const std::size_t taken_end = parsed.find_first_not_of(' ', desc_at);
  if (taken_end == std::string::npos || taken_end >= start) return;
  std::size_t head_end = desc_at;
  while (head_end > 0 && text[head_end - 1] == ' ') --head_end;
  text.replace(head_end, desc_at - head_end, "\r\n" + std::string(column, ' '));
}

bool ImportDizDescription(ImportCall& call) {
  const Settings& cfg = call.settings;
  const ProgramPlace& place = cfg.program_place;
  std::string& text = call.text;
  text = ReadDizFile(DizWorkPath(place));
  CleanControlBytes(text);
  if (!text.empty()) LogImport('$', "FILE_ID.DIZ imported", call);
  if (!call.always) {
    // The old description starts behind the prefix, else where the line parser finds it.
    std::string entry = call.old_text;
    NormaliseEntryText(entry);
    const int at = call.prefix.empty() ? -1 : IndexOfTextNoCase(entry, call.prefix);
    std::size_t start = 0;
    if (at >= 0) {
      start = static_cast<std::size_t>(at) + call.prefix.size();
    } else {
      std::string parsed = entry;
      start = DescriptionStart(parsed, cfg);
      entry = parsed;
    }
    if (start < entry.size()) {
      const std::string rest = entry.substr(start);
      WriteWorkFile(OldTextPath(place), rest);
      if (text.empty()) text = rest;
    }
  }
  NormaliseImportedText(text);

  const bool edit = (text.empty() || cfg.edit_imported_desc_mode) &&
                    (cfg.add_missing_desc_mode || cfg.edit_imported_desc_mode);
  if (edit) {
    const int answer = OpenDescriptionEditor(text, call.name, cfg, call.editor_mode, call.idle);
    if (answer == kDescCancelled) {
      text = ReadDizFile(OldTextPath(place));  // the old description, or nothing
    } else if (!cfg.extern_editor.empty()) {
      LogLine('$', "Manually created description inserted");
    } else if (answer == kDescSavedAndAdd) {
      AddDizToArchive(call);
    }
    CleanControlBytes(text);
  }

  if (!text.empty()) {
    text.insert(0, call.prefix);
    ReindentContinuationLines(text, 0, call.desc_column);
    // A file outside the download directory is named with its full path, one that the next
    // run reads as the same file (a relative path would be read below the download directory).
    const AreaRec* area = call.where.area;
    const bool elsewhere = area == nullptr || call.directory != area->download_dir;
    const std::string head = (elsewhere ? MovePathInList(place, call.directory) : std::string()) +
                             PadStr(call.name, kEntryNameWidth + 1, 0);
    text.insert(0, head);
    KeepFirstWordsOutOfFields(text, head.size() + call.prefix.size(), call.desc_column, cfg);
  }
  RemoveWorkFile(DizWorkPath(place));
  RemoveWorkFile(OldTextPath(place));
  return !text.empty();
}

// The text is stored whole: laid out (a CR before each LF, every line indented to the
// description column) a FILE_ID.DIZ may grow past 8191 bytes. The reader logs such an entry;
// the lists show its first 8191 bytes and FILES.BBS keeps it whole.
void StoreEntryText(const std::string& text, uint32_t& length) {
  StoreAppend(text);
  length = static_cast<uint32_t>(text.size());
}

int RunEditorCommand(const Settings& settings, const std::string& command,
                     const std::string& file, IdleTime& idle) {
  std::string line = command + " %F";
  TemplateValues values;
  values.fill_files = true;
  values.files = file;
  values.files_on_disk = true;
  return RunExternalProgram(settings, idle, line, 0, "", values);
}

}  // namespace

bool FileHasSize(const Settings& settings, const std::string& path) {
  int32_t size = 0;
  uint32_t stamp = 0;
  GetFileSizeAndStamp(settings, path, size, stamp);
  return size > 0;
}

bool ImportDescription(const Settings& settings, const AreaContext& where, uint16_t desc_column,
                       const std::string& directory, const std::string& name,
                       const std::string& prefix, const std::string& old_text, uint32_t& length,
                       bool always, EditorMode& editor_mode, IdleTime& idle) {
  return ImportDescription(settings, where, desc_column, directory, name, prefix, old_text, length, always,
                           editor_mode, idle, kExtractBounds);
}

bool ImportDescription(const Settings& settings, const AreaContext& where, uint16_t desc_column,
                       const std::string& directory, const std::string& name,
                       const std::string& prefix, const std::string& old_text, uint32_t& length,
                       bool always, EditorMode& editor_mode, IdleTime& idle,
                       const ChildBounds& bounds) {
  const std::string path = directory + name;
  if (!FileHasSize(settings, path)) return false;
  RemoveWorkFile(DizWorkPath(settings.program_place));
  RemoveWorkFile(OldTextPath(settings.program_place));
  ImportCall call{settings, where, desc_column, directory, name, prefix, old_text, always,
                  editor_mode, idle, nullptr, 0, {}};
  call.archiver = DetectArchiver(settings.archiver_list, path, call.archive_stamp);
  if (call.archiver != nullptr && !call.archiver->extract_command.empty())
    ExtractDiz(call, bounds);
  bool result = ImportDizDescription(call);
  if (!result && always) {
    call.text = name + "\r\n";
    result = true;
  }
  if (result) StoreEntryText(call.text, length);
  return result;
}

void InstallDizImport() {
  SetExternalEditorRunner(RunEditorCommand);
}
