/*
 * Carries out the DEL, MOVE, DESC and IDIZ lines of the .CTL files in the control directory. The
 * files are taken in name order; each line is split into words, its area and list entry are looked
 * up, and one handler per command changes the file on disk and records the list changes in the
 * edits of the pass. Those edits are written once a control file has been worked through, and only
 * after that succeeds is the control file deleted. In debug mode the handlers log what they would
 * do, the edits are dropped and the control file stays. The pass also carries the area name
 * translation and the last area used from one control file to the next.
 */
#include "interchange/ktx_control.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "config/config_reader_state.h"
#include "console/break_question.h"
#include "console/run_display.h"
#include "foundation/area_records.h"
#include "foundation/build_flavour.h"
#include "foundation/description_text.h"
#include "foundation/diz_work_file.h"
#include "foundation/dos_files.h"
#include "foundation/ext_attr.h"
#include "foundation/file_base_state.h"
#include "foundation/line_breaks.h"
#include "foundation/line_reader.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"
#include "interchange/list_entry_edit.h"
#include "interchange/run_program.h"
#include "platform/dos_path.h"
#include "platform/host_work_files.h"
#include "platform/link_check.h"
#include "services/file_operations.h"
#include "services/log_file.h"
#include "template/entry_writer.h"
#include "template/files_bbs_line.h"
#include "template/template_context.h"
#include "template/template_lookups.h"

namespace {

// Also keeps the size within the 16-bit count that ReadFileBlock is given.
constexpr uint32_t kMaxControlFileSize = 32767;
// Includes the closing CR LF.
constexpr std::size_t kMaxDescription = 8191;
constexpr char kHighlight1 = '\x7F';
constexpr char kHighlight2 = '\xED';
// Indexed by KtxCommand, so the order must match that enumeration; entry 0 stands for no command.
const char* const kCommandNames[] = {"", "DEL", "MOVE", "DESC", "IDIZ"};

void LoadTranslation(KtxTranslation& translation, const std::string& name) {
  LineReaderStackRec reader;
  const int32_t size = OpenLineReader(reader, name);
  // An empty translation file stops the run just as one that cannot be opened does; it merely has
  // a reader to close first.
  if (size <= 0) {
    if (size == 0) CloseLineReader(reader);
    Run().error_context_text = name;
    HaltRun(ExitCode::kConfigFileNotFound);
  }
  std::map<std::string, std::string> table;
  std::string line;
  uint32_t offset = 0;
  int32_t line_counter = 0;  // the translation file's own count, not the configuration's
  while (ReadCleanLine(reader, line, kConfigComment, offset, line_counter) == 0) {
    int pos = 0;
    std::string ktx = CutWordUpper(line, pos);
    std::string local = CutWordUpper(line, pos);
    // emplace keeps the first line when a name occurs twice; later ones are ignored.
    table.emplace(std::move(ktx), std::move(local));
  }
  CloseLineReader(reader);
  // Assigned only after the whole file is read, so a translation that is set is a complete one.
  translation = std::move(table);
}



// The command's log text and its screen form.
void ShowCommand(KtxCommand command, const std::string& file, const std::string& area,
                 const std::string& destination) {
  const std::string name = kCommandNames[command];
  std::string log = "[" + name + " " + file + " " + area;
  if (command == kKtxMove) log += " " + destination;
  WriteLogLine('-', log + "]");
  std::string screen;
  if (command == kKtxMove) {
    std::string inner = name + "~" + kHighlight2 + kHighlight1 + " " + file + kHighlight2 +
                        kHighlight1 + " " + area + " " + kHighlight2 + destination;
    // The cut to 50 counts the highlight bytes as well as the visible characters.
    screen = std::string(" ") + kHighlight1 + "[" + kHighlight1 + "~" + inner.substr(0, 50) +
             kHighlight2 + kHighlight1 + "]";
  } else {
    screen = std::string(" ") + kHighlight1 + "[" + kHighlight1 + "~" + name + "~" + kHighlight2 +
             kHighlight1 + " " + file + kHighlight2 + kHighlight1 + " " + area + kHighlight1 + "]";
  }
  Display().WriteMain("\r" + screen);
}

std::string ListFileOf(const AreaRec* area) {
  // The directory is joined as it stands and so has to end with its separator.
  return area->list_file.empty() ? area->download_dir + "FILES.BBS" : area->list_file;
}

// The part of a name in front of its last dot, and the extension behind it.
std::string BaseOf(const std::string& name, std::string& ext) {
  const std::size_t dot = name.rfind('.');
  ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  // Without a dot the position is npos, and the whole name is returned with an empty extension.
  return name.substr(0, dot);
}

// Whether the name is one of the files Tabulon keeps in an area (none of them is ever an entry
// of its list): FILES.BBS, the area's list and every file named like it (FILES.HTM, FILES.B$$
// and the other work files beside the list), the ftp index file, and the work files of a run
// (extensions $$$, B$$, H$$, $$A, $ with two digits, !!! and ###; the description store is
// !TBN!.!!!).
bool IsAreaOwnFile(const Settings& cfg, const std::string& word, const AreaRec* area,
                   const DivisionRec* division) {
  const std::string name = UpperCaseStr(word);
  std::string ext, list_ext;
  const std::string base = BaseOf(name, ext);
  if (name == "FILES.BBS") return true;
  if (area != nullptr) {
    const std::string list = UpperCaseStr(ExtractFileName(ListFileOf(area)));
    // The base name alone is enough: with the list FILES.BBS, a line naming FILES.HTM is refused
    // as well.
    if (name == list || base == BaseOf(list, list_ext)) return true;
    // The ftp index name comes from the selection item that applies to this area, so the same file
    // name may be refused in one area and accepted in another.
    const SelectionItemRec* ftp = DecidingSelectionItem(cfg.ftp_index_list, area, division);
    if (ftp != nullptr && !ftp->parameter.empty() &&
        name == UpperCaseStr(ExtractFileName(ftp->parameter)))
      return true;
  }
  if (ext == "$$$" || ext == "B$$" || ext == "H$$" || ext == "$$A" || ext == "!!!" ||
      ext == "###")
    return true;
  // Matches $00 to $99.
  return ext.size() == 3 && ext[0] == '$' && ext[1] >= '0' && ext[1] <= '9' && ext[2] >= '0' &&
         ext[2] <= '9';
}

// Logs and refuses a line whose file word names such a file of the area.
bool RefusesAreaOwnFile(const Settings& cfg, const std::string& file, const AreaRec* area,
                        const DivisionRec* division) {
  if (!IsAreaOwnFile(cfg, file, area, division)) return false;
  WriteLogLine('#', "List or work file (" + file + "), line skipped");
  return true;
}



// Run before an extraction, so that a FILE_ID.DIZ left from another archive is not taken for this
// one's, and after it, so that none is left behind.
void EraseDizFiles(const ProgramPlace& place) { RemoveWorkFile(DizWorkPath(place)); }

// The FILE_ID.DIZ an archiver left, when it is a regular file: its spelling on the disk and at
// most `limit` bytes of it (0: only whether it is there).
bool FindExtractedDiz(const ProgramPlace& place, std::string& spelling, std::size_t limit,
                      std::string& text) {
  const std::string work_file = DizWorkPath(place);
  // An archiver may write the name in another case, so the spelling on the disk is looked up and
  // handed back to the caller.
  spelling = HostNameOnDisk(work_file);
  if (spelling.empty()) return false;
  if (HostReadRegularFile(work_file, limit, text) == 0) return true;
  // Only a link gets a log line; other failures to read the file return false without one.
  if (HostIsSymbolicLink(place.dir + spelling))
    WriteLogLine('#', "FILE_ID.DIZ is a symbolic link, not taken");
  return false;
}

// Cuts a description (with its CR LF) to the room of one description, with a log line.
void LimitDescription(std::string& text, const std::string& file) {
  if (text.size() <= kMaxDescription) return;
  // Room is kept for the line break: 9000 bytes become 8189 plus CR LF, exactly the limit. If the
  // cut falls behind a CR, that byte goes too and the result is 8190.
  text.resize(kMaxDescription - 2);
  if (text.back() == '\r') text.pop_back();  // never half a line break
  text += "\r\n";
  WriteLogLine('#', "Description of " + file + " cut to " + std::to_string(kMaxDescription) +
                        " bytes");
}

// What is known of the file a command names. start and length give the entry's place in the list;
// a length of 0 means the file was found without an entry. Area and division are borrowed from the
// configuration.
struct FoundEntry {
  AreaRec* area = nullptr;
  DivisionRec* division = nullptr;
  std::string list;       // the area's list file
  std::string name;       // the name as the list gives it
  std::string path;       // the file on disk
  uint32_t start = 0;
  uint32_t length = 0;
  std::string entry_text;  // the entry's bytes when it has one (length > 0)
  uint32_t desc_col = 0;
};

// The first part of a rewritten entry: the padded name and the kept size, date and counter.
std::string BuildHead(const Settings& cfg, FoundEntry& e) {
  // Padding takes the name up to the description column; for a file without an entry this is the
  // whole head.
  std::string head = PadStr(e.name, static_cast<int>(e.desc_col), 0);
  if (e.length == 0) return head;
  const std::string& entry = e.entry_text;
  const std::size_t first_line = static_cast<std::size_t>(LengthToLineBreak(entry));
  std::size_t col = e.desc_col;
  // Size and date are looked for only in areas whose lists carry them, and only within the entry's
  // first line.
  if ((e.area->type & kAreaTypeDateList) != 0 && col < first_line) {
    int32_t size = 0;
    uint32_t stamp = 0;
    const std::size_t end = ParseSizeAndDate(entry, col, size, stamp, "");
    if (size != 0 && end > col && end <= first_line) {
      head += entry.substr(col, end - col) + "  ";
      // The counter search goes on behind the copied size and date and the two blanks.
      col = head.size();
    }
  }
  const std::string& counter = cfg.dl_counter_template;
  if (counter.size() >= 2 && col < first_line) {
    const std::size_t open = entry.find(counter.front(), col);
    if (open != std::string::npos && open < first_line) {
      std::size_t q = open + 1;
      while (q < first_line && (entry[q] == ' ' || (entry[q] >= '0' && entry[q] <= '9'))) ++q;
      // A counter is kept only if it is as long as the template and holds nothing but digits and
      // blanks between the same outer characters. With the template "[000]", "[ 12]" is kept,
      // while "[12]" and "[new]" are not.
      if (q < first_line && entry[q] == counter.back() && q - open + 1 == counter.size()) {
        head += entry.substr(open, counter.size()) + " ";
      }
    }
  }
  return head;
}

// Extracts FILE_ID.DIZ within the bounds of an import; false (logged, nothing extracted left)
// when the archiver was cut short.
bool ExtractDizWithin(const Settings& cfg, IdleTime& idle, const std::string& command,
                      const std::string& title, const std::string& path) {
  const std::string why =
      RunExtractCommand(cfg, idle, command, title, path, "FILE_ID.DIZ").cut_short;
  // An empty reason means the archiver ran within its bounds; whether it produced a FILE_ID.DIZ is
  // for FindExtractedDiz to tell.
  if (why.empty()) return true;
  EraseDizFiles(cfg.program_place);
  WriteLogLine('-', "FILE_ID.DIZ import failed: the archiver " + why);
  return false;
}

// A file that already carries extended attributes gets the new description (without its final
// line break, the form the list rewrite stores) as its .COMMENTS attribute too. The DOS
// flavour has no extended attributes.
void WriteDescriptionAttribute(const FoundEntry& e, std::string text) {
  if (kDosFlavour) return;
  const ResolvedPath file = ResolveDosPath(e.path);  // once for the three calls
  if (!FileExists(file) || !HasExtAttributes(file)) return;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // A failure here is logged and goes no further; the command still counts as done.
  const int rc = WriteCommentsEA(file, text);
  if (rc != 0)
    WriteLogLine('!', "Error writing EAs to " + ExtractFileName(e.path) + ", Rc: " +
                          std::to_string(rc));
}

// The archive's copy of the description is wrapped; wrapping may make it longer than one
// description holds, so it is cut again.
void UpdateArchiveDiz(const Settings& cfg, IdleTime& idle, const FoundEntry& e, std::string text) {
  if (cfg.ktx_desc_width > 0) {
    WrapDescriptionText(text, cfg.ktx_desc_width);
    LimitDescription(text, e.name);
  }
  EraseDizFiles(cfg.program_place);
  uint32_t stamp = 0;
  // Also yields the stamp that is put on the new FILE_ID.DIZ and, after the update, on the
  // archive, so that changing the description does not make the archive look newer.
  const ArchiverRec* archiver = DetectArchiver(cfg.archiver_list, e.path, stamp);
  if (archiver == nullptr || archiver->extract_command.empty()) return;
  if (!ExtractDizWithin(cfg, idle, archiver->extract_command, kNoTitle, e.path)) return;
  std::string spelling, nothing;
  // The extraction only serves to learn whether the archive holds a FILE_ID.DIZ and how its name
  // is spelled; the limit of 0 leaves the text unread. An archive without one does not get one.
  const bool has_diz = FindExtractedDiz(cfg.program_place, spelling, 0, nothing);
  EraseDizFiles(cfg.program_place);
  if (!has_diz || archiver->add_command.empty()) return;
  const std::string diz = cfg.program_place.dir + spelling;
  {
    // The block closes the file before the archiver is started on it. The 16-bit length is enough
    // because the text has been held to 8191 bytes.
    DosFile out;
    if (DeleteAndCreateFile(out, diz, kModeReadWrite) < 0) return;
    const int written = WriteFileBlock(out, text.data(), static_cast<uint16_t>(text.size()));
    SetOpenFileStamp(out, stamp, cfg.creation_date_flag);
    CloseFileChecked(out);
    // After a short write the archive is left as it is rather than given half a description.
    if (written != static_cast<int>(text.size())) {
      DeleteFileForce(diz);
      return;
    }
  }
  const int rc =
      RunArchiverCommand(cfg, idle, archiver->add_command, "Updating ", e.path, spelling);
  DosFile archive;
  // Done whatever the archiver returned, since it may have touched the archive even when it
  // failed.
  if (OpenExistingFile(archive, e.path, kModeReadWrite) >= 0) {
    SetOpenFileStamp(archive, stamp, cfg.creation_date_flag);
    CloseFileChecked(archive);
  }
  if (rc == 0) WriteLogLine('-', "FILE_ID.DIZ updated");
  EraseDizFiles(cfg.program_place);
}

// Erases a file of an area; false (logged) when it exists and cannot be erased.
bool EraseAreaFile(const std::string& path) {
  // A file that is already gone counts as erased, so its entry can still be taken out of the list.
  if (!FileExists(path)) return true;
  if (DeleteFileForce(path) >= 0) return true;
  WriteLogLine('!', "Can't delete " + path);
  return false;
}

bool DoDelete(const Settings& cfg, ListEdits& edits, const FoundEntry& e,
              const std::string& area_name, const std::string& file) {
  // With a delete directory the file and its entry are moved to a subdirectory named after the
  // area; without one the file is erased for good.
  if (!cfg.ktx_delete_dir.empty()) {
    const std::string subdir = AreaNameToSubdir(area_name);
    const std::string target = cfg.ktx_delete_dir + subdir;
    if (cfg.debug_mode) {
      WriteLogLine('-', "Debug mode, not done: would move " + e.path + " to " + target);
      return true;
    }
    WriteLogLine('-', "Moving to DELETEDIR");
    if (CreatePath(target, false) != 0) return false;
    return MoveFileWithEntry(edits, e.path, target + file, target + "FILES.BBS", e.list, e.start,
                             e.length, e.entry_text, e.desc_col, false) == 0;
  }
  if (cfg.debug_mode) {
    WriteLogLine('-', "Debug mode, not done: would delete " + e.path);
    return true;
  }
  // The file goes first: if it cannot be erased, its entry stays and the list still matches the
  // disk.
  if (!EraseAreaFile(e.path)) return false;
  return CutFileRange(edits, e.list, e.start, e.length, false);
}

// Where a MOVE takes the file and its entry.
struct MoveTarget {
  // kArea and kErrorDir are the kinds that let the move go ahead. For kBadName and kNowhere, dir
  // and list remain empty.
  enum Kind { kArea, kErrorDir, kSameArea, kOwnFile, kBadName, kNowhere } kind = kNowhere;
  bool cd = false;  // the destination is a CD area
  const AreaRec* area = nullptr;
  std::string dir, list;
};

MoveTarget FindMoveTarget(KtxPass& pass, const FoundEntry& e, const std::string& file,
                          const std::string& destination) {
  // Only decides and changes nothing, so DoMove and FinishInterruptedDelivery can both ask and get
  // the same answer.
  MoveTarget t;
  DivisionRec* division = nullptr;
  t.area = FindAreaByKtxName(pass, destination, &division);
  t.cd = t.area != nullptr && (t.area->type & kAreaTypeCd) != 0;
  if (t.area != nullptr && !t.cd) {
    // Two areas may share one directory; a move between them would put the file onto itself.
    if (t.area == e.area || UpperCaseStr(t.area->download_dir) == UpperCaseStr(ExtractDir(e.path)))
      t.kind = MoveTarget::kSameArea;
    else if (IsAreaOwnFile(pass.cfg, file, t.area, division))
      t.kind = MoveTarget::kOwnFile;
    else
      t.kind = MoveTarget::kArea;
    t.dir = t.area->download_dir;
    t.list = ListFileOf(t.area);
    return t;
  }
  // The kind is still kNowhere here; the cd flag lets the caller log which of the two reasons
  // applies.
  if (pass.cfg.ktx_error_dir.empty()) return t;
  const std::string subdir = AreaNameToSubdir(destination);
  if (subdir.empty()) {
    t.kind = MoveTarget::kBadName;
    return t;
  }
  t.kind = MoveTarget::kErrorDir;
  t.dir = pass.cfg.ktx_error_dir + subdir;
  t.list = t.dir + "FILES.BBS";
  return t;
}

// A MOVE to an area that is missing or a CD area goes to KTXERRORDIR; without one the file
// stays where it is, with its entry.
bool DoMove(KtxPass& pass, FoundEntry& e, const std::string& file,
            const std::string& destination) {
  const MoveTarget t = FindMoveTarget(pass, e, file, destination);
  const std::string refusal = t.cd ? "Can't write to CD-Areas, " : "Destination area missing, ";
  switch (t.kind) {
    case MoveTarget::kSameArea:
      WriteLogLine('-', "File lies in area " + destination + " already, nothing to move");
      return false;
    case MoveTarget::kOwnFile:
      WriteLogLine('#', "List or work file (" + file + "), line skipped");
      return false;
    case MoveTarget::kBadName:
      WriteLogLine('#', "Bad area name (" + destination + "), line skipped");
      return false;
    case MoveTarget::kNowhere:
      WriteLogLine('#', refusal + "line skipped");
      return false;
    case MoveTarget::kErrorDir:
      WriteLogLine('-', refusal + "moving to ERRORDIR");
      break;
    case MoveTarget::kArea:
      // The target list carries no size and date, so the description column is moved past them and
      // the blanks behind them. With column 13, a date ending at 31 and two blanks, it becomes 33.
      if ((t.area->type & kAreaTypeDateList) == 0 && e.length > 0) {
        const std::string& entry = e.entry_text;
        const std::size_t first_line = static_cast<std::size_t>(LengthToLineBreak(entry));
        if (e.desc_col < first_line) {
          int32_t size = 0;
          uint32_t stamp = 0;
          const std::size_t end = ParseSizeAndDate(entry, e.desc_col, size, stamp, "");
          if (end <= first_line) {
            std::size_t col = end;
            while (col < first_line && entry[col] == ' ') ++col;
            if (end > e.desc_col) e.desc_col = static_cast<uint32_t>(col);
          }
        }
      }
      break;
  }
  // Stands behind the target checks, so a debug run logs the same refusals as a real one.
  if (pass.cfg.debug_mode) {
    WriteLogLine('-', "Debug mode, not done: would move " + e.path + " to " + t.dir);
    return true;
  }
  if (CreatePath(t.dir, false) != 0) return false;
  return MoveFileWithEntry(pass.edits, e.path, t.dir + file, t.list, e.list, e.start, e.length,
                           e.entry_text, e.desc_col, false) == 0;
}

// A DEL or MOVE whose file is neither listed nor found in the source area, while it stands
// unlisted where the command delivers it: a run stopped between the file's move and the list
// writes. Its line goes to the target list as the command would have written it. False when
// there is nothing to finish.
bool FinishInterruptedDelivery(KtxPass& pass, const FoundEntry& e, KtxCommand command,
                               const std::string& area, const std::string& file,
                               const std::string& destination) {
  const Settings& cfg = pass.cfg;
  // A debug run must not add lines to a list.
  if (cfg.debug_mode) return false;
  std::string dir, list;
  if (command == kKtxDel) {
    if (cfg.ktx_delete_dir.empty()) return false;
    dir = cfg.ktx_delete_dir + AreaNameToSubdir(area);
    list = dir + "FILES.BBS";
  } else if (command == kKtxMove) {
    const MoveTarget t = FindMoveTarget(pass, e, file, destination);
    // Every other kind is one DoMove refuses, so no earlier run can have delivered the file there.
    if (t.kind != MoveTarget::kArea && t.kind != MoveTarget::kErrorDir) return false;
    dir = t.dir;
    list = t.list;
  } else {
    return false;
  }
  if (!FileExists(dir + file)) return false;
  uint32_t start = 0, length = 0;
  FindListEntry(pass.edits, list, dir + file, start, length);
  // The file has its line in the target list already, so that command was completed.
  if (length > 0) return false;
  WriteLogLine('-', "File " + file + " found in " + dir + " without its line, line added");
  return MoveFileWithEntry(pass.edits, e.area->download_dir + file, dir + file, list, "", 0, 0, "",
                           0, false) == 0;
}

bool DoDesc(const Settings& cfg, ListEdits& edits, IdleTime& idle, FoundEntry& e,
            std::string description) {
  // The text is cleaned before the line break is added and cut after it, so the limit applies to
  // what is really stored.
  CleanControlBytes(description);
  description += "\r\n";
  LimitDescription(description, e.name);
  // Built from the old entry, whose size, date and counter are to survive the rewrite.
  const std::string head = BuildHead(cfg, e);
  if (cfg.debug_mode) {
    WriteLogLine('-', "Debug mode, not done: would rewrite the entry of " + e.name + " in " + e.list);
    return true;
  }
  RewriteListEntry(edits, e.list, e.start, e.length, head, description, false);
  WriteDescriptionAttribute(e, description);
  // Comes last and does not affect the result: the new list entry stands even if the archive
  // cannot be updated.
  UpdateArchiveDiz(cfg, idle, e, description);
  return true;
}

// The FILE_ID.DIZ text as the list takes it: the import's cleaning and shape, then its
// continuation lines at the description column of the area's BBSHEADER template.
void PrepareDizText(const Settings& cfg, std::string& text, const FoundEntry& e) {
  CleanControlBytes(text);
  NormaliseImportedText(text);
  if (text.empty()) text = "\r\n";  // a FILE_ID.DIZ of blanks gives an empty description
  std::string picture;
  const AreaContext where{e.area, e.division};
  // The continuation column comes from the template chosen for this area, so the same FILE_ID.DIZ
  // may be indented differently elsewhere.
  const int column =
      ReadFileDescSettings(SelectTemplateForArea(cfg.bbs_header_list, where), picture).column;
  ReindentContinuationLines(text, 0, column);
  // Cut only now, because the new indents can make the text longer than what was read.
  LimitDescription(text, e.name);
}

bool DoIdiz(const Settings& cfg, ListEdits& edits, IdleTime& idle, FoundEntry& e) {
  EraseDizFiles(cfg.program_place);
  uint32_t stamp = 0;
  const ArchiverRec* archiver = DetectArchiver(cfg.archiver_list, e.path, stamp);
  // Having nothing to import is not a failure: an unknown archive type, or an archiver without an
  // extract command, leaves the entry alone and returns true.
  if (archiver == nullptr || archiver->extract_command.empty()) return true;
  if (!ExtractDizWithin(cfg, idle, archiver->extract_command, "Importing ", e.path)) return true;
  std::string spelling, text;
  if (FindExtractedDiz(cfg.program_place, spelling, kMaxDescription, text)) {
    // A FILE_ID.DIZ of 0 bytes leaves the old description in place, whereas one holding only
    // blanks replaces it with an empty one.
    if (!text.empty()) {
      PrepareDizText(cfg, text, e);
      const std::string head = BuildHead(cfg, e);
      if (cfg.debug_mode) {
        WriteLogLine('-', "Debug mode, not done: would import FILE_ID.DIZ of " + e.name);
      } else {
        RewriteListEntry(edits, e.list, e.start, e.length, head, text, false);
        WriteLogLine('-', "FILE_ID.DIZ imported");
      }
    }
  }
  EraseDizFiles(cfg.program_place);
  return true;
}

void SetAside(const std::string& path, const std::string& name) {
  // Under the new extension the file no longer matches *.CTL, so the next run does not stop at it
  // again.
  const std::string bad = ChangeExtension(path, ".BAD");
  if (RenameFileOver(path, bad) >= 0)
    WriteLogLine('!', "Control file " + name + " set aside as " + ExtractFileName(bad));
}

bool IsControlFileName(const std::string& name) {
  return IsBareDosFileName(name) && UpperCaseStr(name).ends_with(".CTL");
}

void ProcessControlFile(KtxPass& pass, const std::string& real_name, uint32_t& done_bytes,
                        uint32_t total_bytes) {
  // Reads the whole file, runs it line by line, then writes the list changes and deletes it.
  // done_bytes runs on across the control files and feeds the right-hand progress bar.
  const std::string dir = pass.cfg.ktx_control_dir;
  const std::string name = UpperCaseStr(real_name);
  const std::string path = dir + real_name;
  Display().StartProgress("", name, StatusWindow::kLeft);
  Display().WriteMain(std::string("\r ") + kHighlight1 + "Processing Ctl" + ":   " + kHighlight1 +
                         kHighlight2 + name + "\r\n");
  WriteLogLine('*', "Processing Ctlfile " + name);

  std::string buffer;
  {
    DosFile file;
    if (OpenExistingFile(file, path, kModeRead) < 0) {
      SetAside(path, name);
      HaltRun(ExitCode::kFileNotOpenForInput);
    }
    const uint32_t size = GetOpenFileSize(file);
    if (size > kMaxControlFileSize) {
      // The open file is let go before it is renamed.
      file = DosFile();
      SetAside(path, name);
      HaltRun(ExitCode::kControlFileTooLarge);
    }
    buffer.resize(size);
    // An empty control file needs no read; it has no lines to run and ends up deleted like a
    // finished one.
    const int got = size == 0 ? 0 : ReadFileBlock(file, buffer.data(), static_cast<uint16_t>(size));
    if (got != static_cast<int>(size)) {
      file = DosFile();
      SetAside(path, name);
      HaltRun(ExitCode::kFileRead);
    }
  }

  // A break or an error while the lines run still writes the list changes of the files
  // already moved or erased.
  struct FlushOnUnwind {
    ListEdits& edits;
    bool debug_mode;
    ~FlushOnUnwind() {
      // Acts only while an exception is unwinding the stack; on the normal path the edits are
      // written or dropped further down.
      if (std::uncaught_exceptions() > 0 && !debug_mode) FlushListEdits(edits);
    }
  } flush_on_unwind{pass.edits, pass.cfg.debug_mode};
  const uint32_t size = static_cast<uint32_t>(buffer.size());
  uint32_t pos = 0;
  while (pos < size) {
    // Asked between lines, so a break does not split a command.
    CheckBreak();
    const uint32_t line_start = pos;
    const std::string word = NextControlWord(buffer, pos, size);
    KtxCommand command = kKtxNone;
    // Index 0 is not tried, so a blank line or an unknown word leaves the command at kKtxNone and
    // is passed over without a log line.
    for (int k = 4; k >= 1; --k)
      if (word == kCommandNames[k]) command = static_cast<KtxCommand>(k);
    std::string file, area, argument;
    if (command != kKtxNone) {
      // Words missing at the end of the line come back empty, as NextControlWord does not cross a
      // line break.
      file = NextControlWord(buffer, pos, size);
      area = NextControlWord(buffer, pos, size);
      if (command == kKtxMove) argument = NextControlWord(buffer, pos, size);
      if (command == kKtxDesc) {
        const std::string_view rest(buffer.data() + pos, size - pos);
        const std::string_view line = rest.substr(0, static_cast<std::size_t>(LengthToLineBreak(rest)));
        // The text runs from the first to the last quote, so quotes inside it survive: "A "big"
        // tool" gives A "big" tool. Without any quote the argument stays empty, and the entry gets
        // an empty description.
        const std::size_t first = line.find('"');
        const std::size_t last = line.rfind('"');
        if (first != std::string_view::npos && last > first)
          argument = std::string(line.substr(first + 1, last - first - 1));
        else if (first != std::string_view::npos)
          argument = std::string(line.substr(first + 1));  // one quote: the text behind it
      }
    }
    // Counted from the start of the line, not from the last word read, so surplus words are
    // skipped and each pass moves on by one whole line.
    const int next = NextLineOffset(std::string_view(buffer).substr(line_start));
    pos = next < 0 ? size : line_start + static_cast<uint32_t>(next);
    Display().UpdateProgress(pos, size, StatusWindow::kLeft);
    if (command != kKtxNone) {
      if (!IsBareDosFileName(file)) {
        WriteLogLine('#', "Bad file name (" + file + "), line skipped");
      } else {
        ExecuteKtxCommand(pass, area, file, argument, command);
      }
    }
    done_bytes += pos - line_start;
    Display().UpdateProgress(done_bytes, total_bytes, StatusWindow::kRight);
  }

  uint32_t start = 0, length = 0;
  // If the control directory has a list of its own, the control file's line there is taken out
  // together with the other edits.
  if (FileExists(dir + "FILES.BBS") &&
      !FindListEntry(pass.edits, dir + "FILES.BBS", dir + name, start, length).empty())
    CutFileRange(pass.edits, dir + "FILES.BBS", start, length, false);

  // The edits are written before the control file is deleted; the other way round, a failed write
  // would lose the commands for good.
  if (pass.cfg.debug_mode) {
    DropListEdits(pass.edits);
    WriteLogLine('-', "Debug mode, not done: control file " + name + " stays");
  } else if (FlushListEdits(pass.edits) != 0) {
    // The next run carries the file out again: what this one did is found done, the rest is
    // finished then.
    WriteLogLine('!', "Control file " + name + " stays for the next run");
  } else {
    DeleteFileForce(path);
  }
  Display().ShowFreeMemory();
}

}  // namespace

// Returns the next word in upper case and moves the position past it and the blanks behind it, but
// not past the line end. From "DEL  FOO.ZIP" it returns DEL and leaves the position at 5. A line
// that begins with a blank yields an empty first word.
std::string NextControlWord(std::string_view buffer, uint32_t& position, uint32_t size) {
  if (position >= size || position >= buffer.size()) return {};
  const std::string_view rest = buffer.substr(position, size - position);
  const std::string_view line = rest.substr(0, static_cast<std::size_t>(LengthToLineBreak(rest)));
  std::size_t end = line.find(' ');
  if (end == std::string_view::npos) end = line.size();
  std::string word = UpperCaseStr(line.substr(0, end));
  std::size_t p = end;
  while (p < line.size() && line[p] == ' ') ++p;
  position += static_cast<uint32_t>(p);
  return word;
}

bool IsBareDosFileName(std::string_view word) {
  // Accepts a plain 8.3 name without wildcards, drive or directory, so that the name can be
  // appended to an area's directory without leading out of it. FOO. with an empty extension
  // passes; A.B.C fails on its second dot.
  if (word.empty() || word == "." || word == "..") return false;
  const std::size_t dot = word.find('.');
  const std::string_view base = word.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : word.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (char c : word.substr(0, dot)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        c == '.' || c == '"')
      return false;
  }
  for (char c : ext) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        c == '.' || c == '"')
      return false;
  }
  return true;
}

bool KtxAreaNameMatches(KtxTranslation& translation, const std::string& translation_file,
                        const std::string& ktx_name, const std::string& full_tag) {
  // Without a translation file, a name has to equal the area's full tag, case included.
  if (translation_file.empty()) return ktx_name == full_tag;
  // Loaded at the first comparison that needs it and kept in the pass, so a run without area
  // lookups does not read the file.
  if (!translation) LoadTranslation(translation, translation_file);
  const auto it = translation->find(ktx_name);
  // A name missing from the table stands for itself. A name that is listed matches only its
  // translation, even if an area bears the name itself.
  if (it == translation->end()) return ktx_name == full_tag;
  return it->second == full_tag;
}

std::string AreaFullTagOf(const DivisionRec* division, const AreaRec* area) {
  if (area == nullptr) return {};
  if (division == nullptr || division->tag.empty()) return area->tag;
  // Division MAIN and area NEWS give MAIN.NEWS.
  return division->tag + "." + area->tag;
}

AreaRec* FindAreaByKtxName(KtxPass& pass, const std::string& name,
                           DivisionRec** division_out) {
  // The first match in configuration order wins. When none matches, division_out is left as the
  // caller set it.
  for (DivisionRec* d = pass.divisions; d; d = d->next)
    for (AreaRec* a = d->areas; a; a = a->next)
      if (KtxAreaNameMatches(pass.translation, pass.cfg.ktx_area_trans_file, name,
                             AreaFullTagOf(d, a))) {
        if (division_out) *division_out = d;
        return a;
      }
  return nullptr;
}

std::string AreaNameToSubdir(const std::string& name) {
  // MAIN.NEWS becomes MAIN\NEWS\, ready to be appended to a directory. An empty result means the
  // name cannot be used.
  if (name.empty()) return "\\";
  std::string out;
  std::size_t piece = 0;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '.') {
      // An empty piece, as in A..B or .A, is refused; the check after the loop does the same for a
      // trailing dot.
      if (piece == 0) return {};
      out += '\\';
      piece = 0;
      continue;
    }
    if (u < 0x20 || u == 0x7F || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?')
      return {};
    out += c;
    ++piece;
  }
  if (piece == 0) return {};
  return out + "\\";
}

void WrapDescriptionText(std::string& text, int32_t columns) {
  static const char* const kTokens[] = {". ", ", ", " ", "-", "!", "?", ":", ";", ")"};
  // A width of 0 or less means no wrapping.
  if (columns <= 0) return;
  const std::size_t width = static_cast<std::size_t>(columns);
  std::size_t pos = 0;
  // Each pass completes one line starting at pos. With width 10, "hello world again" is cut after
  // "hello " and then after "world "; the 5 characters left over need no cut.
  while (text.size() - pos > width) {
    std::size_t cut = 0;
    for (const char* token : kTokens) {
      const std::string_view t(token);
      std::size_t at = text.find(t, pos);
      std::size_t last_end = 0;
      // The token has to begin inside the window but may end one character beyond it, so a line
      // can keep its trailing blank.
      while (at != std::string::npos && at < pos + width) {
        last_end = at + t.size();
        at = text.find(t, at + 1);
      }
      // The furthest break wins, whatever the order of the tokens.
      cut = std::max(cut, last_end);
    }
    // A line break inside the window ends the line there.
    const std::size_t brk = text.find_first_of("\r\n", pos);
    if (brk != std::string::npos && brk <= pos + width) {
      const int next = NextLineOffset(std::string_view(text).substr(pos));
      pos += static_cast<std::size_t>(next);
      continue;
    }
    // A word longer than the width offers no break and is cut at the width.
    if (cut <= pos) cut = pos + width;
    text.insert(cut, "\r\n");
    pos = cut + 2;
    std::size_t blanks = 0;
    while (pos + blanks < text.size() && text[pos + blanks] == ' ') ++blanks;
    // Blanks left at the cut would otherwise indent the new line.
    text.erase(pos, blanks);
  }
}

bool ExecuteKtxCommand(KtxPass& pass, const std::string& area, const std::string& file,
                       const std::string& argument, KtxCommand command) {
  const Settings& cfg = pass.cfg;
  ShowCommand(command, file, area, argument);
  // Tested here too, because this function can be called without going through ProcessControlFile.
  if (!IsBareDosFileName(file)) {
    WriteLogLine('#', "Bad file name (" + file + "), line skipped");
    return false;
  }
  FoundEntry e;
  e.area = FindAreaByKtxName(pass, area, &e.division);
  if (e.area == nullptr) {
    WriteLogLine('#', "Area (" + area + " not exist");
    return false;
  }
  // Remembers the last area a command resolved to, even if the command is refused further down;
  // ProcessKtxControlDir returns it.
  pass.place = AreaContext{e.area, e.division};
  if ((e.area->type & kAreaTypeCd) != 0) {
    WriteLogLine('#', "Can't process CD-Areas");
    return false;
  }
  // Stands before the lookup, so a command cannot move, erase or rewrite the area's own list.
  if (RefusesAreaOwnFile(cfg, file, e.area, e.division)) return false;
  e.list = ListFileOf(e.area);
  e.name = FindListEntry(pass.edits, e.list, e.area->download_dir + file, e.start, e.length,
                         &e.entry_text);
  if (e.name.empty()) {
    // Returns false even when an interrupted delivery has just been finished.
    if (!FinishInterruptedDelivery(pass, e, command, area, file, argument))
      WriteLogLine('-', "File not exist");
    return false;
  }
  // A directory in the list's own line is the sysop's; the control file gives only the name.
  std::string dir = ExtractDir(e.name);
  // Taken before dir gets its default: only a directory written in the list itself pushes the
  // description to the right.
  e.desc_col = static_cast<uint32_t>(dir.size() + kEntryNameWidth + 1);
  if (dir.empty()) dir = e.area->download_dir;
  e.path = dir + file;
  switch (command) {
    case kKtxDel: return DoDelete(cfg, pass.edits, e, area, file);
    case kKtxMove: return DoMove(pass, e, file, argument);
    case kKtxDesc: return DoDesc(cfg, pass.edits, pass.idle, e, argument);
    case kKtxIdiz: return DoIdiz(cfg, pass.edits, pass.idle, e);
    default: return false;
  }
}

std::optional<AreaContext> ProcessKtxControlDir(const Settings& cfg, DivisionRec* divisions,
                                                IdleTime& idle) {
  Run().current_line_no = 0;
  // One pass serves all control files, so the translation is loaded at most once.
  KtxPass pass{cfg, divisions, std::nullopt, idle, std::nullopt, {}};
  const std::string dir = cfg.ktx_control_dir;
  FileSearchRec search;
  int rc = StartFileSearch(search, dir + "*.CTL",
                           kAttrReadOnly | kAttrArchive | cfg.creation_date_flag);
  if (rc < 0) {
    EndFileSearch(search);
    Display().WriteMain("\r\n");
    return pass.place;
  }
  // A debug run goes ahead only with both directories configured; otherwise no control file is
  // looked at.
  if (cfg.debug_mode && (cfg.ktx_delete_dir.empty() || cfg.ktx_error_dir.empty())) {
    EndFileSearch(search);
    WriteLogLine('+', "Cfg mismatch, KTX-Ctl processing skipped");
    Display().WriteMain("\r\n");
    return pass.place;
  }
  WriteLogLine('*', "Scanning Ctldir " + dir);
  Display().WriteMain(std::string(" ") + kHighlight1 + "Scanning Ctldir" + ":  " + kHighlight1 +
                         kHighlight2 + dir + "\r\n");
  // The names are collected first, because processing deletes or renames files in the very
  // directory being searched.
  std::vector<std::string> names;
  uint32_t total = 0;
  while (rc == 0) {
    if (IsControlFileName(search.name)) {
      // Skipped files do not enter the total, so the right-hand bar is measured against the files
      // that are processed.
      total += search.size;
      names.push_back(search.name);
    } else {
      WriteLogLine('#', "Control file " + search.name + " skipped: not a DOS name");
    }
    rc = ContinueFileSearch(search);
  }
  EndFileSearch(search);
  // Makes the order independent of the directory's own; names that differ only in case keep the
  // order in which they were found.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareFileNames(UpperCaseStr(a), UpperCaseStr(b)) < 0;
  });
  uint32_t done = 0;
  for (const std::string& name : names) ProcessControlFile(pass, name, done, total);
  Display().StartProgress("", "\xEDProcessed\xED", StatusWindow::kRight);
  Display().StartProgress("    ", "", StatusWindow::kLeft);
  Display().ShowFreeMemory();
  Display().WriteMain("\r\n");
  return pass.place;
}
