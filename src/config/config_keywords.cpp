/*
 * Turns one top-level keyword of the configuration and the arguments behind it into fields and
 * lists of Settings. HandleTopLevelKeyword finds the word in kKeywords and calls its handler,
 * which cuts its arguments off r.line while r.pos moves along, so the order of the cuts is the
 * order of the arguments on the line. Selections go through ReadSelectionArgument and the Add
 * functions, which append records that the handler may then complete. Bad arguments end the run
 * through HaltRun instead of being reported to the caller, and the code after such a call counts
 * on it not returning. FILELIST, ARCHIVER and OKFILE set a flag in the reader state and pass the
 * rest of their line to the block units.
 */
#include "config/config_keywords.h"

#include "foundation/build_flavour.h"

#include "config/config_blocks.h"
#include "config/config_output.h"
#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "foundation/build_flavour.h"
#include "foundation/dates.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/selection_matching.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_numbers.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"
#include "platform/system_facts.h"
#include "services/log_file.h"
#include "services/monitor_pipe.h"
#include "template/banner_font.h"
#include "template/files_bbs_line.h"
#include "template/template_file.h"

namespace {

// These short helpers consume text: r.pos moves past what they return. Do not put two of them into
// the arguments of one call, since C++ leaves the order of evaluation open and the arguments could
// be swapped.
std::string Word(ConfigReaderState& r) { return CutWord(r.line, r.pos); }
std::string WordUpper(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }
std::string DirWord(ConfigReaderState& r) { return CutDirWord(r.line, r.pos); }
int32_t Number(ConfigReaderState& r) { return CutNumber(r.line, r.pos); }
std::string Rest(ConfigReaderState& r) { return CutRest(r.line, r.pos); }
std::string Quoted(ConfigReaderState& r) { return CutDelimited(r.line, r.pos, '"', '"'); }

// Callers go on as if this never comes back. KeywordSemaphore, for one, uses its mode as an array
// index right after the test for -1.
void Refuse() { HaltRun(ExitCode::kBadConfigLine); }

// sel, not FILE where !allow_file; appends the item to the list.
SelectionItemRec& AddSelection(ConfigReaderState& r, SelectionList& list, bool allow_file) {
  return AddSelectionItem(list, ReadSelectionArgument(r, allow_file));
}

// NAME -> value of a table of words; -1 when the word is none of them.
template <std::size_t N>
int WordIndex(const std::string& word, const char* const (&words)[N]) {
  // The comparison is exact, so callers pass upper-case words. The position in the table becomes
  // the stored value in several handlers, so reordering a table changes settings. An empty word
  // matches no entry, which is how a missing argument gets refused.
  for (std::size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<int>(i);
  return -1;
}

// A DD.MM.YY date word: two digits, a dot, two digits, a dot, two digits, day 1-31 and month
// 1-12. Anything else is no date.
bool IsValidShortDate(const std::string& word) {
  // The length test comes first because the fixed positions below are read without further checks.
  if (word.size() != 8 || word[2] != '.' || word[5] != '.') return false;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (word[i] < '0' || word[i] > '9') return false;
  int day = (word[0] - '0') * 10 + (word[1] - '0');
  int month = (word[3] - '0') * 10 + (word[4] - '0');
  // The day is not compared with the length of the month, so 31.02.95 passes here.
  // KeywordMoveOldFile still tests the converted date for 0.
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// Takes a selection, an age, and optionally a directory with ADDMOVEPATH behind it. The age is
// either a number of days or a DD.MM.YY date, which is turned into the days passed since then.
void KeywordMoveOldFile(ConfigReaderState& r, Settings& cfg) {
  ParsedSelection sel = ReadSelectionArgument(r, true);
  SelectionItemRec& item = AddSelectionItem(cfg.move_old_file_list, sel);
  // A NOT selection is complete without an age, and its item is already in the list.
  if (sel.negated) return;
  std::string age = WordUpper(r);
  int64_t days = 0;
  int32_t number = StrToIntDef(age, 0);
  // Only a word made of digits counts as a number of days. "30" gives 30 days, while "0", "+5" or
  // an empty word falls through to the date test and is refused there by its length.
  bool decimal = !age.empty() && age.find_first_not_of("0123456789") == std::string::npos;
  if (decimal && number > 0) {
    days = number;
  } else {
    if (!IsValidShortDate(age)) Refuse();
    static const std::string kPicture = "\x01\x01.\x02\x02.\x03\x03";
    uint16_t date = ParseDateByMask(kPicture, age);
    if (date == 0) Refuse();
    // A DOS stamp holds the date in its upper 16 bits and the time in the lower 16, so the shift
    // gives midnight at the start of that day.
    int64_t then = DosStampToUnixTime(static_cast<uint32_t>(date) << 16);
    // Whole days, rounded down: 10 days and 12 hours are 950400 seconds, which gives 10.
    days = (CurrentUnixTime() - then) / 86400;
    // A date of today gives 0 and a future one gives 0 or less, and neither is an age.
    if (days <= 0) Refuse();
  }
  // The age is kept as a 16-bit count of days: a larger one would wrap to a small age.
  if (days > 0xFFFF) Refuse();
  item.number = static_cast<int32_t>(days);
  // The next word is read twice. The first reading finds out whether a path is there at all and is
  // not the option word; then the position is set back so that DirWord can cut the same text by
  // the rules for directories.
  int after_age = r.pos;
  std::string path = WordUpper(r);
  // Without a path the item keeps its age and its parameter stays unset.
  if (path.empty()) return;
  if (path == "ADDMOVEPATH") Refuse();
  r.pos = after_age;
  item.parameter = DirWord(r);
  if (WordUpper(r) == "ADDMOVEPATH") item.flags |= 0x10;
}

void KeywordSemaphore(ConfigReaderState& r, Settings& cfg) {
  std::string name = WordUpper(r);
  static const char* const kModes[] = {"CHECK", "SET", "BOTH"};
  // Runs parallel to kModes: entry i holds the bits for word i, so both tables must change
  // together.
  static const uint16_t kModeBits[] = {kSemaphoreCheck, kSemaphoreSet, kSemaphoreBoth};
  int mode = WordIndex(WordUpper(r), kModes);
  if (mode < 0) Refuse();
  int32_t hours = Number(r);
  // Zero or a negative number of hours becomes the default of 6.
  if (hours <= 0) hours = 6;
  // The hour limit has its own byte; a larger number is refused rather than cut.
  if (hours > 255) Refuse();
  cfg.semaphore_list.push_back(
      SemaphoreRec{CutText(name), kModeBits[mode], static_cast<uint8_t>(hours)});
}

void KeywordDupeCheck(ConfigReaderState& r, Settings& cfg) {
  static const char* const kModes[] = {"NAME", "NAME.EXT"};
  int mode = WordIndex(WordUpper(r), kModes);
  if (mode < 0) Refuse();
  // NAME gives 2 and NAME.EXT gives 3. The value 1 is kept for the case below where the work file
  // cannot be created.
  cfg.dupe_check_mode = static_cast<uint8_t>(mode + 2);
  // The mode is stored even when no dupe check was asked for, but the work file is left alone
  // then.
  if (!cfg.dupe_check_requested) return;
  DosFile& dupe_file = r.output->dupe_work_file;
  // A repeated DUPECHECK line finds the work file still open; it has to be closed before it is
  // deleted and created anew.
  if (dupe_file.IsOpen()) CloseFileChecked(dupe_file);
  // Failing to create the work file does not end the run; the mode drops to 1 instead.
  if (DeleteAndCreateFile(dupe_file, "TABULON.DUP", kModeReadWrite) < 0)
    cfg.dupe_check_mode = 1;
}

void KeywordLogFile(ConfigReaderState& r, Settings& cfg) {
  std::string file = WordUpper(r);
  // A second LOGFILE replaces the first: the earlier log is closed without an end line.
  CloseLogFile(-1);
  // The name must be in cfg before OpenLogFile, which gets nothing but the settings.
  cfg.log_file_name = file;
  if (OpenLogFile(cfg) < 0) {
    // The detail has to be set before HaltRun, as nothing after that call is reached.
    Run().error_detail = file;
    HaltRun(ExitCode::kCannotCreate);
  }
  WriteLogHeader(r, cfg);
  // Read with Word and not WordUpper, so the case of the class letters is kept.
  std::string classes = Word(r);
  // Three classes are put in front whatever the user lists, which leaves room for 17 of the user's
  // characters within the limit of 20. Without a class word the setting stays as it was.
  if (!classes.empty()) cfg.log_classes = CutText("+!\xFE" + classes, 20);
}

// SNOOP without a name closes a running monitor pipe and starts no new one.
void KeywordSnoop(ConfigReaderState& r, Settings& cfg) {
  cfg.snoop_pipe_name = Word(r);
  // A second SNOOP replaces the first pipe.
  CloseMonitorPipe();
  if (!cfg.snoop_pipe_name.empty())
    StartLogMonitor(cfg.snoop_pipe_name,
                    std::string(kProgramWord) + " " + kVersionMajor + kVersionMinor + kBuildSuffix);
}

void KeywordLoadFont(ConfigReaderState& r, Settings& cfg) {
  std::string file = WordUpper(r);
  // Spacing is on unless the second word is NOSPACE, so leaving the word out keeps it on.
  bool spacing = WordUpper(r) != "NOSPACE";
  int result = LoadBannerFont(file, spacing, cfg.banner_fonts);
  if (result == 1) HaltRun(ExitCode::kOldFontVersion);
  if (result != 0) HaltRun(ExitCode::kBadFontFile);
}

void KeywordMaxFileHandles(ConfigReaderState& r) {
  int32_t wanted = Number(r);
  if constexpr (kDosFlavour) return;  // DOS: the number is taken and ignored
  // Up to 255 handles nothing is changed; the system limit is raised for larger numbers.
  if (wanted <= 255) return;
  switch (RaiseOpenFileLimit(wanted)) {
    case LimitChange::kDone: return;
    // This case and the two below need no break, because HaltRun does not return.
    case LimitChange::kNoMemory: HaltRun(ExitCode::kOutOfMemory);
    case LimitChange::kNotAllowed: HaltRun(ExitCode::kIllegalParameter);
    case LimitChange::kFailed: HaltRun(ExitCode::kHandleLimitFailed);
  }
}

// "from" [,] "to"
void ReadStringPair(ConfigReaderState& r, StringPairList& list, bool control_codes) {
  // Upper-casing comes before the control codes are resolved, so ^m and ^M mean the same and the
  // range A to Z is enough below.
  std::string from = UpperCaseStr(Quoted(r));
  if (from.empty()) Refuse();
  if (control_codes) {
    std::string converted;
    for (std::size_t i = 0; i < from.size(); ++i) {
      // A caret with a letter behind it becomes a control character: ^M is 77 - 64 = 13. A caret
      // at the end or before anything else stays an ordinary character.
      if (from[i] == '^' && i + 1 < from.size() && from[i + 1] >= 'A' && from[i + 1] <= 'Z') {
        converted += static_cast<char>(from[i + 1] - 64);
        ++i;
      } else {
        converted += from[i];
      }
    }
    from = converted;
  }
  // r.pos counts from 1, so the next character is at r.pos - 1. The bounds are tested first
  // because r.pos may already be behind the end of the line. The comma between the two strings is
  // optional.
  if (r.pos >= 1 && static_cast<std::size_t>(r.pos) <= r.line.size() && r.line[r.pos - 1] == ',')
    ++r.pos;
  // Unlike the first string, this one keeps its case and may be empty.
  std::string to = Quoted(r);
  AddStringPair(list, from, to);
}

void KeywordTemplateSelection(ConfigReaderState& r, SelectionList& list, bool colour_groups) {
  ParsedSelection sel = ReadSelectionArgument(r, false);
  std::string file = WordUpper(r);
  AddTemplateSelection(list, sel, file, colour_groups);
}

void KeywordNoSort(ConfigReaderState& r, Settings& cfg) {
  ParsedSelection sel = ReadSelectionArgument(r, false);
  // The target word is checked before the NOT test, so a wrong word ends the run for a NOT
  // selection too.
  int target = ParseNoSortTarget(WordUpper(r));
  if (sel.negated) return;
  // Target 0 passes both tests and fills both lists; 1 (LIST) reaches just the first list and 2
  // (BBS) just the second.
  if (target != 2) AddSelectionItem(cfg.no_sort_list_list, sel);
  if (target != 1) AddSelectionItem(cfg.no_sort_bbs_list, sel);
}

void KeywordFreeDownload(ConfigReaderState& r, Settings& cfg) {
  ParsedSelection sel = ReadSelectionArgument(r, true);
  SelectionItemRec& item = AddSelectionItem(cfg.free_download_list, sel);
  // A NOT selection needs no option word, except for FILE, which must still name one.
  if (sel.negated && sel.type != kSelectFile) return;
  static const char* const kOptions[] = {"TIME", "BYTE", "BOTH"};
  int option = WordIndex(WordUpper(r), kOptions);
  if (option < 0) Refuse();
  // TIME sets 1, BYTE 2 and BOTH 3, which is the two bits together. The value is or-ed in so that
  // a NOT flag set by AddSelectionItem survives.
  item.flags |= static_cast<uint8_t>(option + 1);
}

// A FILE selection already carries its mask as the value, so a further word is an error, while the
// other types must have one. Either way the mask ends up in item.parameter, and both checks run
// before anything is appended.
void KeywordAutoAddFiles(ConfigReaderState& r, Settings& cfg) {
  ParsedSelection sel = ReadSelectionArgument(r, true);
  std::string mask = WordUpper(r);
  if (sel.type == kSelectFile && !mask.empty()) HaltRun(ExitCode::kTooManyFileParameters);
  if (sel.type != kSelectFile && mask.empty()) HaltRun(ExitCode::kMissingFileMask);
  SelectionItemRec& item = AddSelectionItem(cfg.auto_add_files_list, sel);
  item.parameter = sel.type == kSelectFile ? sel.value : mask;
}

void KeywordFtpIndexList(ConfigReaderState& r, Settings& cfg) {
  ParsedSelection sel = ReadSelectionArgument(r, false);
  std::string file = WordUpper(r);
  if (file.empty()) HaltRun(ExitCode::kMissingParameter);
  SelectionItemRec& item = AddSelectionItem(cfg.ftp_index_list, sel);
  item.parameter = file;
  // Only DELETE is taken here; any other word is left to the leftover test.
  int before_option = r.pos;
  if (WordUpper(r) == "DELETE")
    item.number += 1;
  else
    r.pos = before_option;
}

void SetFlag(bool& flag) { flag = true; }

using Handler = void (*)(ConfigReaderState& r, Settings& cfg);
// A plain function pointer is enough since the handlers capture nothing; whatever they need must
// come in through the reader state or the settings.
struct Keyword {
  const char* word;
  Handler handler;
};

// In the order in which they are compared.
const Keyword kKeywords[] = {
    {"AUTOADDFILES", KeywordAutoAddFiles},
    {"DEFINE", [](ConfigReaderState& r, Settings& cfg) {
       // The name is cut in its own statement so that Rest is sure to begin behind it.
       std::string name = WordUpper(r);
       SetDefine(cfg.define_list, name, Rest(r));
     }},
    {"ARCHIVER", [](ConfigReaderState& r, Settings& cfg) { 
       r.in_archiver = true;
       BeginArchiverBlock(r, cfg);
     }},
    {"DEBUGMODE", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.debug_mode); }},
    {"REMOVEFILEPATH", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.remove_file_path); }},
    {"WAITIFERROR", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.wait_if_error); }},
    {"ADDCOMMENT", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.add_comment); }},
    {"WRITEBBSTYPECD", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.write_bbs_type_cd); }},
    {"HDRINEMPTYBBS", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.hdr_in_empty_bbs); }},
#ifdef TABULON_DOS_FLAVOUR
    // DOS has no extended attributes and no creation stamps: the keywords are taken and
    // ignored (WRITEDESCTOEA's word with them).
    {"READDESCFROMEA", [](ConfigReaderState&, Settings&) {}},
    {"WRITEDESCTOEA", [](ConfigReaderState& r, Settings&) { WordUpper(r); }},
    {"CREATEFILEFROMEA", [](ConfigReaderState&, Settings&) {}},
#else
    {"READDESCFROMEA", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.read_desc_from_ea); }},
    {"WRITEDESCTOEA",
     [](ConfigReaderState& r, Settings& cfg) {
       cfg.write_desc_to_ea = true;
       // The option is matched as ALLWAY; that spelling is part of the file format.
       if (WordUpper(r) == "ALLWAY") cfg.write_desc_to_ea_always = true;
     }},
    {"CREATEFILEFROMEA",
     [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.create_file_from_ea); }},
#endif
    {"USEFILEDIVISION", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.use_file_division); }},
#ifdef TABULON_DOS_FLAVOUR
    {"USEFCREATIONDATE", [](ConfigReaderState&, Settings&) {}},
#else
    {"USEFCREATIONDATE",
     [](ConfigReaderState&, Settings& cfg) { cfg.creation_date_flag = kCreationDateFlag; }},
#endif
    {"MAINGROUPATFRONT", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.main_group_at_front); }},
    {"USEMAXHOMEDIR", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.use_bbs_home_dir); }},
    {"DAYNAME", [](ConfigReaderState& r, Settings& cfg) {
       for (std::string& name : cfg.day_names) {
         std::string w = Word(r);
         // The first missing word stops the loop, so the remaining names keep their current
         // values: a line with two words replaces the first two names.
         if (w.empty()) break;
         name = CutText(w, 10);
       }
     }},
    {"MONTHNAME", [](ConfigReaderState& r, Settings& cfg) {
       for (std::string& name : cfg.month_names) {
         std::string w = Word(r);
         if (w.empty()) break;
         name = CutText(w, 3);
       }
     }},
    {"LOADFONT", KeywordLoadFont},
    {"MAXSIZEDATELEN", [](ConfigReaderState& r, Settings& cfg) {
       // A column wider than a whole line cannot be written: refused rather than cut.
       int32_t width = Number(r);
       if (width > static_cast<int32_t>(kMaxText)) Refuse();
       cfg.max_size_date_len = static_cast<uint16_t>(width < 0 ? 0 : width);
     }},
    {"EXTERNEDITOR", [](ConfigReaderState& r, Settings& cfg) { cfg.extern_editor = Rest(r); }},
    {"MSGNEXT", [](ConfigReaderState& r, Settings& cfg) { cfg.msg_next_text = CutText(Rest(r), 78); }},
    {"MSGPREV", [](ConfigReaderState& r, Settings& cfg) { cfg.msg_prev_text = CutText(Rest(r), 78); }},
    {"MAXMSGSIZE", [](ConfigReaderState& r, Settings& cfg) {
       int32_t kb = Number(r);
       if (kb < 1 || kb > 60) Refuse();
       // Given in KB and stored in bytes: 60 becomes 61440.
       cfg.max_msg_size = kb * 1024;
     }},
    {"RESETBADFILEDATE", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.reset_bad_file_date); }},
    {"PKTINBOUND", [](ConfigReaderState& r, Settings& cfg) { cfg.pkt_inbound = DirWord(r); }},
    {"NEWMAILNOTIFY", [](ConfigReaderState& r, Settings& cfg) { cfg.new_mail_notify_file = WordUpper(r); }},
    {"CREATELONGDESC", [](ConfigReaderState& r, Settings& cfg) {
       SelectionItemRec& item = AddSelection(r, cfg.create_long_desc_list, false);
       int32_t length = Number(r);
       // A length outside 1 to 8191 is taken as the maximum of 8191, not refused.
       item.number = (length <= 0 || length > 8191) ? 8191 : length;
     }},
    {"NOFILTERCHAR", [](ConfigReaderState& r, Settings& cfg) { cfg.no_filter_chars = Quoted(r); }},
    {"BBSWILDCARDFILES", [](ConfigReaderState& r, Settings& cfg) {
       static const char* const kModes[] = {"ALL", "NEW"};
       int mode = WordIndex(WordUpper(r), kModes);
       if (mode < 0) Refuse();
       // ALL is stored as 0 and NEW as 1.
       cfg.bbs_wildcard_files = static_cast<uint8_t>(mode);
     }},
    {"DUPECHECK", KeywordDupeCheck},
    {"SEMAPHORE", KeywordSemaphore},
    {"MAXAREAFILE", [](ConfigReaderState& r, Settings& cfg) {
       std::string path = Word(r);
       cfg.area_file_path = path;
       std::size_t cut = path.find_last_of("\\/:");
       // The cut keeps the separator for a moment, so that a backslash or slash can be dropped
       // next while a drive colon stays: C:\MAX\AREA.CTL gives C:\MAX and C:AREA.CTL gives C:. A
       // bare file name gives an empty directory, which ApplyAreaHomeDir treats as relative to the
       // current directory.
       std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
       if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
       cfg.area_file_dir = dir;
     }},
    {"NODESCRIPTION", [](ConfigReaderState& r, Settings& cfg) { cfg.no_description_text = Rest(r); }},
    {"EXECUTE", [](ConfigReaderState& r, Settings& cfg) {
       AddStringItem(cfg.execute_list, Rest(r), 0);
       cfg.execute_used = true;
     }},
    {"SNOOP", KeywordSnoop},
    {"LOGFILE", KeywordLogFile},
    {"OFFLINE", [](ConfigReaderState& r, Settings& cfg) { cfg.offline_text = Rest(r); }},
    {"FLAGCHAR", [](ConfigReaderState& r, Settings& cfg) { ParseFlagChars(cfg.flag_char_list, Rest(r)); }},
    {"DLCOUNTER", [](ConfigReaderState& r, Settings& cfg) { cfg.dl_counter_template = CutText(Rest(r), 10); }},
    {"MOVEOLDFILE", KeywordMoveOldFile},
    {"NOPROCESS", [](ConfigReaderState& r, Settings& cfg) { AddSelection(r, cfg.no_process_list, true); }},
    {"FREEDOWNLOAD", KeywordFreeDownload},
    {"FNAMELEN", [](ConfigReaderState& r, Settings& cfg) {
       SelectionItemRec& item = AddSelection(r, cfg.fname_len_list, false);
       int32_t width = Number(r);
       if (width > static_cast<int32_t>(kMaxText)) Refuse();  // wider than a whole line
       // Narrower widths are raised to 12, so 8 becomes 12.
       item.number = width < 12 ? 12 : width;
     }},
    {"SORTAREAFILE", [](ConfigReaderState& r, Settings& cfg) {
       static const char* const kModes[] = {"NONE", "AREA", "GROUP", "BOTH"};
       std::string w = WordUpper(r);
       // The keyword on its own means BOTH (3); otherwise the value is the word's place in the
       // table, from NONE as 0.
       int mode = w.empty() ? 3 : WordIndex(w, kModes);
       if (mode < 0) Refuse();
       cfg.sort_area_file_mode = static_cast<uint8_t>(mode);
     }},
    {"NOSORT", KeywordNoSort},
    {"NOFORMAT", [](ConfigReaderState& r, Settings& cfg) { AddSelection(r, cfg.no_format_list, false); }},
    {"NOWRITEFILEBBS", [](ConfigReaderState& r, Settings& cfg) { AddSelection(r, cfg.no_write_files_bbs_list, false); }},
    {"SORTBETWEENCOMMENT", [](ConfigReaderState& r, Settings& cfg) { AddSelection(r, cfg.sort_between_comment_list, false); }},
    {"REMOVEOFFLINE", [](ConfigReaderState& r, Settings& cfg) {
       SelectionItemRec& item = AddSelection(r, cfg.remove_offline_list, true);
       if (WordUpper(r) == "LIST") item.flags |= 1;
     }},
    {"KTXCONTROLDIR", [](ConfigReaderState& r, Settings& cfg) {
       cfg.ktx_control_dir = DirWord(r);
       // The directory is checked while ktx_processing is set, so other runs accept a line with a
       // missing directory. The flag must therefore be set before the configuration is read.
       if (cfg.ktx_processing && !DirectoryExists(cfg.ktx_control_dir)) HaltRun(ExitCode::kPathNotFound);
     }},
    {"KTXDELETEDIR", [](ConfigReaderState& r, Settings& cfg) { cfg.ktx_delete_dir = DirWord(r); }},
    {"KTXERRORDIR", [](ConfigReaderState& r, Settings& cfg) { cfg.ktx_error_dir = DirWord(r); }},
    {"KTXAREATRANS", [](ConfigReaderState& r, Settings& cfg) {
       cfg.ktx_area_trans_file = WordUpper(r);
       if (cfg.ktx_processing && !FileExists(cfg.ktx_area_trans_file)) HaltRun(ExitCode::kFileNotFound);
     }},
    {"KTXDESCWIDTH", [](ConfigReaderState& r, Settings& cfg) {
       int32_t width = Number(r);
       cfg.ktx_desc_width = width < 0 ? 0 : static_cast<uint16_t>(width);
     }},
    {"MAXFILEHANDLES", [](ConfigReaderState& r, Settings&) { KeywordMaxFileHandles(r); }},
    {"BBSHEADER", [](ConfigReaderState& r, Settings& cfg) { KeywordTemplateSelection(r, cfg.bbs_header_list, true); }},
    {"FTPINDEXLIST", KeywordFtpIndexList},
    {"FTPHEADER", [](ConfigReaderState& r, Settings& cfg) { KeywordTemplateSelection(r, cfg.ftp_header_list, false); }},
    {"FTPFOOTER", [](ConfigReaderState& r, Settings& cfg) { KeywordTemplateSelection(r, cfg.ftp_footer_list, false); }},
    {"HTMLBBSHEADER", [](ConfigReaderState& r, Settings& cfg) { KeywordTemplateSelection(r, cfg.html_bbs_header_list, false); }},
    {"HTMLBBSFOOTER", [](ConfigReaderState& r, Settings& cfg) { KeywordTemplateSelection(r, cfg.html_bbs_footer_list, false); }},
    {"ERASEOLDHTMLBBS", [](ConfigReaderState&, Settings& cfg) { SetFlag(cfg.erase_old_html_bbs); }},
    {"HTMLREPLACE", [](ConfigReaderState& r, Settings& cfg) { ReadStringPair(r, cfg.html_replace_list, true); }},
    {"HTTPMAPPATH", [](ConfigReaderState& r, Settings& cfg) { ReadStringPair(r, cfg.http_map_path_list, false); }},
    {"FTPMAPPATH", [](ConfigReaderState& r, Settings& cfg) { ReadStringPair(r, cfg.ftp_map_path_list, false); }},
    {"USERLEVEL", [](ConfigReaderState& r, Settings& cfg) {
       ParsedSelection sel = ReadSelectionArgument(r, false);
       std::string level = WordUpper(r);
       AddUserLevel(cfg.user_level_list, sel, level, Rest(r));
     }},
    {"OKFILE", [](ConfigReaderState& r, Settings& cfg) { 
       r.in_ok_file = true;
       BeginOkFileBlock(r);
     }},
    {"FILELIST", [](ConfigReaderState& r, Settings& cfg) { 
       r.in_file_list = true;
       BeginFileListBlock(r, cfg);
     }},
};

}  // namespace

// Entries are compared from the top and the first match ends the search. True says that the word
// was known, not that its arguments were good, since bad ones end the run. On false no handler has
// run and r.pos is unchanged.
bool HandleTopLevelKeyword(ConfigReaderState& r, const std::string& word, Settings& cfg) {
  for (const Keyword& kw : kKeywords)
    if (word == kw.word) {
      kw.handler(r, cfg);
      return true;
    }
  return false;
}

// Built from the table the handlers are found in, so the two cannot drift apart. The views point
// to string literals and stay valid for the whole run.
std::vector<std::string_view> TopLevelKeywordWords() {
  std::vector<std::string_view> words;
  for (const Keyword& kw : kKeywords) words.emplace_back(kw.word);
  return words;
}

ParsedSelection ReadSelectionArgument(ConfigReaderState& r, bool allow_file) {
  // The type word first (233), then FILE where it is not allowed (232), then the value (231).
  int pos = r.pos;
  // The type is looked up with a copy of the position, so ParseSelection still finds the whole
  // argument, NOT included.
  std::string word = CutWordUpper(r.line, pos);
  // NOT may stand before the type, and the word behind it is the one to test: NOT FILE is refused
  // just like FILE where files are not allowed.
  if (word == "NOT") word = CutWordUpper(r.line, pos);
  if (word == "FILE" && !allow_file) HaltRun(ExitCode::kFileSelectionNotAllowed);
  ParsedSelection sel = ParseSelection(r.line, r.pos);
  if (sel.value.empty()) HaltRun(ExitCode::kMissingSelectionParameter);
  return sel;
}

// Returns the new item inside the list so that the handler can add its number, parameter or flags.
// Use the reference before anything else is appended to the same list, and or further flags in, or
// the NOT mark is lost.
SelectionItemRec& AddSelectionItem(SelectionList& list, const ParsedSelection& sel) {
  SelectionItemRec item;
  item.type = sel.type;
  item.value = CutText(sel.value);
  if (sel.negated) item.flags = kSelectionNot;
  list.push_back(std::move(item));
  return list.back();
}

void AddStringItem(StringList& list, const std::string& text, uint16_t value) {
  list.push_back(StringItemRec{CutText(text), value});
}

void AddStringPair(StringPairList& list, const std::string& from, const std::string& to) {
  list.push_back(StringPairRec{CutText(from), CutText(to)});
}

void AddUserLevel(UserLevelList& list, const ParsedSelection& sel, const std::string& level,
                  const std::string& text) {
  UserLevelRec rec;
  rec.type = sel.type;
  rec.value = CutText(sel.value);
  rec.level = CutText(level);
  rec.text = CutText(text);
  if (sel.negated) rec.flags = kSelectionNot;
  list.push_back(std::move(rec));
}

// Reads pairs of a day limit, a comma and one marker character, with blanks between the pairs.
// "7,* 30,+" gives 7 with * and 30 with +.
void ParseFlagChars(FlagCharList& list, const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // A further pair needs at least a comma and a marker, so a single leftover character ends the
  // loop.
  while (i + 1 < n) {
    while (i < n && text[i] == ' ') ++i;
    std::size_t comma = text.find(',', i);
    if (comma == std::string::npos) break;
    std::string number = text.substr(i, comma - i);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    i = comma + 1;
    while (i < n && text[i] == ' ') ++i;
    // A pair without a marker after its comma is dropped.
    if (i >= n) break;
    FlagCharRec rec;
    // Text that is not a number gives a day limit of 0.
    rec.day_limit = static_cast<uint16_t>(StrToIntDef(number, 0));
    rec.marker = std::string(1, text[i]);
    list.push_back(std::move(rec));
    ++i;
  }
}

int ParseNoSortTarget(const std::string& word) {
  if (word.empty() || word == "BOTH") return 0;
  if (word == "LIST") return 1;
  if (word == "BBS") return 2;
  // No return follows, because HaltRun does not come back.
  HaltRun(ExitCode::kBadConfigLine);
}

// Unlike AddSelectionItem, this appends at the very end, once the template is loaded, so no item
// without a template gets into the list from here.
SelectionItemRec& AddTemplateSelection(SelectionList& list, const ParsedSelection& sel,
                                       const std::string& file, bool colour_groups) {
  SelectionItemRec item;
  item.type = sel.type;
  item.value = CutText(sel.value);
  if (sel.negated) item.flags = kSelectionNot;
  if (file.empty() || !FileExists(file)) {
    // The text must be stored before HaltRun, as with error_detail in KeywordLogFile. An empty
    // file name takes this path as well.
    Run().error_context_text = CutText("Templatefile " + file + " not found!");
    HaltRun(ExitCode::kBadConfigLine);
  }
  item.templ = LoadTemplate(file, colour_groups);
  if (!item.templ) {
    Run().error_context_text = CutText("Templatefile " + file + " not found!");
    HaltRun(ExitCode::kBadConfigLine);
  }
  list.push_back(std::move(item));
  return list.back();
}
