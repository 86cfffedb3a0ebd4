#include "interchange/run_program.h"

#include <algorithm>
#include <vector>

#include "console/console_windows.h"
#include "console/message_box.h"
#include "foundation/dos_files.h"
#include "foundation/program_hooks.h"
#include "foundation/run_halt.h"
#include "foundation/settings.h"
#include "foundation/text_search.h"
#include "platform/child_process.h"
#include "platform/dos_path.h"
#include "platform/signals.h"
#include "platform/system_facts.h"
#include "platform/working_dir.h"
#include "services/log_file.h"
#include "services/monitor_pipe.h"
#include "services/semaphores.h"
#ifdef TABULON_DOS_FLAVOUR
#include "config/config_reader_state.h"
#include "dosplatform/bios_console.h"
#endif

const std::string kNoTitle(1, '\0');

namespace {

constexpr char kDefaultShell[] = "/bin/sh";
constexpr int kModeShowLine = 1;
constexpr std::size_t kShownCommandLength = 72;

enum ValueSlot : int { kArchive = 0, kFiles = 1, kProgramDir = 2, kSlotCount = 3 };
constexpr const char* kPlaceholders[kSlotCount] = {"%A", "%F", "%P"};

// A piece of a command: literal text from the configuration, or one value.
struct Piece {
  std::string text;
  int slot = -1;  // -1 for literal text
};

// The three values as the program shows them and as the child receives them.
struct Values {
  bool given[kSlotCount] = {false, false, false};
  std::string shown[kSlotCount];
  std::string passed[kSlotCount];
};

std::string AbsoluteHostPath(const std::string& dos) {
  std::string host = HostPathOf(dos);
  if (!host.empty() && host[0] != '/') host = CurrentHostDirectory() + "/" + host;
  return host;
}

Values PrepareValues(const TemplateValues& v) {
  Values out;
  if (v.fill_archive) {
    out.given[kArchive] = true;
    out.shown[kArchive] = v.archive;
    out.passed[kArchive] = AbsoluteHostPath(v.archive);
  }
  if (v.fill_files) {
    out.given[kFiles] = true;
    out.shown[kFiles] = v.files;
    out.passed[kFiles] = v.files_on_disk ? AbsoluteHostPath(v.files) : v.files;
  }
  if (v.program_dir != nullptr) {
    const ProgramPlace& place = *v.program_dir;
    out.given[kProgramDir] = true;
    out.shown[kProgramDir] = place.dir;
    // The directory as the host spells it (the program was started there); resolved from its
    // DOS text only when that is not known.
    std::string host = place.host_dir.empty() ? AbsoluteHostPath(place.dir) : place.host_dir;
    if (host.empty() || host.back() != '/') host += '/';
    out.passed[kProgramDir] = host;
  }
  return out;
}

// The command cut at the first occurrence of each given placeholder. The positions are all
// taken from the configured text, so no value is ever searched for a placeholder.
std::vector<Piece> SplitAtPlaceholders(const std::string& text, const Values& values) {
  struct Hit {
    int at;
    int slot;
  };
  std::vector<Hit> hits;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!values.given[slot]) continue;
    const int at = IndexOfTextNoCase(text, kPlaceholders[slot]);
    if (at >= 0) hits.push_back({at, slot});
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.at < b.at; });
  std::vector<Piece> pieces;
  std::size_t from = 0;
  for (const Hit& hit : hits) {
    pieces.push_back({text.substr(from, static_cast<std::size_t>(hit.at) - from), -1});
    pieces.push_back({std::string(), hit.slot});
    from = static_cast<std::size_t>(hit.at) + 2;
  }
  pieces.push_back({text.substr(from), -1});
  return pieces;
}

std::string JoinShown(const std::vector<Piece>& pieces, const Values& values) {
  std::string out;
  for (const Piece& p : pieces) out += p.slot < 0 ? p.text : values.shown[p.slot];
  return out;
}

// One argument of a direct run, as shown and as passed.
struct Word {
  std::string shown;
  std::string passed;
};

// Splits at blanks of the literal text only: a value always stays inside one argument.
std::vector<Word> SplitWords(const std::vector<Piece>& pieces, const Values& values) {
  std::vector<Word> words;
  bool open = false;
  for (const Piece& p : pieces) {
    if (p.slot >= 0) {
      if (!open) words.emplace_back();
      open = true;
      words.back().shown += values.shown[p.slot];
      words.back().passed += values.passed[p.slot];
      continue;
    }
    for (char c : p.text) {
      if (c == ' ') {
        open = false;
        continue;
      }
      if (!open) words.emplace_back();
      open = true;
      words.back().shown += c;
      words.back().passed += c;
    }
  }
  return words;
}

// The shell text with the positional parameters in place of the placeholders, quoted for the
// place where each stands, so that a value is always one word the shell never reads: "${1}"
// outside quotes, ${1} inside double quotes, and '"${1}"' inside single quotes (the single
// quotes are closed around it).
std::string ShellScript(const std::vector<Piece>& pieces) {
  std::string out;
  char quote = 0;
  bool escaped = false;
  for (const Piece& p : pieces) {
    if (p.slot < 0) {
      for (char c : p.text) {
        out += c;
        if (escaped) {
          escaped = false;
        } else if (quote == '\'') {
          if (c == '\'') quote = 0;
        } else if (c == '\\') {
          escaped = true;
        } else if (quote == '"') {
          if (c == '"') quote = 0;
        } else if (c == '\'' || c == '"') {
          quote = c;
        }
      }
      continue;
    }
    if (escaped) {
      // A backslash in front of a placeholder would only escape the quote put there.
      out.pop_back();
      escaped = false;
    }
    const std::string param = "${" + std::to_string(p.slot + 1) + "}";
    if (quote == '"')
      out += param;
    else if (quote == '\'')
      out += "'\"" + param + "\"'";
    else
      out += "\"" + param + "\"";
  }
  return out;
}

void ExecFailBox(const std::string& first, const std::string& second = {}) {
  const std::string text = second.empty() ? "\x03" + first : "\x03" + first + "\r\n\x03" + second;
  ShowMessageBox(8, "Exec fail", text, nullptr, 500);
}

void LogExecError(const std::string& detail) {
  LogLine('!', "Error while Execute");
  LogLine('=', detail);
}

std::string UpperFirstWord(const std::string& text) {
  const std::size_t blank = text.find(' ');
  const std::size_t end = blank == std::string::npos ? text.size() : blank;
  return UpperCaseStr(text.substr(0, end)) + text.substr(end);
}

std::string WithoutFirstWord(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {};
  const std::size_t start = text.find_first_not_of(' ', blank);
  return start == std::string::npos ? std::string() : text.substr(start);
}

// A program named without a directory: the current directory first, then each directory of
// PATH. Returns the DOS text it was found under ("" when not found).
std::string FindProgram(const std::string& program) {
  auto is_file = [](const std::string& name) {
    FileSearchRec search;
    const bool found =
        StartFileSearch(search, name, kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive) == 0 &&
        (search.attr & kAttrDirectory) == 0;
    EndFileSearch(search);
    return found;
  };
  if (program.find_first_of("*?") != std::string::npos) return {};
  if (is_file(program)) return program;
  const std::string path = EnvironmentValue("PATH").value_or("");
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t colon = path.find(':', from);
    if (colon == std::string::npos) colon = path.size();
    std::string dir = path.substr(from, colon - from);
    from = colon + 1;
    if (dir.empty()) continue;
    dir = DosFormOfHostPath(dir);
    if (dir.back() != '\\') dir += '\\';
    if (is_file(dir + program)) return dir + program;
  }
  return {};
}

std::string RcText(const ChildOutcome& outcome) {
  // Termination kind / code: 0 and the exit status for a normal end; for a signal 2 (a trap:
  // a fault the program caused) or 3 (killed from outside) and the signal's number.
  int kind = 0, code = outcome.exit_code;
  if (!outcome.started) {
    code = 0;
  } else if (outcome.signalled) {
    static const int kTraps[] = {4, 5, 6, 7, 8, 11, 31};  // ILL TRAP ABRT BUS FPE SEGV SYS
    kind = std::find(std::begin(kTraps), std::end(kTraps), outcome.signal) != std::end(kTraps)
               ? 2
               : 3;
    code = outcome.signal;
  }
  return std::to_string(kind) + "/" + std::to_string(code);
}

std::string DurationText(int64_t milliseconds) {
  return milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                  : std::to_string(milliseconds) + " ms";
}

// Why a child did not end by itself; empty when it did. A shell reports a command that a
// signal ended as 128 + the signal's number.
std::string CutShortText(const ChildOutcome& outcome, bool shell, const ChildBounds& bounds) {
  constexpr int kShellSignalBase = 128, kHighestSignal = 64;
  if (outcome.timed_out) return "ran longer than " + DurationText(bounds.milliseconds);
  int signal = outcome.signalled ? outcome.signal : 0;
  if (shell && outcome.exit_code > kShellSignalBase &&
      outcome.exit_code <= kShellSignalBase + kHighestSignal)
    signal = outcome.exit_code - kShellSignalBase;
  if (signal == 0) return {};
  if (IsFileSizeSignal(signal))
    return bounds.file_bytes > 0
               ? "wrote a file past " + std::to_string((bounds.file_bytes + 1023) / 1024) + " KB"
               : std::string("wrote a file past the size limit");
  return "was ended by signal " + std::to_string(signal);
}

// Changes back to the remembered directory when the run is over.
class DirectoryReturn {
 public:
  explicit DirectoryReturn(std::string dir) : dir_(std::move(dir)) {}
  ~DirectoryReturn() noexcept(false) {
    if (dir_.empty()) return;
    if (!ChangeHostDirectory(dir_) && std::uncaught_exceptions() == 0)
      // A failed change of directory: the run-time error "Path not found".
      RaiseRuntimeError(ExitCode::kPathNotFound);
  }

 private:
  std::string dir_;
};

}  // namespace

std::string FillTemplateForDisplay(const std::string& command, const TemplateValues& values) {
  Values prepared;
  const bool flags[kSlotCount] = {values.fill_archive, values.fill_files,
                                  values.program_dir != nullptr};
  const std::string texts[kSlotCount] = {
      values.archive, values.files,
      values.program_dir != nullptr ? values.program_dir->dir : std::string()};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    prepared.given[slot] = flags[slot];
    prepared.shown[slot] = texts[slot];
  }
  return JoinShown(SplitAtPlaceholders(command, prepared), prepared);
}

int RunExternalProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                       const std::string& title) {
  return RunBoundedProgram(cfg, idle, command, mode, title, TemplateValues{}, ChildBounds{}).code;
}

int RunExternalProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                       const std::string& title, const TemplateValues& values) {
  return RunBoundedProgram(cfg, idle, command, mode, title, values, ChildBounds{}).code;
}

ProgramEnd RunBoundedProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                             const std::string& title, const TemplateValues& template_values,
                             const ChildBounds& bounds) {
  // '*' within the first word (its blank included): a direct run.
  bool direct = false;
  {
    const std::size_t blank = command.find(' ');
    const std::size_t end = blank == std::string::npos ? command.size() : blank + 1;
    const std::size_t star = command.find('*');
    if (star != std::string::npos && star < end) {
      command.erase(star, 1);
      direct = true;
    }
  }
  std::string shell = EnvironmentValue("COMSPEC").value_or("");
#ifdef TABULON_DOS_FLAVOUR
  // DOS under Windows 95/98 or NT: the shell is CMD.EXE in the directory of COMSPEC.
  if ((cfg.platform_bits & (kPlatformDosReal | kPlatformDosProt)) &&
      (cfg.platform_bits & (kPlatformWin9x | kPlatformWinNt)) && !shell.empty()) {
    const std::size_t cut = shell.find_last_of("\\/:");
    shell = (cut == std::string::npos ? std::string() : shell.substr(0, cut + 1)) + "CMD.EXE";
  }
#endif
  if (shell.empty()) shell = kDefaultShell;

  const bool no_title = title == kNoTitle;
  const std::string title_text =
      title.empty() ? std::string(" Operating System Shell ") : "\x03" + title;

  // The markers come out of the configured text before any value is put in.
  std::string work = command;
  std::string bracket;
  const std::size_t open = work.find('[');
  if (open != std::string::npos) {
    const std::size_t close = work.find(']', open + 1);
    if (close != std::string::npos) {
      bracket = work.substr(open + 1, close - open - 1);
      work.erase(open, close - open + 1);
      const std::size_t first = work.find_first_not_of(' ');
      work.erase(0, first == std::string::npos ? work.size() : first);
    } else {
      work.erase(open, 1);
    }
  }
  bool silent = false;
  const std::size_t caret = work.find('^');
  if (caret != std::string::npos) {
    work.erase(caret, 1);
    silent = true;
  }
  std::size_t amp = work.find('&');
  if (amp != std::string::npos) work.erase(amp, 1);

  const Values values = PrepareValues(template_values);
  const std::string display = UpperFirstWord(JoinShown(SplitAtPlaceholders(work, values), values));

  // '&' followed by a path with a directory: run from that directory.
  std::string return_dir;
  if (amp != std::string::npos) {
    std::size_t end = work.find(' ', amp);
    if (end == std::string::npos) end = work.size();
    const std::string word = work.substr(amp, end - amp);
    std::string dir, name, ext;
    SplitFileName(word, dir, name, ext);
    if (!dir.empty()) {
      std::string target = dir;
      if (target.size() > 1 && target.back() != ':') target.pop_back();
      const std::string here = CurrentHostDirectory();
      const std::string host = HostPathOf(target);
      if (host.empty() || !ChangeHostDirectory(host)) {
        ExecFailBox("Can't change to path ", target);
        LogExecError("Can't change to path " + target);
        return {};
      }
      return_dir = here;
      // A shell looks a bare name up along PATH only: the program goes by its path here,
      // spelled as it is on the disk.
      const std::string leaf = ResolveDosPath(name + ext).leaf;
      work.replace(amp, end - amp, direct ? name + ext : "./" + leaf);
    }
  }
  DirectoryReturn going_back(return_dir);

  if (mode == kModeShowLine)
    WriteLnStdOut(std::string(direct ? " Call " : " Shell ") + "~" +
                  display.substr(0, kShownCommandLength));

  std::vector<std::string> argv;
  if (direct) {
    std::vector<Word> words = SplitWords(SplitAtPlaceholders(work, values), values);
    const std::string program = words.empty() ? std::string() : UpperCaseStr(words[0].shown);
    std::string dir, name, ext;
    SplitFileName(program, dir, name, ext);
    const std::string found = dir.empty() ? FindProgram(program) : program;
    if (found.empty() || !FileExists(found)) {
      ExecFailBox("Can't find " + program);
      LogExecError("Can't find " + program);
      return {};
    }
    argv.push_back(AbsoluteHostPath(found));
    for (std::size_t i = 1; i < words.size(); ++i) argv.push_back(words[i].passed);
    LogLine('@', "Call " + found + " " + WithoutFirstWord(display));
  } else {
    std::vector<Piece> pieces = SplitAtPlaceholders(work, values);
    std::string script = ShellScript(pieces);
    if (!bracket.empty()) script = bracket + " " + script;
    argv = {shell, "-c", script, "sh"};
    for (int slot = 0; slot < kSlotCount; ++slot) argv.push_back(values.passed[slot]);
    LogLine('@', "Shell " + shell + " -c " + display);
  }

  // '^' sends a shell run's input and output to /dev/null behind the title box; a direct run
  // gets neither and has the cleared screen.
  const bool quiet = silent && !direct;
  RecheckSemaphores(cfg, idle);
  const bool box = quiet && !no_title;
  if (box) ShowMessageBox(3, "", title_text, nullptr, 0);
  SaveAndClearScreen(!quiet);
#ifdef TABULON_DOS_FLAVOUR
  // The protected-mode DOS build: the saved interrupt vectors go in for the child and come back
  // after it; there is no monitor pipe and no memory resize.
  SwapInterruptVectorsDos();
#endif
  CloseLogFile(-1);
  DisconnectMonitorPipe();
  const ChildOutcome outcome = RunChildProcess(argv, quiet, bounds);
  ReopenLogFile();
  ReconnectMonitorPipe();
#ifdef TABULON_DOS_FLAVOUR
  SwapInterruptVectorsDos();
#endif
  if (direct && outcome.started)
    LogLine('@', "Child-Rc = " + RcText(outcome));
  else
    LogLine('@', "OS-Rc = " + std::to_string(outcome.start_error) + "  Child-Rc = " +
                     RcText(outcome));
  RestoreSavedScreen();
  if (box) CloseCurrentWindow();
  ProgramEnd end;
  if (outcome.started && !outcome.signalled) end.code = outcome.exit_code;
  if (outcome.started) end.cut_short = CutShortText(outcome, !direct, bounds);
  return end;
}

namespace {

ProgramEnd RunArchiverTemplate(const Settings& cfg, IdleTime& idle,
                               const std::string& command_template,
                               const std::string& title, const std::string& archive,
                               const std::string& files, bool files_on_disk,
                               const ChildBounds& bounds) {
  std::string command = "^" + command_template;
  const std::string full_title = title == kNoTitle ? title : title + "FILE_ID.DIZ";
  TemplateValues values;
  values.fill_archive = true;
  values.archive = archive;
  values.fill_files = true;
  values.files = files;
  values.files_on_disk = files_on_disk;
  values.program_dir = &cfg.program_place;
  return RunBoundedProgram(cfg, idle, command, 0, full_title, values, bounds);
}

}  // namespace

int RunArchiverCommand(const Settings& cfg, IdleTime& idle,
                       const std::string& command_template,
                       const std::string& title, const std::string& archive,
                       const std::string& files, bool files_on_disk) {
  return RunArchiverTemplate(cfg, idle, command_template, title, archive, files, files_on_disk,
                             ChildBounds{})
      .code;
}

ProgramEnd RunExtractCommand(const Settings& cfg, IdleTime& idle,
                             const std::string& command_template,
                             const std::string& title, const std::string& archive,
                             const std::string& files, const ChildBounds& bounds) {
  return RunArchiverTemplate(cfg, idle, command_template, title, archive, files, false, bounds);
}
