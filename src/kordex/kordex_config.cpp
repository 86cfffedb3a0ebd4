#include "kordex/kordex_config.h"

#include "config/config_keywords.h"
#include "config/config_levels.h"
#include "config/config_reader.h"
#include "config/config_reader_state.h"
#include "console/console_windows.h"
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
#include "kordex/kordex_run.h"
#include "kordex/kordex_services.h"
#include "kordex/kordex_state.h"
#include "services/log_file.h"
#include "services/monitor_pipe.h"
#include "services/semaphores.h"

namespace {

constexpr std::string_view kConfigCaption = "\x7F Reading config:   ";
constexpr std::size_t kMaxLogClasses = 20;

// The Tabulon block being skipped ("ARCHIVER", "OKFILE", "FILELIST"), empty outside one.
std::string g_block;
// The run state of the reading in progress: the keyword handlers are called through the
// shared reader's dialect, which passes only the settings.
const KordexState* g_reading_for = nullptr;

std::string NextWordUpper(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }
std::string NextWord(ConfigReaderState& r) { return CutWord(r.line, r.pos); }

void HandleEnd(ConfigReaderState& r) {
  std::string word = NextWordUpper(r);
  if (word.empty()) {
    // END alone ends the file, also inside a block (whose flag then stays set).
    r.end_of_file = true;
  } else if (!g_block.empty() && word == g_block) {
    g_block.clear();
  } else {
    HaltRun(ExitCode::kBadConfigLine);
  }
}

void HandleInclude(ConfigReaderState& r) {
  OpenKordexConfigLevel(r, IncludeFileName(NextWordUpper(r), Cfg().config_file_path));
  Run().current_line_no = 0;
}

void HandleMaxAreaFile(ConfigReaderState& r) {
  Settings& cfg = Cfg();
  // As written: a missing area file is reported under the name the configuration gives it
  // (names are looked up without regard to case).
  std::string path = NextWord(r);
  cfg.area_file_path = path;
  std::size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  cfg.area_file_dir = dir;
}

// The pipe's name stays with the monitor pipe that runs under it: nothing else of Kordex reads
// it.
void HandleSnoop(ConfigReaderState& r) {
  const std::string pipe_name = NextWord(r);
  CloseMonitorPipe();
  if (!pipe_name.empty()) StartLogMonitor(pipe_name, KordexProgramText());
}

void HandleLogFile(ConfigReaderState& r) {
  Settings& cfg = Cfg();
  std::string path = NextWordUpper(r);
  // A second LOGFILE replaces the first without an end line.
  CloseLogFile(-1);
  cfg.log_file_name = path;
  const KordexState& k = *g_reading_for;
  if (OpenKordexLogFile(k.ignore_busy_and_semaphores) < 0) {
    Run().error_context_text = path;
    HaltRun(ExitCode::kCannotCreate);
  }
  // The Begin text (the settings' begin_line), the system and %OS% lines.
  WriteLogHeader(r, cfg);
  std::string classes = NextWord(r);
  if (!classes.empty()) cfg.log_classes = CutText("+!\xFE" + classes, kMaxLogClasses);
  if (k.dupe_check_requested) LogLine(':', "Dupecheck enabled");
  if (k.ignore_busy_and_semaphores) LogLine(':', "Ignore TABULON.BSY and semaphores");
}

// The keywords Kordex takes; every other keyword is Tabulon's and is ignored with the rest of
// its line.
struct KordexKeyword {
  const char* word;
  void (*handler)(ConfigReaderState& r, const std::string& word);
};

void SkipBlock(ConfigReaderState&, const std::string& word) { g_block = word; }
// The same meaning as in Tabulon: the shared keyword handlers.
void SharedKeyword(ConfigReaderState& r, const std::string& word) {
  HandleTopLevelKeyword(r, word, Cfg());
}

const KordexKeyword kKordexKeywords[] = {
    {"INCLUDE", [](ConfigReaderState& r, const std::string&) { HandleInclude(r); }},
    {"ARCHIVER", SkipBlock},
    {"OKFILE", SkipBlock},
    {"FILELIST", SkipBlock},
    {"WAITIFERROR", SharedKeyword},
    {"USEMAXHOMEDIR", SharedKeyword},
    {"USEFCREATIONDATE", SharedKeyword},
    {"SEMAPHORE", SharedKeyword},
    {"DEFINE", SharedKeyword},
    {"MAXAREAFILE", [](ConfigReaderState& r, const std::string&) { HandleMaxAreaFile(r); }},
    {"SNOOP", [](ConfigReaderState& r, const std::string&) { HandleSnoop(r); }},
    {"LOGFILE", [](ConfigReaderState& r, const std::string&) { HandleLogFile(r); }},
};

void Dispatch(ConfigReaderState& r, const std::string& word, Settings&) {
  if (!g_block.empty()) return;
  for (const KordexKeyword& keyword : kKordexKeywords)
    if (word == keyword.word) {
      keyword.handler(r, word);
      return;
    }
}

const ConfigDialect kKordexDialect{kConfigCaption, HandleEnd, Dispatch};

}  // namespace

std::vector<std::string_view> KordexConfigKeywordWords() {
  std::vector<std::string_view> words;
  for (const KordexKeyword& keyword : kKordexKeywords) words.emplace_back(keyword.word);
  return words;
}

void OpenKordexConfigLevel(ConfigReaderState& r, std::string_view name) {
  OpenConfigLevel(r.levels, kConfigCaption, name);
}

void ReadKordexConfig(const KordexState& kordex) {
  ConfigReaderState reader;
  // The log header names the system itself.
  reader.os_name = DetectOperatingSystem();
  Run().error_context_text.clear();
  g_block.clear();
  struct Reading {
    explicit Reading(const KordexState& k) { g_reading_for = &k; }
    ~Reading() { g_reading_for = nullptr; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
  } reading(kordex);
  ReadConfigLevels(reader, kKordexDialect, Cfg());
  Run().current_line_no = 0;
  Run().error_context_text.clear();
  // -B: no semaphore is waited for or created.
  if (!kordex.ignore_busy_and_semaphores) SetUpSemaphores(Cfg());
}
