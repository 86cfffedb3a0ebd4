/*
 * Builds the file-list records from FILELIST blocks. BeginFileListBlock parses the header, creates
 * the record in the plain chain or in an index slot and makes it current; HandleFileListKeyword
 * then looks up each keyword of the block in two tables and changes the current list. CREATEPKT
 * also makes a packet destination current, and the MSG keywords depend on that order. A DUPE list
 * that is not wanted gets no record, and its block is passed over. DisposeListOwnedData frees data
 * the lists hold while keeping the records themselves.
 */
#include "config/list_defs.h"

#include <string>

#include "config/config_blocks.h"
#include "config/config_keywords.h"
#include "config/config_output.h"
#include "config/config_reader_state.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_words.h"
#include "template/template_file.h"

namespace {

struct TypeWord {
  const char* word;
  uint8_t type;
  const char* default_title;
};

constexpr TypeWord kTypeWords[] = {
    {"ALL", kListAll, "ALLFILES"},       {"NEW", kListNew, "NEWFILES"},
    {"PART", kListPart, "PART"},         {"REPORT", kListReport, "REPORT"},
    {"ORPHAN", kListOrphan, "ORPHAN"},   {"ANNOUNCE", kListAnnounce, "ANNOUNCE"},
    {"DUPE", kListDupe, "DUPES"},
};

const char* DefaultTitle(uint8_t type) {
  // Not in the table, because no type word names an index type: CreateListRec derives it from ALL
  // or NEW.
  if (type == kListIndexAll || type == kListIndexNew) return "INDEX";
  for (const TypeWord& t : kTypeWords)
    if (t.type == type) return t.default_title;
  return "";
}

struct TemplateWord {
  const char* word;
  int slot;
};

constexpr TemplateWord kTemplateWords[] = {
    {"LISTTITLE", kTplListTitle},     {"GROUPTITLE", kTplGroupTitle},
    {"GROUPHEADER", kTplGroupHeader}, {"GROUPFOOTER", kTplGroupFooter},
    {"AREAHEADER", kTplAreaHeader},   {"AREAFOOTER", kTplAreaFooter},
    {"REPORTHEADER", kTplReportHeader}, {"REPORTFOOTER", kTplReportFooter},
};

std::string Word(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }

std::string RestOfLine(ConfigReaderState& r) {
  std::string rest = CutRest(r.line, r.pos);
  while (!rest.empty() && rest.back() == ' ') rest.pop_back();
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return CutText(rest);
}

std::string Quoted(ConfigReaderState& r) { return CutDelimited(r.line, r.pos, '"', '"'); }

bool IsIndexType(const ListRec& list) {
  return list.type == kListIndexAll || list.type == kListIndexNew;
}

}  // namespace

void DisposeListOwnedData(ListDefState& defs) {
  auto release = [](ListRec& list) {
    SelectionList().swap(list.filter);
    for (auto& t : list.templates) t.reset();
    StringList().swap(list.header_files);
    StringList().swap(list.footer_files);
    std::vector<PktDestRec>().swap(list.packet_destinations);
    std::vector<std::shared_ptr<DivisionStatsRec>>().swap(list.division_stats);
    list.current_division_stats = nullptr;
    list.current_area_stats = nullptr;
  };
  for (auto& list : defs.list_def_list) release(*list);
  for (auto& slot : defs.index_slots)
    for (auto& list : slot.lists) release(*list);
  // It points into a packet_destinations vector, and those have just been emptied.
  defs.current_pkt_dest = nullptr;
}

// Returns null only for a DUPE list that is to be skipped, and the caller must then do without a
// current list. The records are held by unique_ptr, so the returned pointer stays valid while the
// chain grows.
ListRec* CreateListRec(ConfigReaderState& r, std::vector<std::unique_ptr<ListRec>>& chain,
                       const std::string& type_word, const std::string& file_name, bool index_list,
                       bool dupe_check_requested) {
  ListDefState& defs = r.output->lists;
  uint8_t type = 0;
  bool known = false;
  for (const TypeWord& t : kTypeWords)
    if (type_word == t.word) {
      type = t.type;
      known = true;
    }
  if (!known) HaltRun(ExitCode::kBadConfigLine);
  // Only ALL and NEW change. An INDEX list of another type keeps that type, and RequireIndexType
  // later refuses SUBIDXTITLE and SUBIDXNAME for it.
  if (index_list && type == kListAll) type = kListIndexAll;
  if (index_list && type == kListNew) type = kListIndexNew;
  if (type == kListDupe) {
    if (!dupe_check_requested || defs.dupe_list_defined) {
      // Set when dupe checking is off and also for a second DUPE list; only the second case is
      // logged.
      r.dupe_skip = true;
      if (dupe_check_requested) LogLine(':', "More then one Dupelist defined, skiped");
      return nullptr;
    }
    defs.dupe_list_defined = true;
  }
  auto list = std::make_unique<ListRec>();
  list->file_name = CutText(file_name);
  list->type = type;
  chain.push_back(std::move(list));
  return chain.back().get();
}

// Reads one number and moves pos past the separators behind it, so the next call starts at a digit
// or at the end of the text. A missing number reads as 0.
uint16_t ReadAddressNumber(const std::string& text, std::size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  uint32_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
    // Tested at each digit, so the value is at most 65535 before the multiplication and 655359
    // after it, well inside 32 bits.
    if (value > 0xFFFF) HaltRun(ExitCode::kBadConfigLine);  // no part of an FTN address is that large
    ++pos;
  }
  while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9')) ++pos;
  return static_cast<uint16_t>(value);
}

FtnAddress ParseFtnAddress(const std::string& text) {
  std::size_t pos = 0;
  FtnAddress a;
  // The numbers count by position, whatever separates them: "2:5020/123" gives zone 2, net 5020,
  // node 123 and, the text being used up, point 0.
  a.zone = ReadAddressNumber(text, pos);
  a.net = ReadAddressNumber(text, pos);
  a.node = ReadAddressNumber(text, pos);
  a.point = ReadAddressNumber(text, pos);
  return a;
}

// The reference points into a vector and is valid only until the next destination is added to the
// same list; CREATEPKT therefore replaces current_pkt_dest each time.
PktDestRec& CreatePktDestRec(ListRec& list, const std::string& origin,
                             const std::string& destination, const std::string& area_tag) {
  PktDestRec dest;
  dest.origin = ParseFtnAddress(origin);
  dest.destination = ParseFtnAddress(destination);
  dest.area_tag = CutText(area_tag);
  list.packet_destinations.push_back(std::move(dest));
  return list.packet_destinations.back();
}

void AddArchiveTarget(ListRec& list, const std::string& file_name,
                      const std::string& second_word) {
  ArchiveTargetRec target;
  target.file_name = CutText(file_name);
  target.delete_flag = second_word == "DELETE" ? 1 : 0;
  list.archive_targets.push_back(std::move(target));
}

void AddFilterItem(ConfigReaderState& r, SelectionList& filter) {
  AddSelectionItem(filter, ReadSelectionArgument(r, true));
}

// The header holds an optional DYNAMIC or INDEX, the file name, the type word, a day count for NEW
// and an optional title. INDEX FILES.IDX NEW 7 Latest gives the type kListIndexNew, 7 days and the
// title Latest; without a title, INDEX is used.
void BeginFileListBlock(ConfigReaderState& r, const Settings& cfg) {
  ListDefState& defs = r.output->lists;
  bool dynamic = false;
  // Cleared for each header, since SINGLEAREALIST still reads it inside the block.
  r.index_flag = false;
  r.dupe_skip = false;
  std::string file = Word(r);
  if (file.empty()) HaltRun(ExitCode::kBadConfigLine);
  if (file == "DYNAMIC" || file == "INDEX") {
    (file == "DYNAMIC" ? dynamic : r.index_flag) = true;
    file = Word(r);
    if (file.empty()) HaltRun(ExitCode::kBadConfigLine);
  }
  std::string type_word = Word(r);
  ListRec* list;
  if (r.index_flag) {
    if (r.index_list_count >= kMaxIndexLists) HaltRun(ExitCode::kTooManyIndexLists);
    // A DUPE list has no place among the index lists (a skipped one would leave the slot
    // without a list).
    if (type_word == "DUPE") HaltRun(ExitCode::kBadConfigLine);
    int slot = r.index_list_count;
    list = CreateListRec(r, defs.index_slots[slot].lists, type_word, file, true,
                         cfg.dupe_check_requested);
    defs.index_slots[slot].level = 1;
    ++r.index_list_count;
    // This holds the highest slot used, not a count: after the first INDEX list it is 0 while the
    // reader's counter is 1. AnyFileListDefined relies on that by testing for 0 or more.
    defs.index_list_count = slot;
  } else {
    list = CreateListRec(r, defs.list_def_list, type_word, file, false, cfg.dupe_check_requested);
  }
  defs.current_list = list;
  defs.current_pkt_dest = nullptr;
  if (list == nullptr) {
    CutRest(r.line, r.pos);
    return;
  }
  list->dynamic = dynamic;
  if (list->type == kListNew || list->type == kListIndexNew) {
    int32_t days = CutNumber(r.line, r.pos);
    // The field has 16 bits: 1 to 65535 pass, while 0 and 65536 end the run.
    if (days <= 0 || days > 0xFFFF) HaltRun(ExitCode::kBadConfigLine);
    list->days = static_cast<uint16_t>(days);
  }
  std::string title = RestOfLine(r);
  list->title = title.empty() ? DefaultTitle(list->type) : title;
}

void EndFileListBlock(ConfigReaderState& r) {
  r.dupe_skip = false;
  r.output->lists.current_pkt_dest = nullptr;
}

bool AnyFileListDefined(const ListDefState& defs) {
  return !defs.list_def_list.empty() || defs.index_list_count >= 0;
}

namespace {

// The sub-keywords of a FILELIST block other than the templates, each with its arguments from
// r.pos on.
struct ListKeyword {
  const char* word;
  void (*handler)(ConfigReaderState& r, ListRec& list);
};

// The MSG keywords need a CREATEPKT before them in the same block, since both the start and the
// end of a block clear the pointer.
PktDestRec& CurrentPktDest(ConfigReaderState& r) {
  PktDestRec* dest = r.output->lists.current_pkt_dest;
  if (dest == nullptr) HaltRun(ExitCode::kBadConfigLine);
  return *dest;
}

void RefuseForDynamic(const ListRec& list) {
  if (list.dynamic) HaltRun(ExitCode::kBadConfigLine);
}

void RequireIndexType(const ListRec& list) {
  if (!IsIndexType(list)) HaltRun(ExitCode::kBadConfigLine);
}

const ListKeyword kListKeywords[] = {
    {"CREATEPKT",
     [](ConfigReaderState& r, ListRec& list) {
       // The initialisers of one declaration run from left to right, so the words are taken in
       // line order. The area tag may be missing.
       std::string origin = Word(r), destination = Word(r), area = Word(r);
       if (origin.empty() || destination.empty()) HaltRun(ExitCode::kMissingParameter);
       r.output->lists.current_pkt_dest = &CreatePktDestRec(list, origin, destination, area);
       r.createpkt_read = true;
     }},
    {"MSGHEADER",
     [](ConfigReaderState& r, ListRec&) {
       PktDestRec& dest = CurrentPktDest(r);
       dest.from_name = Quoted(r);
       dest.to_name = Quoted(r);
       dest.subject = Quoted(r);
     }},
    {"MSGORIGIN", [](ConfigReaderState& r, ListRec&) { CurrentPktDest(r).origin_line = Quoted(r); }},
    {"MSGKLUDGE",
     [](ConfigReaderState& r, ListRec&) {
       PktDestRec& dest = CurrentPktDest(r);
       // The words count by position: SEENBY as the first and PATH as the second, each word being
       // used up whether it matches or not.
       if (Word(r) == "SEENBY") dest.kludge_flags |= kKludgeSeenBy;
       if (Word(r) == "PATH") dest.kludge_flags |= kKludgePath;
     }},
    {"SKIPOLDERTODAY",
     [](ConfigReaderState& r, ListRec& list) {
       if (list.type != kListAnnounce) return;
       int32_t days = CutNumber(r.line, r.pos);
       list.days = static_cast<uint16_t>(days < 0 ? 0 : days > 0xFFFF ? 0xFFFF : days);
     }},
    {"LISTHEADERFILE",
     [](ConfigReaderState& r, ListRec& list) { AddStringItem(list.header_files, Word(r), 0); }},
    {"LISTFOOTERFILE",
     [](ConfigReaderState& r, ListRec& list) { AddStringItem(list.footer_files, Word(r), 0); }},
    {"SUBIDXTITLE",
     [](ConfigReaderState& r, ListRec& list) {
       RequireIndexType(list);
       list.sub_index_title = RestOfLine(r);
     }},
    {"SUBIDXNAME",
     [](ConfigReaderState& r, ListRec& list) {
       RequireIndexType(list);
       list.sub_index_name = Word(r);
     }},
    {"SINGLEAREALIST",
     [](ConfigReaderState& r, ListRec& list) {
       // Allowed for DYNAMIC and INDEX lists. A DYNAMIC list lends its own file name and title to
       // the sub-index, as SUBIDXNAME and SUBIDXTITLE are refused for it.
       if (!list.dynamic && !r.index_flag) HaltRun(ExitCode::kBadConfigLine);
       list.part_counter = 0;
       list.part_number = -1;
       if (list.dynamic) {
         list.sub_index_name = list.file_name;
         list.sub_index_title = list.title;
       }
     }},
    {"ARCHIVELIST",
     [](ConfigReaderState& r, ListRec& list) {
       std::string archiver = Word(r);
       if (list.dynamic || archiver.empty()) HaltRun(ExitCode::kBadConfigLine);
       list.archiver_name = archiver;
       list.archive_name = Word(r);
       // DELETE counts only as the third word; in ARCHIVELIST ZIP DELETE it is taken as the
       // archive name.
       list.delete_after_archiving = Word(r) == "DELETE";
       r.output->lists.archive_lists_used = true;
     }},
    {"ADDTOARCHIVE",
     [](ConfigReaderState& r, ListRec& list) {
       RefuseForDynamic(list);
       // Taken into a variable first: the order in which call arguments are evaluated is not
       // fixed, and the two words must be read in line order.
       std::string archive = Word(r);
       AddArchiveTarget(list, archive, Word(r));
     }},
    {"DELOLDARCHIVE",
     [](ConfigReaderState&, ListRec& list) {
       RefuseForDynamic(list);
       list.delete_old_archive = true;
     }},
    {"ADDAREAREPORT", [](ConfigReaderState&, ListRec& list) { list.area_report = true; }},
    {"HTMLFORMAT", [](ConfigReaderState&, ListRec& list) { list.html_format = true; }},
    {"HIDETYPECD", [](ConfigReaderState&, ListRec& list) { list.hide_type_cd = true; }},
    {"FILTER", [](ConfigReaderState& r, ListRec& list) { AddFilterItem(r, list.filter); }},
};

}  // namespace

bool HandleFileListKeyword(ConfigReaderState& r, const std::string& word) {
  ListDefState& defs = r.output->lists;
  if (r.dupe_skip || defs.current_list == nullptr) {
    CutRest(r.line, r.pos);  // the block of a skipped DUPE list is passed over
    return true;
  }
  ListRec& list = *defs.current_list;
  for (const TemplateWord& t : kTemplateWords) {
    if (word == t.word) {
      // A later line replaces the template; one without a file leaves the list without it.
      list.templates[t.slot] = LoadTemplate(Word(r), false);
      return true;
    }
  }
  for (const ListKeyword& keyword : kListKeywords) {
    if (word == keyword.word) {
      keyword.handler(r, list);
      return true;
    }
  }
  // False makes Dispatch end the run; words left over after a known keyword are refused there too.
  return false;
}

// Built from the same tables that HandleFileListKeyword searches, so a new entry shows up here
// without further work.
std::vector<std::string_view> FileListKeywordWords() {
  std::vector<std::string_view> words;
  for (const TemplateWord& t : kTemplateWords) words.emplace_back(t.word);
  for (const ListKeyword& keyword : kListKeywords) words.emplace_back(keyword.word);
  return words;
}

std::vector<std::string_view> FileListTypeWords() {
  std::vector<std::string_view> words;
  for (const TypeWord& t : kTypeWords) words.emplace_back(t.word);
  return words;
}
