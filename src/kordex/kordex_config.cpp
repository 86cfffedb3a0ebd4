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

// One reading of the configuration by Kordex: the run state it reads for (LOGFILE reports
// Kordex's switches) and the Tabulon block being skipped.
struct KordexReading {
  const KordexState& kordex;
  std::string block;  // "ARCHIVER", "OKFILE" or "FILELIST"; empty outside one
};

std::string NextWordUpper(ConfigReaderState& r) { return CutWordUpper(r.line, r.pos); }
std::string NextWord(ConfigReaderState& r) { return CutWord(r.line, r.pos); }

void HandleEnd(ConfigReaderState& r, KordexReading& reading) {
  std::string word = NextWordUpper(r);
  if (word.empty()) {
    // END alone ends the file, also inside a block (whose flag then stays set).
    r.end_of_file = true;
  } else if (!reading.block.empty() && word == reading.block) {
    reading.block.clear();
  } else {
    HaltRun(ExitCode::kBadConfigLine);
  }
}

void HandleInclude(ConfigReaderState& r, const Settings& cfg) {
  OpenKordexConfigLevel(r, IncludeFileName(NextWordUpper(r), cfg.config_file_path));
  Run().current_line_no = 0;
}

void HandleMaxAreaFile(ConfigReaderState& r, Settings& cfg) {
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

void HandleLogFile(ConfigReaderState& r, const KordexState& k, Settings& cfg) {
  std::string path = NextWordUpper(r);
  // A second LOGFILE replaces the first without an end line.
  CloseLogFile(-1);
  cfg.log_file_name = path;
  if (OpenKordexLogFile(cfg, k.ignore_busy_and_semaphores) < 0) {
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
  void (*handler)(ConfigReaderState& r, const std::string& word, KordexReading& reading,
                  Settings& cfg);
};

void SkipBlock(ConfigReaderState&, const std::string& word, KordexReading& reading, Settings&) {
  reading.block = word;
}
// The same meaning as in Tabulon: the shared keyword handlers.
void SharedKeyword(ConfigReaderState& r, const std::string& word, KordexReading&, Settings& cfg) {
  HandleTopLevelKeyword(r, word, cfg);
}

const KordexKeyword kKordexKeywords[] = {
    {"INCLUDE",
     [](ConfigReaderState& r, const std::string&, KordexReading&, Settings& cfg) {
       HandleInclude(r, cfg);
     }},
    {"ARCHIVER", SkipBlock},
    {"OKFILE", SkipBlock},
    {"FILELIST", SkipBlock},
    {"WAITIFERROR", SharedKeyword},
    {"USEMAXHOMEDIR", SharedKeyword},
    {"USEFCREATIONDATE", SharedKeyword},
    {"SEMAPHORE", SharedKeyword},
    {"DEFINE", SharedKeyword},
    {"MAXAREAFILE",
     [](ConfigReaderState& r, const std::string&, KordexReading&, Settings& cfg) {
       HandleMaxAreaFile(r, cfg);
     }},
    {"SNOOP",
     [](ConfigReaderState& r, const std::string&, KordexReading&, Settings&) { HandleSnoop(r); }},
    {"LOGFILE",
     [](ConfigReaderState& r, const std::string&, KordexReading& reading, Settings& cfg) {
       HandleLogFile(r, reading.kordex, cfg);
     }},
};

void Dispatch(ConfigReaderState& r, const std::string& word, KordexReading& reading,
              Settings& cfg) {
  if (!reading.block.empty()) return;
  for (const KordexKeyword& keyword : kKordexKeywords)
    if (word == keyword.word) {
      keyword.handler(r, word, reading, cfg);
      return;
    }
}

}  // namespace

std::vector<std::string_view> KordexConfigKeywordWords() {
  std::vector<std::string_view> words;
  for (const KordexKeyword& keyword : kKordexKeywords) words.emplace_back(keyword.word);
  return words;
}

void OpenKordexConfigLevel(ConfigReaderState& r, std::string_view name) {
  OpenConfigLevel(r.levels, kConfigCaption, name);
}

void ReadKordexConfig(Settings& cfg, const KordexState& kordex, IdleTime& idle) {
  ConfigReaderState reader;
  // The log header names the system itself.
  reader.os_name = DetectOperatingSystem(cfg);
  Run().error_context_text.clear();
  KordexReading reading{kordex, {}};
  const ConfigDialect dialect{
      kConfigCaption, [&reading](ConfigReaderState& r) { HandleEnd(r, reading); },
      [&reading](ConfigReaderState& r, const std::string& word, Settings& cfg) {
        Dispatch(r, word, reading, cfg);
      }};
  ReadConfigLevels(reader, dialect, cfg);
  Run().current_line_no = 0;
  Run().error_context_text.clear();
  // -B: no semaphore is waited for or created.
  if (!kordex.ignore_busy_and_semaphores) SetUpSemaphores(cfg, idle);
}
