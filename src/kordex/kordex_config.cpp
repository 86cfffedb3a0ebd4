#include "kordex/kordex_config.h"

#include "config/config_keywords.h"
#include "config/config_reader.h"
#include "config/config_state.h"
#include "foundation/config_level_display.h"
#include "foundation/config_levels.h"
#include "foundation/console_windows.h"
#include "foundation/defines.h"
#include "foundation/files.h"
#include "foundation/line_breaks.h"
#include "foundation/line_reader.h"
#include "foundation/log_file.h"
#include "foundation/monitor_pipe.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/run_state.h"
#include "foundation/semaphores.h"
#include "foundation/settings.h"
#include "foundation/short_text.h"
#include "foundation/text_search.h"
#include "foundation/text_words.h"
#include "kordex/kordex_run.h"
#include "kordex/kordex_services.h"
#include "kordex/kordex_state.h"

namespace {

const std::string kConfigCaption = "\x7F Reading config:   ";
constexpr std::size_t kMaxLogClasses = 20;

// The Tabulon block being skipped ("ARCHIVER", "OKFILE", "FILELIST"), empty outside one.
std::string g_block;
bool g_end_of_file = false;

std::string NextWordUpper() { return CutWordUpper(Reader().line, Reader().pos); }
std::string NextWord() { return CutWord(Reader().line, Reader().pos); }

void HandleEnd() {
  std::string word = NextWordUpper();
  if (word.empty()) {
    // END alone ends the file, also inside a block (whose flag then stays set).
    g_end_of_file = true;
  } else if (!g_block.empty() && word == g_block) {
    g_block.clear();
  } else {
    HaltRun(240);
  }
}

void HandleInclude() {
  std::string name = NextWordUpper();
  if (name.find(':') == std::string::npos && !(name.size() > 0 && (name[0] == '\\' || name[0] == '/'))) {
    const std::string& main = Cfg().config_file_path;
    std::size_t cut = main.find_last_of("\\/");
    if (cut != std::string::npos) name = CutText(main.substr(0, cut + 1) + name);
  }
  OpenKordexConfigLevel(name);
  Run().current_line_no = 0;
}

void HandleMaxAreaFile() {
  Settings& cfg = Cfg();
  std::string path = NextWordUpper();
  cfg.area_file_path = path;
  std::size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  cfg.area_file_dir = dir;
}

void HandleSnoop() {
  Cfg().snoop_pipe_name = NextWord();
  CloseMonitorPipe();
  if (!Cfg().snoop_pipe_name.empty()) StartLogMonitor(Cfg().snoop_pipe_name, KordexProgramText());
}

void HandleLogFile() {
  Settings& cfg = Cfg();
  std::string path = NextWordUpper();
  // A second LOGFILE replaces the first without an end line.
  CloseLogFile(-1);
  cfg.log_file_name = path;
  if (OpenKordexLogFile() < 0) {
    Run().error_context_text = path;
    HaltRun(54);
  }
  // The Begin text (Cfg().begin_line), the system and %OS% lines.
  WriteLogHeader();
  std::string classes = NextWord();
  if (!classes.empty()) cfg.log_classes = CutText("+!\xFE" + classes, kMaxLogClasses);
  if (Kordex().dupe_check_requested) LogLine(':', "Dupecheck enabled");
  if (Kordex().ignore_busy_and_semaphores) LogLine(':', "Ignore TABULON.BSY and semaphores");
}

void Dispatch(const std::string& word) {
  if (!g_block.empty()) return;
  if (word == "INCLUDE") {
    HandleInclude();
  } else if (word == "ARCHIVER" || word == "OKFILE" || word == "FILELIST") {
    g_block = word;
  } else if (word == "WAITIFERROR" || word == "USEMAXHOMEDIR" || word == "USEFCREATIONDATE" ||
             word == "SEMAPHORE" || word == "DEFINE") {
    // The same meaning as in Tabulon: the shared keyword handlers.
    HandleTopLevelKeyword(word);
  } else if (word == "MAXAREAFILE") {
    HandleMaxAreaFile();
  } else if (word == "SNOOP") {
    HandleSnoop();
  } else if (word == "LOGFILE") {
    HandleLogFile();
  }
  // Every other keyword is Tabulon's: ignored with the rest of its line.
}

}  // namespace

void OpenKordexConfigLevel(std::string_view name) { OpenConfigLevel(kConfigCaption, name); }

void ProcessKordexConfigLine(const std::string& line) {
  // Conditions, variables and platform prefixes as Tabulon reads them.
  Reader().line = CutText(line);
  std::string word = TakeStatementWord();
  if (word.empty()) return;
  if (word == "END") {
    HandleEnd();
    return;
  }
  Dispatch(word);
}

void ReadKordexConfig() {
  DetectOperatingSystem();
  Run().error_context_text.clear();
  Cfg().snoop_pipe_name.clear();
  ConfigLevels().depth = 0;
  Run().current_line_no = 0;
  g_block.clear();
  g_end_of_file = false;
  OpenKordexConfigLevel(Cfg().config_file_path);
  std::string line;
  while (ConfigLevels().depth > 0) {
    ConfigLevelRec& level = TopConfigLevel();
    if (g_end_of_file || ReadCleanLine(line, kConfigComment, level.read_position, Run().current_line_no) != 0) {
      g_end_of_file = false;
      CloseConfigLevel(kConfigCaption);
      continue;
    }
    if (LevelDisplay().update_progress)
      LevelDisplay().update_progress(level.read_position, static_cast<uint32_t>(level.file_size));
    Run().error_context_text = line;
    ProcessKordexConfigLine(line);
  }
  Run().current_line_no = 0;
  Run().error_context_text.clear();
  // -B: no semaphore is waited for or created.
  if (!Kordex().ignore_busy_and_semaphores) SetUpSemaphores();
}
