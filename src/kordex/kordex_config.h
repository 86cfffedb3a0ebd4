// Kordex's configuration reader: the same TABULON.CFG as Tabulon's, of which it takes only
// what it needs (the area file, log, monitor pipe, semaphores and three switches); Tabulon's
// blocks are skipped and every other keyword is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ConfigReaderState;
struct IdleTime;
struct KordexState;
struct Settings;

// Reads the configuration file and its include files, then handles the semaphores (not with
// -B, a switch of `kordex`, which LOGFILE also reports; the waits count in `idle`), into the
// run's settings `cfg`. Ends the run with 240, 241, 242, 243, 252, 254 or 54.
void ReadKordexConfig(Settings& cfg, const KordexState& kordex, IdleTime& idle);

// Opens a configuration file one level deeper with the " Reading config:   " caption; 252
// when it cannot be opened.
void OpenKordexConfigLevel(ConfigReaderState& reader, std::string_view name);

// The keywords Kordex takes from the configuration (the manual page is checked against them).
std::vector<std::string_view> KordexConfigKeywordWords();
