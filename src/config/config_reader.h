// The configuration reader: TABULON.CFG (or the file named with -C) and its include files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the configuration file with its include files (after the start-up), then runs the
// end-of-reading checks, mode lines, semaphores and the debug mark.
void ReadConfigFiles();

// What a program makes of the statements of its configuration lines (both programs read the
// same files, each taking what it needs).
struct ConfigDialect {
  std::string_view caption;                   // shown while a file of the levels is read
  void (*end)();                              // END, with the rest of its line
  void (*dispatch)(const std::string& word);  // any other statement word
};

// One line as ReadCleanLine gives it: the shared first half (TakeStatementWord), then END to
// the dialect's end, any other statement to its dispatcher.
void ProcessDialectLine(const std::string& line, const ConfigDialect& dialect);
// Reads the file of Cfg().config_file_path with its include files, a line at a time through the
// dialect, showing the reading progress. END alone (Reader().end_of_file) closes the file it
// stands in.
void ReadConfigLevels(const ConfigDialect& dialect);
// The file an INCLUDE names: a name without a drive or a leading '\' stands in the directory
// of the main configuration file.
std::string IncludeFileName(const std::string& name);

// Tabulon's line: its keywords and blocks, with the leftover-word test.
void ProcessConfigLine(const std::string& line);
// The shared first half of a line (Reader().line): a line that starts above '~' is ignored;
// the conditional words IF, IFN, ELSEIF and ENDIF; the level test; the %NAME% variables from
// the statement on; an operating-system prefix. Returns the statement word (upper case), empty
// when the line ends here; Reader().pos stands after it.
std::string TakeStatementWord();
// Waits for every CHECK semaphore and creates every SET one (marking it as this run's); a
// file that cannot be created is logged.
void SetUpSemaphores();

bool IsPositiveIf(const std::string& word);
void SetIfLevel(uint32_t& level_set, int depth, bool value, bool positive);
// Replaces the %NAME% variables of the line from the 1-based position on; 243 for a
// variable without a value, or one that keeps expanding into itself.
void ExpandLineVariables(std::string& line, int pos);
// The value of the condition word c; may take one more word of the current line.
bool EvaluateCondition(const std::string& c);
// The platform words OS2, NT, WIN and DOS; `known` is false for any other word.
bool TestPlatformWord(const std::string& word, bool& known);
// The words a condition may be (the platform words first, DRIVESPACE last); the manual page is
// checked against them.
std::vector<std::string_view> ConditionWords();

// Free bytes of a drive (1 = A:), -1 when not available. Every drive is the root file
// system here. Tests replace it.
extern int64_t (*g_drive_free_bytes)(int drive);

// The log header, written right after LOGFILE has opened the log.
void WriteLogHeader();
// The end-of-reading steps after the last line.
void FinishConfigReading();
