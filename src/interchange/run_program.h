// Running child programs: archivers, the external description editor and EXECUTE commands.
//
// A command text may carry markers, read from the configured text only and before any value
// is put in: '*' in its first word runs the program directly (looked for in the current
// directory, then along PATH) instead of through the shell; "[text]" is shell text put in
// front of the command; '^' sends the child's input and output to /dev/null and shows the
// title in a box on the kept screen; '&' in front of a program path runs it from that path's
// directory. An archiver template's placeholders %A (archive), %F (file names) and %P (the
// program's directory) are filled at their first occurrence each, without regard to case; each
// value reaches the child as one whole argument and as the path the file layer resolves, while
// the log and the screen show the program's own text. A shell run gets the values as its
// positional parameters ($1, $2, $3, quoted for where they stand), never pasted into the shell
// text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/child_process.h"

struct IdleTime;
struct ProgramPlace;
struct Settings;

// The title that asks for no title box at all (the one-byte title 0).
extern const std::string kNoTitle;

// The values of the placeholders of a template; a placeholder whose value is not given stays
// in the command as it stands.
struct TemplateValues {
  bool fill_archive = false;       // %A
  std::string archive;             // a file on disk (DOS text)
  bool fill_files = false;         // %F
  std::string files;
  bool files_on_disk = false;      // %F names a file on disk, not an archive member
  const ProgramPlace* program_dir = nullptr;  // %P (none: not given)
};

// The bounds of an archiver run that extracts FILE_ID.DIZ (and of a date reset, which may also
// write a copy of the archive). A description is a few KB at most: a file of 4 MB is no
// description, and an archive that unpacks to gigabytes is cut off there. Extracting one
// FILE_ID.DIZ takes an archiver seconds: one that still runs after a minute is ended.
constexpr uint64_t kArchiverFileLimit = uint64_t{4} << 20;
constexpr int64_t kArchiverTimeLimitMilliseconds = 60'000;
constexpr ChildBounds kExtractBounds{kArchiverFileLimit, kArchiverTimeLimitMilliseconds};

// How a run ended.
struct ProgramEnd {
  int code = -1;          // as RunExternalProgram returns
  // Why the child did not end by itself, to follow "the archiver": "ran longer than 60 s",
  // "wrote a file past 4096 KB", "was ended by signal 15". Empty when it ended by itself
  // (with any code) or was never started (the run's own log lines say why).
  std::string cut_short;
};

// Runs the command (mode 1 writes a " Call "/" Shell " line on the console first) and waits for it,
// after waiting for the semaphores (counted in the run's `idle`). A '*' marker is deleted from
// `command`. Returns the child's exit code when it ended normally, else -1 (not found, not started,
// ended by a signal). The log file is closed while the child runs and opened again after it when
// the settings name one (LOGFILE).
int RunExternalProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                       const std::string& title);
int RunExternalProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                       const std::string& title, const TemplateValues& values);
// The same with bounds on the child (child_process.h); no bounds for {}.
ProgramEnd RunBoundedProgram(const Settings& cfg, IdleTime& idle, std::string& command, int mode,
                             const std::string& title, const TemplateValues& values,
                             const ChildBounds& bounds);

// Fills an archiver template with the archive, the file names and the program directory (that
// of `cfg`), puts '^' in front and runs it (mode 0); a title other than kNoTitle gets
// "FILE_ID.DIZ" appended. Returns as RunExternalProgram.
int RunArchiverCommand(const Settings& cfg, IdleTime& idle,
                       const std::string& command_template,
                       const std::string& title, const std::string& archive,
                       const std::string& files, bool files_on_disk = false);
// An EXTRACT template run as RunArchiverCommand does, within the bounds given.
ProgramEnd RunExtractCommand(const Settings& cfg, IdleTime& idle,
                             const std::string& command_template,
                             const std::string& title, const std::string& archive,
                             const std::string& files, const ChildBounds& bounds = kExtractBounds);

// The command as a person reads it: each given placeholder replaced (first occurrence, case
// blind) by its value's text. For the log and the screen only.
std::string FillTemplateForDisplay(const std::string& command, const TemplateValues& values);
