// Kordex's variants of the shared services: its log (tag " KRDX ", no debug mode), its time
// and date conversions and the start of its services unit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Settings;

// Kordex's default log classes (Tabulon's without '-').
extern const char kKordexLogClasses[];
// "KORDEX 3.10-Linux": the program text of the monitor greeting.
std::string KordexProgramText();

// Starts the shared services (every setting to its default, StartUnixTime := now), then gives
// the run's settings Kordex's defaults (its log classes, no log file); the log tag " KRDX ".
void InitKordexServicesUnit(Settings& cfg);
// Makes the log's directories and opens it for appending with the run's settings `cfg` (the
// log keeps them for its name and classes); an empty line comes first when asked (the run
// ignores the busy file and the semaphores, -B). 0 or minus an error.
int OpenKordexLogFile(const Settings& cfg, bool blank_line_first);
// Unless the code is -1 logs "End (Exitcode n)" and an empty line; closes the log and then the
// monitor pipe.
void CloseKordexLogFile(int code);
// The monitor always, the log file when the class is selected (in the settings the log was
// opened with).
void WriteKordexLogLine(char log_class, std::string_view text);
// Seconds of the day of a packed time word, modulo 65536.
uint16_t KordexPackedTimeToSeconds(uint16_t time_word);
// A date picture: 01h day, 02h month (a run of 3 or more: Jan..Dec, "???" outside 1-12), 03h
// year (a run of 3 or more: four digits), 04h one blank, '_' blanks; an empty picture gives
// the date's seconds since 1970.
std::string FormatKordexPackedDate(const Settings& cfg, uint32_t stamp, std::string_view picture);
