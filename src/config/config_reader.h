// The configuration reader: TABULON.CFG (or the file named with -C) and its include files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/setting_records.h"

struct ConfigOutput;
struct ConfigReaderState;
struct IdleTime;
struct Settings;

// Reads the configuration file with its include files (after the start-up) into `cfg` and
// `output` (the lists, the OK files, the dupe work file), then runs the end-of-reading checks,
// mode lines, semaphores (their waits counted in `idle`) and the debug mark. The reading's own
// state lives and ends with the call.
void ReadConfigFiles(Settings& cfg, ConfigOutput& output, IdleTime& idle);

// What a program makes of the statements of its configuration lines (both programs read the
// same files, each taking what it needs). A dialect may carry the state of its own reading.
struct ConfigDialect {
  std::string_view caption;  // shown while a file of the levels is read
  std::function<void(ConfigReaderState& reader)> end;  // END, with the rest of its line
  // Any other statement word, with the settings being filled.
  std::function<void(ConfigReaderState& reader, const std::string& word, Settings& cfg)> dispatch;
};

// One line as ReadCleanLine gives it: the shared first half (TakeStatementWord), then END to
// the dialect's end, any other statement to its dispatcher with `cfg`.
void ProcessDialectLine(ConfigReaderState& reader, const std::string& line,
                        const ConfigDialect& dialect, Settings& cfg);
// Reads the file of cfg.config_file_path with its include files, a line at a time through the
// dialect into `cfg`, showing the reading progress. END alone (reader.end_of_file) closes
// the file it stands in.
void ReadConfigLevels(ConfigReaderState& reader, const ConfigDialect& dialect, Settings& cfg);
// The file an INCLUDE names: a name without a drive or a leading '\' stands in the directory
// of the main configuration file `config_file_path`.
std::string IncludeFileName(const std::string& name, const std::string& config_file_path);

// Tabulon's line into `cfg`: its keywords and blocks, with the leftover-word test.
void ProcessConfigLine(ConfigReaderState& reader, const std::string& line, Settings& cfg);
// The shared first half of a line (reader.line): a line that starts above '~' is ignored;
// the conditional words IF, IFN, ELSEIF and ENDIF; the level test; the %NAME% variables from
// the statement on; an operating-system prefix. Conditions are tested against `cfg`. Returns
// the statement word (upper case), empty when the line ends here; reader.pos stands after it.
std::string TakeStatementWord(ConfigReaderState& reader, const Settings& cfg);
// Waits for every CHECK semaphore of cfg.semaphore_list and creates every SET one (marking it
// as this run's); a file that cannot be created is logged. The waits count in `idle`.
void SetUpSemaphores(Settings& cfg, IdleTime& idle);

bool IsPositiveIf(const std::string& word);
void SetIfLevel(uint32_t& level_set, int depth, bool value, bool positive);
// Replaces the %NAME% variables of the line from the 1-based position on (the defines of the
// list, else the environment); 243 for a variable without a value, or one that keeps
// expanding into itself.
void ExpandLineVariables(std::string& line, int pos, const DefineList& defines);
// The value of the condition word c against the run's switches and platform bits in `cfg`;
// may take one more word of the current line.
bool EvaluateCondition(ConfigReaderState& reader, const std::string& c, const Settings& cfg);
// The platform words OS2, NT, WIN and DOS against the platform bits; `known` is false for any
// other word.
bool TestPlatformWord(const std::string& word, uint32_t platform_bits, bool& known);
// The words a condition may be (the platform words first, DRIVESPACE last); the manual page is
// checked against them.
std::vector<std::string_view> ConditionWords();

// Free bytes of a drive (1 = A:), -1 when not available. Every drive is the root file
// system here. Tests replace it.
extern int64_t (*g_drive_free_bytes)(int drive);

// The log header (cfg.begin_line, the running system, %OS%), written right after LOGFILE has
// opened the log.
void WriteLogHeader(ConfigReaderState& reader, const Settings& cfg);
// The end-of-reading steps after the last line, on the settings and the output read
// (reader.output).
void FinishConfigReading(ConfigReaderState& reader, Settings& cfg, IdleTime& idle);
