#include "filebase/ok_file_output.h"

#include <string>
#include <string_view>

#include "config/config_output.h"
#include "filebase/area_list_state.h"
#include "filebase/area_lookups.h"
#include "filebase/area_output_common.h"
#include "filebase/run_context.h"
#include "foundation/area_records.h"
#include "foundation/dos_files.h"
#include "foundation/file_base_state.h"
#include "foundation/file_entry.h"
#include "foundation/program_hooks.h"
#include "platform/dos_errors.h"
#include "platform/host_open_files.h"
#include "services/file_operations.h"

namespace {

constexpr std::size_t kOkNameColumn = 15;

// A failed write gives the OK file up: its temporary file goes, the old OK file stays.
bool Check(OkFileRec& rec, int rc) {
  if (rc >= 0) return true;
  ReportOutputWriteFailure(rec.name, rc);
  rec.write_failed = true;
  rec.output_file = DosFile{};
  rec.replace->Abort();
  return false;
}

// Writes the line, which ends with its line break.
bool WriteEndedLine(OkFileRec& rec, std::string_view line) {
  const int rc = WriteFileBlock(rec.output_file, line.data(), static_cast<uint16_t>(line.size()));
  return Check(rec, rc < 0 ? rc : static_cast<std::size_t>(rc) == line.size() ? 0 : -kDosDiskFull);
}

bool WriteLine(OkFileRec& rec, const std::string& text) { return WriteEndedLine(rec, text + "\r\n"); }

bool WriteHeader(OkFileRec& rec) {
  for (const StringItemRec& file : rec.header_files)
    if (!Check(rec, AppendFileContents(rec.output_file, file.text))) return false;
  return Check(rec, AppendFileContents(rec.output_file, rec.magic_file));
}

// LONG: one line per file that stays by the move rule in list mode, is on the disk and owns its
// line, in name order. A file that goes with ADDMOVEPATH is named in its new directory.
void WriteLongLines(OkFileRec& rec, const RunContext& run) {
  std::string line;  // made in one buffer, line after line
  for (const FileEntryRec* entry : run.area_lists.name_order) {
    if (entry->is_comment || entry->size <= 0 || !entry->owns_line) continue;
    const SelectionItemRec* item = nullptr;
    if (!CheckMoveOldFile(run.settings, run.where, *entry, item, true)) continue;
    const std::string_view name = entry->file_name;
    const SelectionItemRec* moving = AddMovePathItem(run.settings, run.where, *entry, true);
    line.assign("@");
    line += name;
    if (line.size() < kOkNameColumn + 1) line.resize(kOkNameColumn + 1, ' ');
    line += ' ';
    if (moving != nullptr)
      line += AddMovePathDirectory(run.settings, run.where, *moving);
    else
      line += entry->directory.view();
    line += name;
    line += GetOkFilePasswordText(run.where, rec.passwords, name);
    line += "\r\n";
    if (!WriteEndedLine(rec, line)) return;
  }
}

}  // namespace

void WriteOkFileLines(const RunContext& run) {
  const AreaRec* area = run.where.area;
  for (OkFileRec& rec : run.config_output.ok_files) {
    if (rec.write_failed) continue;
    if (!rec.header_written) {
      rec.header_written = true;
      if (!WriteHeader(rec)) continue;
    }
    if (run.state.area_bbs_totals.file_count == 0 ||
        !ListFilterPasses(run.where, rec.filter) || (rec.hide_type_cd && IsCdArea(area)))
      continue;
    const std::string download = area != nullptr ? area->download_dir : std::string();
    switch (rec.mode) {
      case kOkModeLong:
        WriteLongLines(rec, run);
        break;
      case kOkModeShort:
        WriteLine(rec, download + GetOkFilePasswordText(run.where, rec.passwords, ""));
        break;
      case kOkModeWildcard:
        WriteLine(rec, download + "*.*" + GetOkFilePasswordText(run.where, rec.passwords, ""));
        break;
      default:
        break;
    }
  }
}

void CloseOkFiles(OkFileList& list) {
  for (OkFileRec& rec : list) {
    if (rec.write_failed || !rec.output_file.IsOpen()) continue;
    bool written = true;
    for (const StringItemRec& file : rec.footer_files)
      if (!(written = Check(rec, AppendFileContents(rec.output_file, file.text)))) break;
    if (!written) continue;
    if (!Check(rec, CloseFileChecked(rec.output_file))) continue;
    // The OK file takes its name once its bytes are on the disk (the commit queue); the run
    // ends only after that. A failure leaves the old OK file and fails the run.
    const std::string temp = rec.temp_name, name = rec.name;
    if (!Check(rec, rec.replace->CommitInOrder([temp, name](int result, bool on_disk) {
          if (result == 0) return;
          if (on_disk)
            LogLine('!', "Can't rename " + temp + " to " + name + ", Rc: " + std::to_string(-result));
          else
            ReportOutputWriteFailure(name, result);
          OutputWriteFailed() = true;
        })))
      continue;
    rec.in_place = true;
  }
}
