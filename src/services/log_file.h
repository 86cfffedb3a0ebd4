// The log: every message of a run goes through WriteLogLine with a class character.
//
// Each message goes to the monitor pipe (monitor_pipe.h) whatever its class, and to the log
// file when the file is open and the class is selected (the settings' log_classes, or every
// class in debug mode). A log line is: class, blank, day (2 digits), blank, month (Jan..Dec), blank,
// hh:mm:ss, the program tag (" TBN3 ") and the text, the whole line cut at 255 characters
// and written with CR LF in one write at the end of the file.
//
// Log classes: '+' begin and end of the run, ':' modes, configuration notes and the idle
// state, '!' errors, '=' details of an error, '%' divisions, areas and lists, '&' files,
// paths, programs and extended attributes, '$' descriptions imported or added, '*' problems
// of list entries, '#' details of list entries, '-' actions of KTX control files, FEh the run
// banner and run-time errors.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/dates.h"
#include "foundation/dos_files.h"

struct Settings;

struct LogFileRec {
  DosFile file;                  // LogFile: open from LOGFILE until the exit step
  // The settings the log was opened with (name, classes, debug mode); the configuration may
  // still select classes after LOGFILE, so they are read where they stand. Null before the
  // first OpenLogFile: nothing goes to a file.
  const Settings* settings = nullptr;
  std::string tag = " TBN3 ";    // the program's tag in every line (Kordex: " KRDX ")
  bool debug_writes_all = true;  // DebugMode writes every class (Kordex's writer: no)
};

LogFileRec& LogState();

// For tests: every line and message carries this time instead of the clock's (nullptr: the clock).
void FixLogTimeForTests(const DateTimeRec* fixed);

// LogMonthNames: fixed English names, whatever MONTHNAME says.
extern const std::array<const char*, 12> kLogMonthNames;

// The 23-character line prefix (class, day, month, time, tag) for the current date and time;
// like every log call it refreshes the date of today (GetPackedNow).
std::string FormatLogPrefix(char log_class);
// The message text as the log file takes it: every byte below 20h and 7Fh becomes '?', so a
// name or a description from the file base can neither split a line nor act on the terminal
// of someone who reads the log.
std::string MaskLogControlBytes(std::string_view text);
// The one log call.
void WriteLogLine(char log_class, std::string_view text);
// The monitor message: class, blank, hh:mm:ss, tag, text; cut at 255 characters.
void SendLogToMonitor(char log_class, std::string_view text);

// Makes the directories of cfg.log_file_name and opens it for appending; 0 / -error. The log
// keeps `cfg` (which must outlive it) for the name and the classes.
int OpenLogFile(const Settings& cfg);
// Opens the log again with the settings it was last opened with (after CloseLogFile(-1) around
// a child program); nothing when no log file is named.
void ReopenLogFile();
// Unless the code is -1, logs "End (Exitcode <code>)" with class '+' and an empty line;
// then closes the log file. Nothing when no log file is named.
void CloseLogFile(int code);

// Starts the monitor pipe under the name with the greeting (the SNOOP setting).
void StartLogMonitor(std::string_view pipe_name, std::string_view greeting);
