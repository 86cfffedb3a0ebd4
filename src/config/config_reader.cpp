/*
 * Turns configuration text into settings, one line at a time. ReadConfigLevels takes lines from
 * the innermost open file, and TakeStatementWord strips conditions, expands variables and tests
 * the platform prefix before a dialect's handlers see the statement. The shared reader state
 * carries the word position, the condition bits and the open block from one step to the next,
 * across file borders too. After the last line FinishConfigReading checks the result, logs the
 * modes and sets up the semaphores. A bad line is not reported to the caller but ends the run
 * through HaltRun.
 */
#include "config/config_reader.h"

#include <cstdio>

#include "config/config_blocks.h"
#include "config/config_keywords.h"
#include "config/config_output.h"
#include "config/config_levels.h"
#include "config/config_reader_state.h"
#include "console/run_display.h"
#include "foundation/defines.h"
#include "foundation/dos_files.h"
#include "foundation/line_breaks.h"
#include "foundation/line_reader.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"
#include "platform/system_facts.h"
#include "services/semaphores.h"
#ifdef TABULON_DOS_FLAVOUR
#include "dosplatform/multitasker.h"
#endif

namespace {

constexpr std::string_view kCaption = " \x7FReading config:   ";

// The platform words of conditions and line prefixes: true when the build bits hold one of
// `build` and the running system's bits one of `system`.
struct PlatformWord {
  const char* word;
  uint32_t build;
  uint32_t system;
};
// Both masks must match, so the same system can give different answers to different builds. A
// protected-mode DOS build under OS/2 has the bits 64 and 1: DOS matches both its masks, while OS2
// fails for want of the OS/2 build bit.
constexpr PlatformWord kPlatformWords[] = {
    {"OS2", kPlatformOs2Build, kPlatformOs2},
    {"NT", kPlatformOs2Build, kPlatformWinNt},
    {"WIN", kPlatformDosReal | kPlatformDosProt, kPlatformWin9x | kPlatformWinNt},
    {"DOS", kPlatformDosReal | kPlatformDosProt, kPlatformDos | kPlatformOs2},
};

// The conditions that test a switch of the run.
struct FlagCondition {
  const char* word;
  bool Settings::*on;
};
constexpr FlagCondition kFlagConditions[] = {
    {"IMPORT", &Settings::import_mode},     {"DUPECHECK", &Settings::dupe_check_requested},
    {"SPECIAL", &Settings::special_mode},   {"DEBUG", &Settings::debug_mode},
    {"KTXCTL", &Settings::ktx_processing},
};

// DRIVESPACE(d) n: the condition word begins with it.
constexpr std::string_view kDriveSpaceWord = "DRIVESPACE";

// Replacements per line before a variable counts as referring to itself: far more than the
// variables a line of 255 characters can hold.
constexpr int kMaxExpansions = 1024;

int64_t RootFreeBytes(int) { return FreeDiskBytes("/"); }

bool Bit(uint32_t set, int n) { return n >= 0 && n < 32 && ((set >> n) & 1u) != 0; }
void PutBit(uint32_t& set, int n, bool on) {
  // Shifting a 32-bit value by 32 or more is undefined, so positions outside 0 to 31 change
  // nothing here and read as off in Bit.
  if (n < 0 || n >= 32) return;
  if (on)
    set |= 1u << n;
  else
    set &= ~(1u << n);
}

std::string NextWordUpper(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }

void LeftoverTest(ConfigReaderState& r) {
  if (!NextWordUpper(r).empty()) HaltRun(ExitCode::kBadConfigLine);
}

// The word after END must name the block that is open; a different one ends the run. Without a
// word it closes the current file, which is refused inside a FILELIST or ARCHIVER block.
// ReadConfigLevels acts on end_of_file before it reads the next line.
void HandleEnd(ConfigReaderState& r) {
  std::string w = NextWordUpper(r);
  if (r.in_archiver && w == "ARCHIVER") {
    r.in_archiver = false;
    EndArchiverBlock(r);
  } else if (r.in_ok_file && w == "OKFILE") {
    r.in_ok_file = false;
    EndOkFileBlock(r);
  } else if (r.in_file_list && w == "FILELIST") {
    r.in_file_list = false;
    r.dupe_skip = false;
    EndFileListBlock(r);
  } else if (w.empty() && (r.in_file_list || r.in_archiver)) {
    HaltRun(ExitCode::kBadConfigLine);
  } else if (w.empty()) {
    r.end_of_file = true;
  } else {
    HaltRun(ExitCode::kBadConfigLine);
  }
}

void HandleInclude(ConfigReaderState& r, const Settings& cfg) {
  std::string name = NextWordUpper(r);
  LeftoverTest(r);
  OpenConfigLevel(r.levels, kCaption, IncludeFileName(name, cfg.config_file_path));
  // Only after OpenConfigLevel, which has saved the old number as the line to return to.
  Run().current_line_no = 0;
}

void Dispatch(ConfigReaderState& r, const std::string& word, Settings& cfg) {
  if (r.in_file_list) {
    // END does not come through here, so a skipped block can still be closed although its other
    // statements are dropped unexamined.
    if (r.dupe_skip) return;
    if (!HandleFileListKeyword(r, word)) HaltRun(ExitCode::kBadConfigLine);
    LeftoverTest(r);
  } else if (r.in_archiver) {
    if (!HandleArchiverKeyword(r, word)) HaltRun(ExitCode::kBadConfigLine);
    LeftoverTest(r);
  } else if (r.in_ok_file) {
    if (!HandleOkFileKeyword(r, word)) HaltRun(ExitCode::kBadConfigLine);
  } else if (word == "INCLUDE") {
    HandleInclude(r, cfg);
  } else {
    if (!HandleTopLevelKeyword(r, word, cfg)) HaltRun(ExitCode::kBadConfigLine);
    LeftoverTest(r);
  }
}

const ConfigDialect kTabulonDialect{kCaption, HandleEnd, Dispatch};

// The running system's version as the start-up took it: major in the high byte, minor in the
// low byte.
#ifndef TABULON_DOS_FLAVOUR
std::string SystemVersionText(uint16_t word) {
  return std::to_string(word >> 8) + "." + std::to_string(word & 0xFF);
}
#endif

}  // namespace

int64_t (*g_drive_free_bytes)(int drive) = RootFreeBytes;

bool IsPositiveIf(const std::string& word) { return word == "IF"; }

// Stores the result for one nesting level. For IFN (positive is false) the value is turned round
// first, so IFN with a false condition makes the level active.
void SetIfLevel(uint32_t& level_set, int depth, bool value, bool positive) {
  if (!positive) value = !value;
  PutBit(level_set, depth, value);
}

bool TestPlatformWord(const std::string& word, uint32_t platform_bits, bool& known) {
  for (const PlatformWord& platform : kPlatformWords)
    if (word == platform.word) {
      known = true;
      return (platform_bits & platform.build) != 0 && (platform_bits & platform.system) != 0;
    }
  known = false;
  return false;
}

std::vector<std::string_view> ConditionWords() {
  std::vector<std::string_view> words;
  for (const PlatformWord& platform : kPlatformWords) words.emplace_back(platform.word);
  for (const FlagCondition& flag : kFlagConditions) words.emplace_back(flag.word);
  words.emplace_back(kDriveSpaceWord);
  return words;
}

bool EvaluateCondition(ConfigReaderState& r, const std::string& c, const Settings& cfg) {
  bool known = false;
  bool platform = TestPlatformWord(c, cfg.platform_bits, known);
  if (known) return platform;
  for (const FlagCondition& flag : kFlagConditions)
    if (c == flag.word) return cfg.*flag.on;
  if (c.compare(0, kDriveSpaceWord.size(), kDriveSpaceWord) == 0) {
    // DRIVESPACE has ten letters, so the parenthesis is expected at the 1-based position 11.
    int pos = 11;
    std::string drive = CutDelimited(c, pos, '(', ')');
    if (drive.empty()) HaltRun(ExitCode::kMissingParameter);
    int32_t limit = CutNumber(r.line, r.pos);
    // The condition word is upper case, so 'C' (67) gives drive 3, counting A as 1.
    int64_t free_bytes = g_drive_free_bytes(static_cast<unsigned char>(drive[0]) - 64);
    // Where the figure cannot be read the condition is false.
    if (free_bytes < 0) return false;
    // True when space is short: with a limit of 1000, 999 free bytes pass and 1000 do not.
    return free_bytes < limit;
  }
  // What is left must involve a variable. Alone, it is true when it has a non-empty value. With a
  // second word, the side that expands is compared with the other as it stands, the first word
  // being tried first. If neither expands, the run ends.
  std::string w = NextWordUpper(r);
  std::string replaced = c;
  if (w.empty()) return ExpandVariable(cfg.define_list, replaced) && !replaced.empty();
  if (ExpandVariable(cfg.define_list, replaced)) return replaced == w;
  std::string other = w;
  if (ExpandVariable(cfg.define_list, other)) return c == other;
  HaltRun(ExitCode::kBadVariable);
}

void ExpandLineVariables(std::string& line, int pos, const DefineList& defines) {
  int expansions = 0;
  // Each pass replaces at most one variable and then reads the same word again, so a second
  // variable in it, or one inside the inserted value, is found the next time round.
  for (;;) {
    int start = pos;
    std::string word = CutWord(line, pos);
    if (word.empty()) {
      // A blank at the position (a value that was empty or began with a blank) is skipped;
      // only the end of the line ends the expansion.
      if (pos == start) break;
      continue;
    }
    int inner = 1;
    std::string name = CutDelimited(word, inner, '%', '%');
    if (name.empty()) continue;
    std::string value = "%" + name + "%";
    if (!ExpandVariable(defines, value)) HaltRun(ExitCode::kBadVariable);
    if (++expansions > kMaxExpansions) HaltRun(ExitCode::kBadVariable);
    // In "LOG %DIR%X" the word starts at 5 and its '%' is at offset 0, so the index is 4 and the
    // five characters of %DIR% are replaced.
    std::size_t at = static_cast<std::size_t>(start - 1) + word.find('%');
    line.replace(at, name.size() + 2, value);
    CutTextInPlace(line);
    pos = start;
  }
}

std::string TakeStatementWord(ConfigReaderState& r, const Settings& cfg) {
  if (r.line.empty() || static_cast<unsigned char>(r.line[0]) > '~') return {};
  r.pos = 1;
  std::string first = NextWordUpper(r);
  if (first == "IF" || first == "IFN") {
    ++r.depth;
    // The level set has 32 bits: a deeper nesting cannot be kept apart.
    if (r.depth > kMaxIfDepth) HaltRun(ExitCode::kBadConfigLine);
    std::string c = NextWordUpper(r);
    // Bit 0 starts on and stands for text outside any IF. Under an inactive outer level the
    // condition is not evaluated, so an unknown variable in it does not end the run. From a
    // level_set of 1, a true IF at depth 1 gives 3, and a false one nested in it leaves 3 with the
    // depth at 2.
    if (Bit(r.level_set, r.depth - 1))
      SetIfLevel(r.level_set, r.depth, EvaluateCondition(r, c, cfg), IsPositiveIf(first));
    else
      PutBit(r.level_set, r.depth, false);
  } else if (first == "ELSEIF") {
    if (r.depth == 0) HaltRun(ExitCode::kElseifWithoutIf);
    // ELSEIF takes no condition: it flips the current level, and only while the level around it is
    // active.
    if (Bit(r.level_set, r.depth - 1))
      PutBit(r.level_set, r.depth, !Bit(r.level_set, r.depth));
    else
      PutBit(r.level_set, r.depth, false);
  } else if (first == "ENDIF") {
    if (r.depth == 0) HaltRun(ExitCode::kEndifWithoutIf);
    --r.depth;
  } else {
    // Not a conditional word: it is read again after the expansion, so a variable may supply the
    // statement word itself.
    r.pos = 1;
  }
  // A statement may follow the conditional words on the same line, as in IF DEBUG with a keyword
  // behind it; the level still stays open until ENDIF.
  if (!Bit(r.level_set, r.depth)) return {};

  ExpandLineVariables(r.line, r.pos, cfg.define_list);
  std::string word = NextWordUpper(r);
  bool known = false;
  bool passes = TestPlatformWord(word, cfg.platform_bits, known);
  if (known) {
    if (!passes) return {};
    word = NextWordUpper(r);
  }
  return word;
}

std::string IncludeFileName(const std::string& name, const std::string& config_file_path) {
  const bool absolute = name.find(':') != std::string::npos ||
                        (!name.empty() && (name[0] == '\\' || name[0] == '/'));
  if (absolute) return name;
  // With C:\TAB\TABULON.CFG the last separator is at index 6, so AREAS.INC becomes
  // C:\TAB\AREAS.INC. Without a separator the name stays as it is.
  const std::size_t cut = config_file_path.find_last_of("\\/");
  return cut == std::string::npos ? name
                                  : CutText(config_file_path.substr(0, cut + 1) + name);
}

void ProcessDialectLine(ConfigReaderState& r, const std::string& line, const ConfigDialect& dialect,
                        Settings& cfg) {
  r.line = CutText(line);
  const std::string word = TakeStatementWord(r, cfg);
  if (word.empty()) return;
  if (word == "END")
    dialect.end(r);
  else
    dialect.dispatch(r, word, cfg);
}

void ProcessConfigLine(ConfigReaderState& r, const std::string& line, Settings& cfg) {
  ProcessDialectLine(r, line, kTabulonDialect, cfg);
}

void SetUpSemaphores(Settings& cfg, IdleTime& idle) {
  SemaphoreList& list = cfg.semaphore_list;
  // Goes in list order and waits before creating, so a record with both flags first waits on the
  // file and then puts up its own.
  for (SemaphoreRec& rec : list) {
    // A file this run has just created keeps only the BBS away, never the run itself.
    if ((rec.flags & kSemaphoreCheck) && !IsOwnSemaphore(list, rec.name))
      WaitForSemaphore(rec.name, rec.hours, cfg.creation_date_flag, idle);
    if (rec.flags & kSemaphoreSet) {
      DosFile file;
      if (DeleteAndCreateFile(file, rec.name, kModeReadWrite) >= 0) {
        rec.flags |= kSemaphoreCreated;
        CloseFileChecked(file);
      } else {
        // The BBS is not kept away: say so.
        LogLine('!', "Can't create semaphore " + rec.name);
      }
    }
  }
}

void ReadConfigLevels(ConfigReaderState& r, const ConfigDialect& dialect, Settings& cfg) {
  ConfigLevelStackRec& levels = r.levels;
  levels.depth = 0;
  Run().current_line_no = 0;
  r.end_of_file = false;
  OpenConfigLevel(levels, dialect.caption, cfg.config_file_path);
  std::string line;
  while (levels.depth > 0) {
    ConfigLevelRec& level = TopConfigLevel(levels);
    // The flag is tested first, so that END alone stops the reading at once. It is cleared before
    // the outer file resumes, or that file would be closed as well.
    if (r.end_of_file || ReadLevelLine(levels, line, kConfigComment, Run().current_line_no) != 0) {
      r.end_of_file = false;
      CloseConfigLevel(levels, dialect.caption);
      continue;
    }
    Display().UpdateProgress(level.read_position, static_cast<uint32_t>(level.file_size), StatusWindow::kLeft);
    // Set before the line is handled, so that a halt in a handler carries the text that caused it.
    Run().error_context_text = line;
    ProcessDialectLine(r, line, dialect, cfg);
  }
}

void ReadConfigFiles(Settings& cfg, ConfigOutput& output, IdleTime& idle) {
  ConfigReaderState reader;
  reader.output = &output;
  reader.os_name = "Operatingsystem is ";
  ReadConfigLevels(reader, kTabulonDialect, cfg);
  FinishConfigReading(reader, cfg, idle);
}

void FinishConfigReading(ConfigReaderState& r, Settings& cfg, IdleTime& idle) {
  Display().ShowFreeMemory();
  std::fflush(stdout);
  Run().current_line_no = 0;
  if (!AnyFileListDefined(r.output->lists)) HaltRun(ExitCode::kNoListDefined);
  if (cfg.area_file_path.empty()) HaltRun(ExitCode::kNoAreaFile);
  if (cfg.ktx_control_dir.empty()) cfg.ktx_processing = false;

  struct ModeLine {
    const char* text;
    bool on;
  };
  const ModeLine modes[] = {
      {"Dupecheck enabled",
       cfg.dupe_check_requested && (cfg.dupe_check_mode == 2 || cfg.dupe_check_mode == 3)},
      {"Specialmode enabled", cfg.special_mode},
      {"Debugmode enabled", cfg.debug_mode},
      {"Importmode enabled", cfg.import_mode && !cfg.import_no_desc_only},
      {"NoDesc importmode enabled", cfg.import_no_desc_only},
      {"Manual description edititing enabled", cfg.edit_imported_desc_mode},
      {"Manual description adding enabled",
       !cfg.edit_imported_desc_mode && cfg.add_missing_desc_mode},
      {"No PktInbound definded, CreatePkt disabled", r.createpkt_read && cfg.pkt_inbound.empty()},
      {"KTX Controlfile processing disabled", !cfg.ktx_processing},
  };
  for (const ModeLine& mode : modes)
    if (mode.on) LogLine(':', mode.text);

  // Comes after the checks above, so a configuration that is refused there neither waits nor
  // creates semaphore files.
  SetUpSemaphores(cfg, idle);

  if (cfg.debug_mode) Display().MarkDebugMode();
}

void WriteLogHeader(ConfigReaderState& r, const Settings& cfg) {
  LogLine('+', cfg.begin_line);
  uint32_t bits = cfg.platform_bits;
#ifdef TABULON_DOS_FLAVOUR
  // The host as the multitasker probes found it, else the DOS version.
  const MultitaskerFlags& host = Multitasker();
  const std::string dos = std::to_string(DosMajorVersion()) + "." + std::to_string(DosMinorVersion());
  std::string running;
  if (host.DesqviewPresent) {
    running = " under DESQview version " + std::to_string(host.DesqviewVersion >> 8) + "." +
              std::to_string(host.DesqviewVersion & 0xFF);
  } else if (host.InOs2DosSession) {
    const uint16_t os2 = GetOs2VersionFromDos();
    running = " under OS/2 V" + std::to_string(os2 >> 8) + "." + std::to_string(os2 & 0xFF);
  } else if (host.TimeSliceCallAvailable) {
    running = " in a Virtual DOS V" + dos + " Machine";
  } else {
    running = " under DOS V" + dos;
  }
  LogLine(':', "Running" + running);
#else
  LogLine(':', "Running under Linux V" + SystemVersionText(cfg.os_version_word));
#endif
  if (bits & kPlatformWinNt)
    LogLine(':', r.os_name + "Windows NT");
  else if (bits & kPlatformWin9x)
    LogLine(':', r.os_name + "Windows 95/98");
#ifdef TABULON_DOS_FLAVOUR
  else if (host.TimeSliceCallAvailable && (bits & kPlatformOs2))
    LogLine(':', r.os_name + "OS/2");
#endif
  // Without a define named OS the line is still written, with nothing after "is".
  const std::string* os = FindDefine(cfg.define_list, "OS");
  LogLine(':', "%OS% is " + UpperCaseStr(os ? *os : std::string()));
}
