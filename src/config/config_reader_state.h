// The reading state of the configuration reader, shared with the keyword handlers and the
// block units (FILELIST, ARCHIVER, OKFILE). One reading of a configuration owns one
// (ReadConfigFiles, ReadKordexConfig) and passes it to every handler by reference.
#pragma once

#include <cstdint>
#include <string>

#include "config/config_levels.h"

struct ArchiverRec;
struct ConfigOutput;

// Build constants of this build.
constexpr const char* kProgramWord = "TABULON";
constexpr const char* kVersionMajor = "3.";
constexpr const char* kVersionMinor = "10";
#ifdef TABULON_DOS_FLAVOUR
constexpr const char* kBuildSuffix = "-DPMI";  // the DOS protected-mode build's
#else
constexpr const char* kBuildSuffix = "-Linux";
#endif
constexpr int kBuildYear = 1999, kBuildMonth = 5, kBuildDay = 30;
constexpr int kMaxIfDepth = 31;

// Platform bits.
constexpr uint32_t kPlatformOs2 = 1u << 0;
constexpr uint32_t kPlatformDos = 1u << 1;
constexpr uint32_t kPlatformWin9x = 1u << 2;
constexpr uint32_t kPlatformWinNt = 1u << 3;
constexpr uint32_t kPlatformDosReal = 1u << 5;
constexpr uint32_t kPlatformDosProt = 1u << 6;
constexpr uint32_t kPlatformOs2Build = 1u << 7;

struct ConfigReaderState {
  std::string line;            // the current line (at most 255 characters)
  int pos = 1;                 // 1-based position of the next word in the line
  uint32_t level_set = 1;      // condition-level set: bit k on = level k active
  int depth = 0;               // condition depth (open IF / IFN blocks)
  bool in_file_list = false;   // inside a FILELIST block
  bool in_archiver = false;    // inside an ARCHIVER block
  bool in_ok_file = false;     // inside an OKFILE block
  ArchiverRec* archiver = nullptr;  // the ARCHIVER block at hand, in the settings' list
  bool dupe_skip = false;      // a skipped DUPE list's block is being passed over
  bool createpkt_read = false; // a CREATEPKT was read anywhere
  bool index_flag = false;     // the FILELIST header being read is an INDEX list
  int index_list_count = 0;    // the count of INDEX lists
  int ok_file_number = 1;      // the OKFILE number
  bool end_of_file = false;    // END alone: the current file ends here
  std::string os_name;         // the lead of the log header's system line (the program sets it)
  ConfigLevelStackRec levels;  // the configuration file and the files it includes
  // Where the FILELIST and OKFILE blocks and DUPECHECK's work file go (Tabulon's reading).
  ConfigOutput* output = nullptr;
};
