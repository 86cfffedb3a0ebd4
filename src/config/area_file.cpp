#include "config/area_file.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/config_levels.h"
#include "console/run_display.h"
#include "foundation/dotted_compare.h"
#include "foundation/line_reader.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"

namespace {

const std::string kAreaFileCaption = std::string(" \x7F") + "Reading areafile: ";
// Comment characters of the area file: '%' is looked for first, then ';'.
constexpr uint16_t kAreaFileComments = '%' | (';' << 8);

// The next line of the innermost file; false at its end.
bool ReadAreaFileLine(ConfigLevelStackRec& levels, std::string& line) {
  ConfigLevelRec& level = TopConfigLevel(levels);
  uint32_t offset = 0;
  if (ReadCleanLine(levels.readers, line, kAreaFileComments, offset, Run().current_line_no) != 0)
    return false;
  level.read_position = offset;
  Display().UpdateProgress(level.read_position, static_cast<uint32_t>(level.file_size), StatusWindow::kLeft);
  return true;
}

// Closes the innermost file; false when it was the area file itself.
bool CloseAreaFileLevel(ConfigLevelStackRec& levels) {
  CloseConfigLevel(levels, kAreaFileCaption);
  return levels.depth > 0;
}

// Sorted views of the lists while the area file is read: they give the place of a new record
// by binary search, and find a division by its tag, instead of walking the lists. One reading
// builds them from the lists it starts with and keeps them in step (only AddDivision and
// AddArea change the lists then).
struct SortIndex {
  std::unordered_map<std::string, DivisionRec*> division_by_tag;
  std::vector<DivisionRec*> divisions;                             // in list order
  std::unordered_map<DivisionRec*, std::vector<AreaRec*>> areas;  // in list order
};

// Builds the division index from DivisionList.
void IndexDivisions(SortIndex& index, const AreaFileState& areas) {
  index.divisions.clear();
  index.division_by_tag.clear();
  for (DivisionRec* d = areas.division_list; d != nullptr; d = d->next) {
    index.divisions.push_back(d);
    index.division_by_tag.emplace(d->tag, d);
  }
}

// The areas of the division in list order, taken from its list the first time it is asked for.
std::vector<AreaRec*>& AreaOrder(SortIndex& index, DivisionRec& division) {
  auto [it, fresh] = index.areas.try_emplace(&division);
  if (fresh) {
    it->second.clear();
    for (AreaRec* a = division.areas; a != nullptr; a = a->next) it->second.push_back(a);
  }
  return it->second;
}

// SORTAREAFILE: 1 AREA and 3 BOTH sort the areas, 2 GROUP and 3 BOTH the divisions.
bool SortsAreas(const Settings& cfg) {
  return cfg.sort_area_file_mode == 1 || cfg.sort_area_file_mode == 3;
}
bool SortsDivisions(const Settings& cfg) {
  return cfg.sort_area_file_mode == 2 || cfg.sort_area_file_mode == 3;
}

// The place of a new record in a sorted list: in front of the first record when `tag` compares
// lower than or equal to its tag, otherwise behind the last record whose tag compares lower
// than or equal to `tag`. (So of two equal tags at the head of the list the newer comes first.)
template <typename Rec>
std::size_t InsertPlace(const std::vector<Rec*>& order, const std::string& tag) {
  if (order.empty() || CompareDotted(tag, order.front()->tag) <= 0) return 0;
  auto it = std::upper_bound(order.begin(), order.end(), tag, [](const std::string& t, Rec* r) {
    return CompareDotted(t, r->tag) < 0;
  });
  return static_cast<std::size_t>(it - order.begin());
}

// Links `rec` into the chain at `head` and into `order`: at `place` when sorting, else last.
template <typename Rec>
void LinkRecord(Rec*& head, std::vector<Rec*>& order, Rec* rec, bool sorted) {
  std::size_t place = sorted ? InsertPlace(order, rec->tag) : order.size();
  if (place == 0) {
    rec->next = head;
    head = rec;
  } else {
    Rec* prev = order[place - 1];
    rec->next = prev->next;
    prev->next = rec;
  }
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), rec);
}

// The access word: before a '/' the level, after it the flags (unchanged without a '/').
void SetAccess(std::string_view word, std::string& access, std::string& second_access) {
  std::size_t slash = word.find('/');
  if (slash == std::string_view::npos) {
    access = std::string(word);
  } else {
    access = std::string(word.substr(0, slash));
    second_access = std::string(word.substr(slash + 1));
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The directory of the main area file, up to and including its last separator.
std::string AreaFileDirPrefix(const Settings& cfg) {
  const std::string& path = cfg.area_file_path;
  std::size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// What the handlers of one reading share: the settings it follows, the records it fills and
// the stack of files it reads.
struct AreaReaderState {
  const Settings& cfg;
  AreaFileState& areas;
  ConfigLevelStackRec& levels;
  SortIndex index;  // the sorted views of the records, kept in step by AddDivision and AddArea
};

// The division of that tag (upper-cased), created when it does not exist yet, pushed on the
// stack of open divisions, linked in dotted order when `sorted`. A duplicate tag is logged and
// reuses the division.
DivisionRec* AddDivision(AreaFileState& af, SortIndex& index, std::string_view tag,
                         uint16_t depth, bool sorted) {
  std::string upper = CutText(UpperCaseStr(tag));
  auto found = index.division_by_tag.find(upper);
  DivisionRec* division;
  if (found != index.division_by_tag.end()) {
    LogLine(':', "Duplicate group: " + upper);
    division = found->second;
  } else {
    division = NewDivisionRec(af);
    division->tag = upper;
    division->depth = depth;
    LinkRecord(af.division_list, index.divisions, division, sorted);
    index.division_by_tag.emplace(upper, division);
  }
  af.division_stack.push_back(division);
  return division;
}

// A new area of that name (upper-cased) in the division: appended, or inserted in dotted order
// when `sorted` (SORTAREAFILE); equal names keep their file order.
AreaRec* AddArea(AreaFileState& af, SortIndex& index, DivisionRec& division,
                 std::string_view name, bool sorted) {
  AreaRec* area = NewAreaRec(af);
  area->tag = CutText(UpperCaseStr(name));
  LinkRecord(division.areas, AreaOrder(index, division), area, sorted);
  ++af.area_count;
  return area;
}

void BeginDivision(AreaReaderState& reader, const std::string& line, int& pos) {
  auto& af = reader.areas;
  ++af.division_depth;
  std::string tag = CutWord(line, pos);
  if (af.division_depth >= 2 && af.current_division != nullptr)
    tag = af.current_division->tag + "." + tag;
  af.current_division =
      AddDivision(af, reader.index, tag, af.division_depth, SortsDivisions(reader.cfg));
  std::string access = CutWordUpper(line, pos);
  SetAccess(access, af.current_division->access, af.current_division->second_access);
  CutWord(line, pos);
  af.current_division->title = CutText(CutRest(line, pos));
}

void EndDivision(AreaFileState& af) {
  if (af.division_depth == 0) HaltRun(ExitCode::kDivisionEndWithoutBegin);
  --af.division_depth;
  if (!af.division_stack.empty()) af.division_stack.pop_back();
  if (af.division_depth > 0 && !af.division_stack.empty())
    af.current_division = af.division_stack.back();
}

void BeginArea(AreaReaderState& reader, const std::string& line, int& pos) {
  auto& af = reader.areas;
  const bool sorted = SortsAreas(reader.cfg);
  std::string name = CutWord(line, pos);
  std::size_t qualified;
  if (af.division_depth > 0 && af.current_division != nullptr) {
    af.current_area = AddArea(af, reader.index, *af.current_division, name, sorted);
    qualified = af.current_division->tag.size() + 1 + name.size();
  } else {
    if (af.default_division == nullptr) af.default_division = NewDivisionRec(af);
    af.current_area = AddArea(af, reader.index, *af.default_division, name, sorted);
    qualified = name.size();
  }
  af.area_name_width = static_cast<uint16_t>(std::max<std::size_t>(af.area_name_width, qualified));
  af.in_area = true;
}

// The words of an area's TYPE line and their bits; other words add nothing.
struct AreaTypeWord {
  const char* word;
  uint8_t bit;
};
constexpr AreaTypeWord kAreaTypeWords[] = {
    {"DATELIST", kAreaTypeDateList}, {"CD", kAreaTypeCd}, {"SLOW", kAreaTypeSlow}};

// The keywords of a line inside an area, each with the rest of its line from `pos` on; any
// other word is passed over.
struct AreaKeyword {
  const char* word;
  void (*handler)(AreaReaderState& reader, AreaRec& area, const std::string& line, int& pos);
};

void AreaAccess(AreaReaderState&, AreaRec& area, const std::string& line, int& pos) {
  SetAccess(CutWordUpper(line, pos), area.access, area.second_access);
}
void AreaDescription(AreaReaderState&, AreaRec& area, const std::string& line, int& pos) {
  area.description = CutText(CutRest(line, pos));
}

const AreaKeyword kAreaKeywords[] = {
    {"ACCESS", AreaAccess},
    {"FILEACCESS", AreaAccess},
    {"ACS", AreaAccess},
    {"DOWNLOAD", [](AreaReaderState& reader, AreaRec& area, const std::string& line, int& pos) {
       const Settings& cfg = reader.cfg;
       int probe = pos;
       if (CutWord(line, probe).empty()) {
         area.download_dir.clear();  // no directory given: the area is left out at the end
       } else {
         area.download_dir = CutText(ApplyAreaHomeDir(
             CutDirWord(line, pos), cfg.use_bbs_home_dir, cfg.area_file_dir));
       }
     }},
    {"FILELIST", [](AreaReaderState& reader, AreaRec& area, const std::string& line, int& pos) {
       const Settings& cfg = reader.cfg;
       std::string file = CutWordUpper(line, pos);
       // No name: the default list of the download directory (never the area file's directory).
       area.list_file = file.empty() ? std::string()
                                     : CutText(ApplyAreaHomeDir(file, cfg.use_bbs_home_dir,
                                                                cfg.area_file_dir));
     }},
    {"FILEINFO", AreaDescription},
    {"DESC", AreaDescription},
    {"TYPE", [](AreaReaderState&, AreaRec& area, const std::string& line, int& pos) {
       uint8_t bits = 0;
       for (std::string w = CutWordUpper(line, pos); !w.empty(); w = CutWordUpper(line, pos))
         for (const AreaTypeWord& type : kAreaTypeWords)
           if (w == type.word) bits |= type.bit;
       area.type = bits;
     }},
    {"END", [](AreaReaderState& reader, AreaRec&, const std::string& line, int& pos) {
       std::string what = CutWordUpper(line, pos);
       if (what != "AREA" && what != "FILEAREA") HaltRun(ExitCode::kUnsupportedKeyword);
       reader.areas.in_area = false;
     }},
};

// One line inside an area.
void AreaLine(AreaReaderState& reader, const std::string& word, const std::string& line,
              int& pos) {
  AreaRec& area = *reader.areas.current_area;
  for (const AreaKeyword& keyword : kAreaKeywords)
    if (word == keyword.word) {
      keyword.handler(reader, area, line, pos);
      return;
    }
}

// The keywords of a line outside an area; false from a handler: the current file ends here.
struct OutsideKeyword {
  const char* word;
  bool (*handler)(AreaReaderState& reader, const std::string& line, int& pos);
};

bool BeginAreaLine(AreaReaderState& reader, const std::string& line, int& pos) {
  BeginArea(reader, line, pos);
  return true;
}

const OutsideKeyword kOutsideKeywords[] = {
    {"INCLUDE", [](AreaReaderState& reader, const std::string& line, int& pos) {
       std::string name = CutWordUpper(line, pos);
       if (name.find(':') == std::string::npos && !(name.size() > 0 && IsSeparator(name[0])))
         name = AreaFileDirPrefix(reader.cfg) + name;
       OpenConfigLevel(reader.levels, kAreaFileCaption, name);
       Run().current_line_no = 0;
       return true;
     }},
    {"FILEDIVISIONBEGIN", [](AreaReaderState& reader, const std::string& line, int& pos) {
       if (reader.cfg.use_file_division) BeginDivision(reader, line, pos);
       return true;
     }},
    {"FILEDIVISIONEND", [](AreaReaderState& reader, const std::string&, int&) {
       if (reader.cfg.use_file_division) EndDivision(reader.areas);
       return true;
     }},
    {"AREA", BeginAreaLine},
    {"FILEAREA", BeginAreaLine},
    {"END", [](AreaReaderState&, const std::string& line, int& pos) {
       if (!CutWord(line, pos).empty()) HaltRun(ExitCode::kUnsupportedKeyword);
       return false;
     }},
};

// One line outside an area. Returns false when the current file ends here (END alone).
bool OutsideLine(AreaReaderState& reader, const std::string& word, const std::string& line,
                 int& pos) {
  if (word.empty()) return true;
  for (const OutsideKeyword& keyword : kOutsideKeywords)
    if (word == keyword.word) return keyword.handler(reader, line, pos);
  HaltRun(ExitCode::kUnsupportedKeyword);
}

// Leaves out every area without a usable DOWNLOAD directory: its list would otherwise be read
// and written in the current directory.
void DropAreasWithoutDownload(AreaFileState& af) {
  auto drop_from = [&](DivisionRec* division) {
    if (division == nullptr) return;
    AreaRec** link = &division->areas;
    while (*link != nullptr) {
      AreaRec* area = *link;
      if (area->download_dir.empty()) {
        std::string full = division->tag.empty() ? area->tag : division->tag + "." + area->tag;
        LogLine('*', "Area " + full + " has no DOWNLOAD directory, skipped");
        *link = area->next;
        --af.area_count;
        if (af.current_area == area) af.current_area = nullptr;
      } else {
        link = &area->next;
      }
    }
  };
  for (DivisionRec* d = af.division_list; d != nullptr; d = d->next) drop_from(d);
  drop_from(af.default_division);
}

}  // namespace

std::string ApplyAreaHomeDir(std::string_view value, bool use_home_dir,
                             std::string_view area_file_dir) {
  if (!use_home_dir || (value.size() >= 2 && value[1] == ':') || area_file_dir.empty())
    return std::string(value);
  if (!value.empty() && IsSeparator(value[0]))
    return std::string(area_file_dir) + std::string(value);
  return std::string(area_file_dir) + "\\" + std::string(value);
}

std::vector<std::string_view> AreaFileKeywordWords() {
  std::vector<std::string_view> words;
  for (const OutsideKeyword& keyword : kOutsideKeywords) words.emplace_back(keyword.word);
  for (const AreaKeyword& keyword : kAreaKeywords) words.emplace_back(keyword.word);
  for (const AreaTypeWord& type : kAreaTypeWords) words.emplace_back(type.word);
  return words;
}

void ReadAreaFile(const Settings& cfg, AreaFileState& af) {
  af.current_division = nullptr;
  af.default_division = nullptr;
  af.division_depth = 0;
  af.in_area = false;
  af.division_stack.clear();
  if (cfg.area_file_path.empty()) return;
  Run().current_line_no = 0;
  ConfigLevelStackRec levels;
  AreaReaderState reader{cfg, af, levels, {}};
  IndexDivisions(reader.index, af);
  OpenConfigLevel(levels, kAreaFileCaption, cfg.area_file_path);
  std::string line;
  while (true) {
    if (!ReadAreaFileLine(levels, line)) {
      if (!CloseAreaFileLevel(levels)) break;
      continue;
    }
    Run().error_context_text = line;
    int pos = 1;
    std::string word = CutWordUpper(line, pos);
    bool go_on = true;
    if (af.in_area) {
      AreaLine(reader, word, line, pos);
    } else {
      go_on = OutsideLine(reader, word, line, pos);
    }
    if (!go_on && !CloseAreaFileLevel(levels)) break;
  }
  Run().current_line_no = 0;
  std::fflush(stdout);
  if (af.division_depth > 0) HaltRun(ExitCode::kDivisionNotClosed);
  DropAreasWithoutDownload(af);
}
