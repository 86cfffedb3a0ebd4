/*
 * Builds the announce index by reading the area file twice. The first pass counts the areas and
 * measures the longest names, which the second needs for its progress bar and column width. The
 * second gathers each area's settings and, when the area closes, reads its file list and turns the
 * entry lines into records of name and time. The records of all areas collect in one list, which
 * is sorted and written after the last area. A structural error in the area file or a failed write
 * halts the run, while an unusable list line is logged and skipped.
 */
#include "kordex/index_builder.h"

#include <chrono>
#include <cstdio>

#include "config/area_file.h"
#include "config/config_levels.h"
#include "console/console_windows.h"
#include "console/run_display.h"
#include "console/status_windows.h"
#include "filebase/list_block_reader.h"
#include "foundation/dates.h"
#include "foundation/dos_files.h"
#include "foundation/entry_file_name.h"
#include "foundation/line_breaks.h"
#include "foundation/line_reader.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_words.h"
#include "kordex/download_dir_list.h"
#include "kordex/kordex_state.h"
#include "platform/dir_cache.h"
#include "platform/dos_wildcard.h"

namespace {

const std::string kAreaCaption = "\x7F Reading areafile: ";
constexpr std::size_t kMaxAreaName = 50;
constexpr std::size_t kMaxDescription = 70;
constexpr std::size_t kMaxNameWidth = 50;
constexpr std::size_t kProcessingLineWidth = 84;
// Lines of a list between two updates of the reading progress bar.
constexpr uint32_t kProgressEvery = 512;

// ---- area file ----

struct AreaPass {
  AreaPass(IndexBuild& index_build, bool second_pass)
      : build(index_build), cfg(index_build.cfg), second(second_pass) {}
  IndexBuild& build;
  const Settings& cfg;
  bool second = false;
  // Number of divisions open now; it must be back at 0 when the second pass ends.
  int depth = 0;
  std::string path;  // division path
  bool in_area = false;
  IndexAreaRec area;
  // Set by a bare END. The read loop then closes the current level and clears the flag, so an
  // including file goes on behind its INCLUDE line.
  bool end_of_file = false;
  ConfigLevelStackRec levels;  // the area file and the files it includes
};

// A relative name is joined to the directory of the main area file, not of the file that includes
// it. With the main file C:\TB\AREAS.CTL, SUB.CTL becomes C:\TB\SUB.CTL at any nesting depth; a
// name with a colon or a leading separator stays as it is.
std::string AreaIncludePath(const Settings& cfg, const std::string& name) {
  if (name.find(':') != std::string::npos || (!name.empty() && (name[0] == '\\' || name[0] == '/')))
    return name;
  const std::string& main = cfg.area_file_path;
  std::size_t cut = main.find_last_of("\\/");
  return cut == std::string::npos ? name : CutText(main.substr(0, cut + 1) + name);
}

// The second pass reads quietly: no caption and no restart of the reading progress bar.
struct QuietLevels {
  HeadlessDisplay headless;
  RunDisplay* saved = &Display();
  // The member initialiser has stored the current display before this body replaces it, so the
  // destructor can put it back whether or not anything was swapped.
  explicit QuietLevels(bool quiet) {
    if (quiet) SetDisplay(&headless);
  }
  ~QuietLevels() { SetDisplay(saved); }
};

// Nested names are joined with dots: GAMES followed by DOS gives GAMES.DOS. Both passes come
// through here, but the width is needed by the second, so the first has to see every division
// beforehand.
void DivisionBegin(AreaPass& p, const std::string& name) {
  p.path = CutText(p.depth == 0 ? name : p.path + "." + name);
  ++p.depth;
  IndexCounters& c = p.build.counters;
  if (p.path.size() > c.longest_division) c.longest_division = p.path.size();
}

// Cuts the path at its last dot, so GAMES.DOS goes back to GAMES, and a path without a dot becomes
// empty. An end without an open division halts the run, which the first pass already detects.
void DivisionEnd(AreaPass& p) {
  if (--p.depth < 0) HaltRun(ExitCode::kDivisionEndWithoutBegin);
  std::size_t dot = p.path.rfind('.');
  p.path.resize(dot == std::string::npos ? 0 : dot);
  while (!p.path.empty() && p.path.back() == '.') p.path.pop_back();
}

std::string UpperDirValue(const Settings& cfg, const std::string& value) {
  return CutText(ApplyAreaHomeDir(value, cfg.use_bbs_home_dir, cfg.area_file_dir));
}

// Handles a line inside an area. The settings are merely collected, and the area is processed at
// its END line, so their order within the area does not matter. The first pass looks for END alone
// and reads no values; other unknown words are ignored in both passes.
void AreaLine(AreaPass& p, const std::string& word, const std::string& line, int& pos) {
  if (word == "END") {
    std::string what = CutWordUpper(line, pos);
    if (what != "AREA" && what != "FILEAREA") HaltRun(ExitCode::kUnsupportedKeyword);
    p.in_area = false;
    if (p.second) ProcessIndexArea(p.build, p.area);
    return;
  }
  if (!p.second) return;
  IndexAreaRec& a = p.area;
  if (word == "DOWNLOAD") {
    // The test for an empty value works on a copy of the position, so `pos` still stands in front
    // of the directory when it is read for real.
    int probe = pos;
    // No directory given: the area is left out, as Tabulon leaves it out.
    a.download_dir = CutWord(line, probe).empty() ? std::string()
                                                  : UpperDirValue(p.cfg, CutDirWord(line, pos));
  } else if (word == "FILELIST") {
    std::string value = CutWordUpper(line, pos);
    a.file_list = value.empty() ? std::string() : UpperDirValue(p.cfg, value);
  } else if (word == "TYPE") {
    // DATELIST may stand anywhere among the words; the others have no effect here.
    for (std::string w = CutWordUpper(line, pos); !w.empty(); w = CutWordUpper(line, pos))
      if (w == "DATELIST") a.datelist = true;
  } else if (word == "FILEINFO" || word == "DESC") {
    a.description = CutText(CutRest(line, pos), kMaxDescription);
  }
}

// While an area is open its lines all go to AreaLine, so INCLUDE and the division keywords take
// effect only between areas.
void AreaFileLine(AreaPass& p, const std::string& line) {
  int pos = 1;
  std::string word = CutWordUpper(line, pos);
  if (p.in_area) {
    AreaLine(p, word, line, pos);
    return;
  }
  IndexCounters& c = p.build.counters;
  if (word == "INCLUDE") {
    // An included file's lines are counted on from the including line: the number is no line
    // of one file, so no file is named beside it.
    OpenConfigLevel(p.levels, kAreaCaption, AreaIncludePath(p.cfg, CutWordUpper(line, pos)));
    Run().current_line_file.clear();
  } else if (word == "FILEDIVISIONBEGIN") {
    // Division and area names keep their case, as Tabulon shows them.
    DivisionBegin(p, CutWord(line, pos));
  } else if (word == "FILEDIVISIONEND") {
    DivisionEnd(p);
  } else if (word == "AREA" || word == "FILEAREA") {
    std::string name = CutWord(line, pos);
    // The dot lets division path and area name be joined directly: GAMES.DOS and .Action give
    // GAMES.DOS.Action. It is added before the cut, so it counts towards the 50 characters.
    if (p.depth > 0) name = "." + name;
    name = CutText(name, kMaxAreaName);
    p.in_area = true;
    if (!p.second) {
      ++c.areas_counted;
      if (name.size() > c.longest_area_name) c.longest_area_name = name.size();
    } else {
      ++c.areas_processed;
      // Starting from an empty record keeps a directory, list name or DATELIST mark of the
      // previous area from carrying over.
      p.area = IndexAreaRec{};
      p.area.division_path = p.path;
      p.area.name = name;
    }
  } else if (word == "END") {
    // Outside an area END must stand alone; with any word behind it the run halts.
    if (!CutWordUpper(line, pos).empty()) HaltRun(ExitCode::kUnsupportedKeyword);
    p.end_of_file = true;
  }
}

// Reads the area file and its includes as one stream. An INCLUDE line opens a level on top, so the
// next round reads from that file; when it ends its level is closed and reading resumes in the
// file below, until no level is left.
void ReadAreaFilePass(IndexBuild& build, bool second) {
  const Settings& cfg = build.cfg;
  QuietLevels quiet(second);
  AreaPass p(build, second);
  Run().current_line_no = 0;
  OpenConfigLevel(p.levels, kAreaCaption, cfg.area_file_path);
  std::string line;
  while (p.levels.depth > 0) {
    ConfigLevelRec& level = TopConfigLevel(p.levels);
    // The flag is tested first, so nothing behind a bare END is read.
    if (p.end_of_file ||
        ReadLevelLine(p.levels, line, kAreaFileComment, Run().current_line_no) != 0) {
      p.end_of_file = false;
      CloseConfigLevel(p.levels, kAreaCaption);
      continue;
    }
    // The level is used before the line is handled, because an INCLUDE line puts another level on
    // top.
    Display().UpdateProgress(level.read_position, static_cast<uint32_t>(level.file_size), StatusWindow::kLeft);
    Run().error_context_text = line;
    AreaFileLine(p, line);
  }
  // The error is the file's end, not its last line.
  Run().current_line_no = 0;
  // Unclosed divisions are checked in the second pass alone. That halt comes after areas have been
  // processed but before WriteIndex, so the existing index stays untouched.
  if (!second) return;
  if (p.depth > 0) HaltRun(ExitCode::kDivisionNotClosed);
  // An area still open when the area file ends is indexed all the same: Tabulon keeps it, and
  // its files must not look new to Tabulon's announce check on every run.
  if (p.in_area) ProcessIndexArea(build, p.area);
}

// ---- one area ----

struct AreaReading {
  IndexBuild& build;
  const Settings& cfg;
  const IndexAreaRec& area;
  std::string full_name;  // division path + area name
  // Records accepted from this area; duplicates that were refused are not counted.
  uint32_t added = 0;
};

void LogEntry(const AreaReading& r, const char* what, const std::string& name,
              const char* tail) {
  LogLine('*', std::string(what) + " (" + name + ") in area " + r.full_name + tail);
}

// With the duplicate check requested, a record is refused when name and time both equal an earlier
// one from any area. The same name with another time is kept.
void AddRecord(AreaReading& r, const AnnounceIndexRec& rec) {
  if (!r.build.records.Add(rec, r.build.kordex.dupe_check_requested)) {
    LogEntry(r, "Duplicate entry", std::string(IndexRecName(rec)), " ignored");
    return;
  }
  ++r.added;
}

// The time of the file at a path (no wildcards); false when there is none.
bool FileTimeAt(const std::string& path, uint16_t creation_date_flag, uint32_t& time) {
  // A pattern would deliver the time of whichever file matched first, so it counts as not found.
  // `time` is changed only when a file was found.
  if (HasDosWildcards(path)) return false;
  FileSearchRec search;
  int result = StartFileSearch(search, path, kAttrReadOnly | kAttrArchive | creation_date_flag);
  bool found = result == 0;
  if (found) time = IndexTimeOfStamp(search.stamp);
  EndFileSearch(search);
  return found;
}

// Claims every matching file that no earlier line has claimed, so a file listed by its own name
// before the pattern is not added twice. A pattern that matches nothing adds nothing and logs
// nothing.
void ExpandWildcard(AreaReading& r, const std::string& pattern) {
  for (DirFileRec& file : r.build.dir.files) {
    if (!file.unmatched) continue;
    std::string mask = pattern;
    if (!MatchWildcard(mask, file.name, true)) continue;
    file.unmatched = false;
    AddRecord(r, MakeIndexRec(file.name, file.time));
  }
}

// One entry line whose name `token` (upper case, at most 8.3, maybe with a directory) was
// recognised.
void IndexEntryLine(AreaReading& r, const std::string& line, const std::string& token) {
  std::size_t cut = token.find_last_of("\\:");
  std::string leaf = cut == std::string::npos ? token : token.substr(cut + 1);
  std::string dir = cut == std::string::npos ? std::string() : token.substr(0, cut + 1);
  const IndexAreaRec& a = r.area;
  uint32_t time = 0;
  // This case must come first: a DATELIST area has its times in the list itself, and its directory
  // was never scanned, so the lookups below would find nothing.
  if (a.datelist) {
    if (ParseDatelistDate(line, time) != 1) {
      LogEntry(r, "Datelist entry", leaf, " with bad date/size value");
      return;
    }
    AddRecord(r, MakeIndexRec(leaf, time));
    return;
  }
  if (!dir.empty()) {
    std::string path = HasDriveSpec(token) ? token : a.download_dir + token;
    if (!FileTimeAt(path, r.cfg.creation_date_flag, time)) {
      LogEntry(r, "Offline entry", token, " ignored");
      return;
    }
    AddRecord(r, MakeIndexRec(leaf, time));
    return;
  }
  if (leaf.find_first_of("?*") != std::string::npos) {
    ExpandWildcard(r, leaf);
    return;
  }
  // Claiming the file makes a second line with this name miss here and reach the duplicate test
  // below.
  if (DirFileRec* file = r.build.dir.FindUnmatched(leaf)) {
    file->unmatched = false;
    AddRecord(r, MakeIndexRec(leaf, file->time));
    return;
  }
  // A file that is there but was claimed by an earlier line is named twice.
  if (!r.build.dir.Empty() && FileExists(a.download_dir + leaf))
    LogEntry(r, "Duplicate entry", leaf, " ignored");
  else
    LogEntry(r, "Offline entry", leaf, " ignored");
}

// Separates entry lines from the text around them. `follow` remembers what the last parsed line
// was, so that its continuation lines are skipped before the parser sees them.
void ReadListLines(AreaReading& r, ListBlockReader& reader) {
  enum class Follow { kNone, kComment, kEntry } follow = Follow::kNone;
  bool non_entry = true;
  std::string text, token;
  uint32_t lines = 0;
  while (reader.NextLine(text)) {
    if (++lines % kProgressEvery == 0)
      UpdateProgressBar(reader.ProgressDone(), reader.ProgressTotal(), kProgressSlot);
    char first = text.empty() ? '\r' : text[0];
    if (first == '\t') first = ' ';  // a TAB indents like a blank
    // After a comment, lines starting with a dash or blank and empty lines still belong to it.
    // After an entry, only lines starting with a blank or a plus sign do; an empty line goes to
    // the parser.
    if (follow == Follow::kComment && (first == '-' || first == ' ' || first == '\r')) continue;
    if (follow == Follow::kEntry && (first == ' ' || first == '+')) continue;
    text += '\r';
    int result = ParseEntryFileName(text, token, non_entry);
    if (result == 1 && token.empty()) {
      follow = Follow::kComment;
      continue;
    }
    if (result == 0) {
      follow = Follow::kNone;
      continue;
    }
    // Set before the name is checked, so the description lines of a refused entry are skipped with
    // it.
    follow = Follow::kEntry;
    // The length limit applies to the leaf alone, as a directory in front of it never reaches the
    // index.
    std::size_t cut = token.find_last_of("\\:");
    std::size_t leaf_size = cut == std::string::npos ? token.size() : token.size() - cut - 1;
    if (result < 0 || leaf_size > kIndexNameSize) {
      // A name that does not fit the index is left out, never cut.
      LogEntry(r, "Bad filename", token, " ignored");
      continue;
    }
    IndexEntryLine(r, text, token);
  }
  // A list of fewer than 512 lines gets its only progress update here.
  UpdateProgressBar(reader.ProgressTotal(), reader.ProgressTotal(), kProgressSlot);
}

std::string ProcessingLine(const AreaReading& r, const std::string& list) {
  const IndexCounters& c = r.build.counters;
  // The name column is as wide as the longest division and area name together, at most 50. With
  // GAMES.DOS (9) and .Action (7) as the longest, shorter names are padded to 16; a name beyond
  // the width is not cut.
  std::size_t width = std::min(kMaxNameWidth, c.longest_division + c.longest_area_name);
  std::string name = r.full_name;
  if (name.size() < width) name.append(width - name.size(), ' ');
  std::string dir, file, ext;
  SplitFileName(list, dir, file, ext);
  std::string line = "\x7F Processing [\x7F\xED" + name + "\xED\x7F]\x7F " + dir + " \x7F";
  if (line.size() < kProcessingLineWidth) line.append(kProcessingLineWidth - line.size(), '.');
  return line;
}

void ShowIndexProgress(uint32_t done, uint32_t total) {
  UpdateProgressBar(done, total, kProgressSlot);
}

void SelectIfOpen(int window) {
  if (window >= 0) SelectWindow(window);
}

// A number between two highlight toggles.
std::string Highlighted(uint32_t n) {
  std::string text(1, '~');
  text += std::to_string(n);
  text += '~';
  return text;
}

void ShowStatisticsCounts(const IndexBuild& build) {
  const KordexState& k = build.kordex;
  // A negative number means the window is not open. Otherwise the window selected before is
  // selected again at the end, so the caller's output goes on where it was.
  if (k.statistics_window < 0) return;
  int previous = CurrentWindowNumber();
  const IndexCounters& c = build.counters;
  SelectWindow(k.statistics_window);
  ClearWindow();
  WriteAt(1, 0, "\x03" + std::string(30, '\xCD'));
  WriteAt(3, 1, "Areas:");
  WriteAt(9, 1, Highlighted(c.areas_processed));
  WriteAt(22, 1, "Files:");
  WriteAt(28, 1, Highlighted(c.total_entries));
  SelectIfOpen(previous);
}

// The temporary file is created first, so a path that cannot be written halts the run before the
// sorting. Sort must precede Write, which takes the records as they stand, and Commit comes last,
// so a halt at any earlier step leaves the old index in place.
void WriteIndex(IndexBuild& build) {
  const std::string& path = build.cfg.announce_index_path;
  const IndexCounters& c = build.counters;
  Run().current_line_no = 0;
  IndexFileWriter writer;
  if (writer.Create(path) < 0) {
    Run().error_context_text = path;
    HaltRun(ExitCode::kCannotCreate);
  }
  ShowStatisticsCounts(build);
  LogLine('&', "Write " + std::to_string(c.total_entries) + " sorted entrys to index");
  WriteStdOut("\r\n\x7F Writing index: \x7F" + path);
  StartProgressBar("", "WR", kProgressSlot);
  build.records.Sort();
  if (writer.Write(build.records, ShowIndexProgress) < 0 || writer.Close() < 0) {
    Run().error_context_text = path;
    HaltRun(ExitCode::kDiskWrite);
  }
  if (writer.Commit() < 0) {
    Run().error_context_text = path;
    HaltRun(ExitCode::kCannotRename);
  }
  WriteLnStdOut();
}

void ShowRunStatistics(const IndexBuild& build) {
  const IndexCounters& c = build.counters;
  const KordexState& k = build.kordex;
  // The true time elapsed, also across midnight or a change of the clock.
  int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::steady_clock::now() - k.run_start).count();
  int64_t idle = k.idle.seconds;
  // Waiting time does not count as work: 130 seconds elapsed with 10 idle give a runtime of 120,
  // and 600 entries then show as 5.00 files per second. A runtime of 0 shows the entry count
  // itself instead of dividing by it.
  int64_t runtime = elapsed - idle;
  if (runtime < 0) runtime = 0;
  char rate[48];
  double files_per_sec =
      runtime == 0 ? static_cast<double>(c.total_entries) : static_cast<double>(c.total_entries) / runtime;
  std::snprintf(rate, sizeof rate, "%.2f", files_per_sec);
  const std::string hms = FormatSeconds(runtime);
  if (k.progress_window >= 0) {
    int previous = CurrentWindowNumber();
    SelectWindow(k.progress_window);
    ClearWindow();
    WriteAt(1, 1, "\x7F\xEDRuntime: " + hms + "\x12" "Files/sec: " + rate);
    SelectIfOpen(previous);
  }
  LogLine('*', "Runtime: " + hms + "    Files/sec: " + rate);
  LogLine('*', "Active " + FormatSeconds(runtime + idle) + ", Idle " + FormatSeconds(idle));
}

}  // namespace

// Takes the date from the third word at fixed places, month, day, year: 03-15-97 is 15 March 1997.
// The separators are not examined. Returns 1 with `time` set, or 3 with `time` unchanged.
int ParseDatelistDate(std::string_view line, uint32_t& time) {
  int pos = 1;
  CutWord(line, pos);
  CutWord(line, pos);
  std::string word = CutWord(line, pos);
  // Nothing beyond the word is read: a short word is a bad date.
  if (word.size() < 8) return 3;
  auto two = [&word](std::size_t at, int& value) {
    char a = word[at], b = word[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
  };
  int month = 0, day = 0, year = 0;
  if (!two(0, month) || !two(3, day) || !two(6, year)) return 3;
  if (month < 1 || month > 12 || day < 1 || day > 31) return 3;
  DateTimeRec dt;
  // Two-digit years below 80 belong to 2000 and the rest to 1900: 79 gives 2079, 80 gives 1980.
  dt.year = static_cast<uint16_t>(year < 80 ? 2000 + year : 1900 + year);
  dt.month = static_cast<uint16_t>(month);
  dt.day = static_cast<uint16_t>(day);
  time = static_cast<uint32_t>(UnixTime32(DateTimeToUnixTime(dt)));
  return 1;
}

uint32_t ProcessIndexArea(IndexBuild& build, const IndexAreaRec& area) {
  const Settings& cfg = build.cfg;
  AreaReading r{build, cfg, area, area.division_path + area.name, 0};
  if (area.download_dir.empty()) {
    // Its list and files would otherwise be looked for in the program's own directory.
    LogLine('*', "Area " + r.full_name + " has no DOWNLOAD directory, skipped");
    return 0;
  }
  // Names are appended to the directory without a separator, here and in the scan, so
  // `download_dir` has to end with one.
  const std::string list = area.file_list.empty() ? area.download_dir + "FILES.BBS" : area.file_list;
  WriteStdOut(ProcessingLine(r, list));
  LogLine('%', "Processing area " + r.full_name);
  LogLine('#', "\xC3\xC4" "File " + list);
  LogLine('#', "\xC0\xC4" "Desc " + area.description);
  IndexCounters& c = build.counters;
  ListBlockReader reader;
  if (reader.Open(list)) {
    // Scanned only once the list has opened, so an area without a list costs no directory search.
    if (!area.datelist) ScanDownloadDirectory(area.download_dir, cfg.creation_date_flag, build.dir);
    StartProgressBar("", "RD", kProgressSlot);
    ReadListLines(r, reader);
    reader.Close();
    LogLine('%', std::to_string(r.added) + " files scanned and sorted");
    // The scan adds to whatever the list holds, so without this the next area could claim files of
    // this one.
    FreeDirectoryList(build.dir);
    // Memory follows the largest area, not the whole base.
    InvalidateDirCache();
    c.total_entries += r.added;
    UpdateProgressBar(c.areas_processed, c.areas_counted, kStatisticsSlot);
  }
  // The processing line fills its row; the count in the row's last column moves the cursor on
  // to the next row.
  WriteStdOut("\r\x12" + Highlighted(r.added));
  // An area whose list could not be opened also arrives here with 0 records and is logged as
  // empty.
  if (r.added == 0) LogLine('*', "Empty area (" + r.full_name + ")");
  return r.added;
}

void BuildAnnounceIndex(const Settings& cfg, const KordexState& kordex) {
  // One build object serves both passes, which is how the counts and widths of the first reach the
  // second.
  IndexBuild build(cfg, kordex);
  ReadAreaFilePass(build, false);
  // The areas are shown below the area file's name.
  WriteLnStdOut();
  ReadAreaFilePass(build, true);
  WriteIndex(build);
  ShowRunStatistics(build);
}
